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

// Minutes from now to the next noon UTC, and `days` days on. Always forward: a services clock
// behind the device's is another test's matter (the wallet's stamps, signed before the first
// time sync, would run ahead of it).
long OffsetToNoon(int days) {
  const auto now = std::chrono::system_clock::now();
  const long minuteOfDay =
      static_cast<long>(std::chrono::duration_cast<std::chrono::minutes>(now.time_since_epoch()).count() % 1440);
  return days * 1440L + (720 - minuteOfDay + 1440) % 1440;
}

std::string LastLine(const std::filesystem::path& file, const std::string& prefix) {
  std::ifstream in(file);
  std::string line, found;
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) found = line;
  return found;
}

}  // namespace

TEST(SevenDaysAutopilot, ClaimsEveryDayAndKeepsPlaying) {
  NetTest::TempDir dir;
  const std::filesystem::path profile = dir.Path() / "profile";
  const std::filesystem::path analytics = profile / "analytics.jsonl";
  const std::string game = (std::filesystem::path(BV_BINARY_DIR) / "brightvale").string();
  ASSERT_TRUE(std::filesystem::exists(game)) << game;
  size_t read = 0;
  for (int day = 1; day <= 7; ++day) {
    SCOPED_TRACE("day " + std::to_string(day));
    NetTest::ServicesProcess services({"--quiet", "--time-offset", std::to_string(OffsetToNoon(day - 1)) + "m"},
                                      dir.Path() / "services.db");
    ASSERT_TRUE(services.Running());
    const std::filesystem::path log = dir.Path() / ("day" + std::to_string(day) + ".log");
    const std::string command = "TZ=UTC SDL_AUDIODRIVER=dummy '" + game +
                                "' --headless --autopilot --seconds 600 --seed " + std::to_string(day) +
                                " --profile '" + profile.string() + "' --services " + services.Origin() + " > '" +
                                log.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << LastLine(log, "");
    const std::string summary = LastLine(log, "autopilot: ");
    const Day d = ReadDay(analytics, read);
    EXPECT_EQ(d.claims, std::vector<std::string>{std::to_string(day)}) << summary;
    EXPECT_GE(d.levelStarts, 1) << summary;
    // No screen is pressed in circles: a day's run stays far from one press a second on it.
    auto j = nlohmann::json::parse(summary.substr(std::string("autopilot: ").size()), nullptr, false);
    ASSERT_TRUE(j.is_object()) << summary;
    for (auto& [screen, presses] : j["presses_by_screen"].items())
      EXPECT_LT(presses.get<int>(), 60) << screen << " in " << summary;
  }
}
