// Seven days of a player on one profile: the game runs headless under the autopilot once a day
// against the services stand-in, whose clock is moved on a day between runs (and pinned to noon,
// so no run spans a midnight). Every day's calendar is claimed and levels are played each day; the
// autopilot never presses in circles on a screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "network/ServicesProcess.h"
#include "support/HeadlessRun.h"

namespace {

struct Day {
  std::vector<std::string> claims;  // the check-in counts reported ("bright_daily_reward" tabs)
  int levelStarts = 0;
};

// The analytics lines written since `from` (the file grows run after run).
Day ReadDay(const std::filesystem::path& file, size_t& from) {
  Day day;
  std::ifstream in(file);
  in.seekg(static_cast<std::streamoff>(from));
  std::string line;
  while (std::getline(in, line)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object()) continue;
    const std::string code = j.value("code", "");
    if (code == "bright_daily_reward") day.claims.push_back(j.value("tab", ""));
    if (code == "bright_live_cost") ++day.levelStarts;
  }
  from = std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0;
  return day;
}

}  // namespace

TEST(SevenDaysAutopilot, ClaimsEveryDayAndKeepsPlaying) {
  NetTest::TempDir dir;
  const std::filesystem::path profile = dir.Path() / "profile";
  const std::filesystem::path analytics = profile / "analytics.jsonl";
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(BV_BINARY_DIR) / "brightvale"));
  size_t read = 0;
  for (int day = 1; day <= 7; ++day) {
    SCOPED_TRACE("day " + std::to_string(day));
    // In the afternoon the first day's services clock is behind the device's, in the morning ahead.
    NetTest::ServicesProcess services(
        {"--quiet", "--time-offset", std::to_string(TestSupport::MinutesToNoonUtc(day - 1)) + "m"},
        dir.Path() / "services.db");
    ASSERT_TRUE(services.Running());
    const std::filesystem::path log = dir.Path() / ("day" + std::to_string(day) + ".log");
    ASSERT_EQ(TestSupport::RunGame("--autopilot --seconds 600 --seed " + std::to_string(day) + " --profile '" +
                                       profile.string() + "' --services " + services.Origin(),
                                   log),
              0)
        << TestSupport::LastLine(log, "");
    const nlohmann::json j = TestSupport::AutopilotSummary(log);
    const std::string summary = j.dump();
    const Day d = ReadDay(analytics, read);
    EXPECT_EQ(d.claims, std::vector<std::string>{std::to_string(day)}) << summary;
    EXPECT_GE(d.levelStarts, 1) << summary;
    // No screen is pressed in circles: a day's run stays far from one press a second on it.
    ASSERT_TRUE(j.is_object()) << TestSupport::LastLine(log, "");
    for (auto& [screen, presses] : j["presses_by_screen"].items())
      EXPECT_LT(presses.get<int>(), 60) << screen << " in " << summary;
  }
}
