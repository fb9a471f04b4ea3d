// The autopilot from a fresh profile, headless on the virtual clock: it waits out the loading view, plays
// level after level through the map, the level dialogs and the game scene by pressing buttons and
// dragging pieces, and every level start is one "bright_live_cost" in analytics.jsonl.
#include "app/Autopilot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Scenes.h"
#include "app/Startup.h"
#include "app/StartupSupport.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Store.h"

TEST(Autopilot, PlaysLevelAfterLevelFromAFreshProfile) {
  auto profile = StartupTest::FreshProfile("autopilot");
  int64_t nextLevel = 0;
  {
    // The loading view waits for the server time: it answers at once, the configuration never.
    StartupTest::OfflineAutopilotStart run(profile, 3);
    StartupTest::Start& start = run.start;
    while (start.rt->Time().time < 120) start.rt->Frame();
    nextLevel = Engine::Store::Shared().GetInt("next_level", 0);
  }
  const App::AutopilotFigures& f = App::GetAutopilotFigures();
  EXPECT_GE(f.levelsStarted, 3);
  EXPECT_GE(f.wins, 1);
  EXPECT_EQ(f.stuckBacks, 0) << "every screen it met told it what to press";
  EXPECT_GT(f.pressesByScreen.count("ReadyDialog"), 0u);
  EXPECT_GT(f.pressesByScreen.count("WinDialog"), 0u);

  std::ifstream in(profile / "analytics.jsonl");
  std::string line;
  int starts = 0, latest = 0;
  while (std::getline(in, line)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(j.is_object()) << line;
    if (j.value("code", "") != "bright_live_cost") continue;
    ++starts;
    latest += j.value("tab", "") == "LatestLevel";
  }
  EXPECT_EQ(starts, f.levelsStarted);
  EXPECT_EQ(latest, starts) << "each level it started was the newest one";
  EXPECT_EQ(nextLevel, f.wins + 1);
  std::filesystem::remove_all(profile);
}
