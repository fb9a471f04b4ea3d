// The autopilot's gamepad hand headless against the services stand-in: over runs that meet the
// star reward, the balance dialog with its tutorial panel, the host's advertisement page over a
// level and the tutorial's gift step, the focus ring reaches every button the hand chooses, so not
// one is touched instead.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    const std::filesystem::path log = dir.Path() / "run.log";
    ASSERT_EQ(TestSupport::RunGame("--autopilot --autopilot-hand gamepad --seconds 300 --seed " + std::to_string(seed) +
                                       " --profile '" + (dir.Path() / "profile").string() + "' --services " +
                                       services.Origin(),
                                   log),
              0)
        << TestSupport::LastLine(log, "");
    const nlohmann::json j = TestSupport::AutopilotSummary(log);
    const std::string summary = j.dump();
    ASSERT_TRUE(j.is_object()) << TestSupport::LastLine(log, "");
    EXPECT_EQ(j.value("gamepad_fallbacks", -1), 0) << Fallbacks(log) << summary;
    EXPECT_GT(j.value("gamepad_buttons", 0), 0) << summary;
    EXPECT_GE(j.value("wins", 0), 1) << summary;
    // The screens whose buttons the ring used to miss were met.
    for (const char* screen : {"StarRewardDialog", "BalanceDialog", "HostPage", "GiftButton"})
      EXPECT_GT(j["presses_by_screen"].value(screen, 0), 0) << screen << " in " << summary;
  }
}

}  // namespace
