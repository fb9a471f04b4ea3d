// The autopilot's gamepad hand headless against the services stand-in: over runs that meet the
// star reward, the balance dialog with its tutorial panel, the host's advertisement page over a
// level and the tutorial's gift step, the focus ring reaches every button the hand chooses, so not
// one is touched instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "network/ServicesProcess.h"
#include "support/HeadlessRun.h"

namespace {

// Every line that names a target the pad gave up on.
std::string Fallbacks(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line, found;
  while (std::getline(in, line))
    if (line.find("did not reach") != std::string::npos) found += line + "\n";
  return found;
}

// Minutes from now to the next noon UTC: no run spans a midnight.
long OffsetToNoon() { return (TestSupport::MinutesToNoonUtc(0) + 1440) % 1440; }

TEST(GamepadHandHeadless, ReachesEveryChosenButtonWithoutATouch) {
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(BV_BINARY_DIR) / "brightvale"));
  for (int seed : {3, 1}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    NetTest::TempDir dir;
    NetTest::ServicesProcess services({"--quiet", "--time-offset", std::to_string(OffsetToNoon()) + "m"},
                                      dir.Path() / "services.db");
    ASSERT_TRUE(services.Running());
    // The headless clock runs as fast as the machine while the stand-in answers on wall time, so
    // how far 300 s of game time get depends on the machine's load: the same profile is played
    // again (at most six runs) until every screen below was met, as a player would come back.
    const char* screens[] = {"StarRewardDialog", "BalanceDialog", "HostPage", "GiftButton"};
    std::map<std::string, int> met;
    int buttons = 0, wins = 0;
    std::string summaries;
    for (int run = 0; run < 6; ++run) {
      const std::filesystem::path log = dir.Path() / ("run" + std::to_string(run) + ".log");
      ASSERT_EQ(TestSupport::RunGame("--autopilot --autopilot-hand gamepad --seconds 300 --seed " +
                                         std::to_string(seed + 100 * run) + " --profile '" +
                                         (dir.Path() / "profile").string() + "' --services " + services.Origin(),
                                     log),
                0)
          << TestSupport::LastLine(log, "");
      const nlohmann::json j = TestSupport::AutopilotSummary(log);
      const std::string summary = j.dump();
      ASSERT_TRUE(j.is_object()) << TestSupport::LastLine(log, "");
      summaries += summary + "\n";
      EXPECT_EQ(j.value("gamepad_fallbacks", -1), 0) << Fallbacks(log) << summary;
      buttons += j.value("gamepad_buttons", 0);
      wins += j.value("wins", 0);
      for (const char* screen : screens) met[screen] += j["presses_by_screen"].value(screen, 0);
      if (std::all_of(std::begin(screens), std::end(screens), [&](const char* s) { return met[s] > 0; })) break;
    }
    EXPECT_GT(buttons, 0) << summaries;
    EXPECT_GE(wins, 1) << summaries;
    // The screens whose buttons the ring used to miss were met.
    for (const char* screen : screens) EXPECT_GT(met[screen], 0) << screen << " in " << summaries;
  }
}

}  // namespace
