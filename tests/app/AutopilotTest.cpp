// The autopilot from a fresh profile, headless on the virtual clock: it leaves the title, plays
// level after level through the map, the level dialogs and the game scene by pressing buttons and
// dragging pieces, and every level start is one "bright_live_cost" in analytics.jsonl.
#include "app/Autopilot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Scenes.h"
#include "app/Startup.h"
#include "engine/Device.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Store.h"
#include "host/GameToPlatform.h"
#include "host/PlatformToGame.h"

TEST(Autopilot, PlaysLevelAfterLevelFromAFreshProfile) {
  auto profile = std::filesystem::temp_directory_path() / ("bv-autopilot-" + std::to_string(::getpid()));
  std::filesystem::remove_all(profile);
  Engine::Device::SetProfileDirectory(profile);
  Engine::Store::CloseShared();
  Engine::Random::SeedShared(3);
  {
    Engine::Runtime rt;
    App::AppOptions options;
    std::string error;
    ASSERT_TRUE(App::InstallPlatform(rt, options, error)) << error;
    rt.LoadScene(App::RegisterScenes(rt, options));
    App::StartAutopilot(rt, 3);
    while (rt.Time().time < 120) rt.Frame();
    App::UninstallPlatform();
    // The bridge keeps the host object it was given: the next test installs its own.
    Brightvale::GameToPlatform::ResetForTests();
    Brightvale::PlatformToGame::Instance().ResetForTests();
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
  EXPECT_EQ(Engine::Store::Shared().GetInt("next_level", 0), f.wins + 1);
  std::filesystem::remove_all(profile);
}
