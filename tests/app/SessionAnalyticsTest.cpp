// A short played session through the app's own start-up: the launch, a level start and a
// booster use reach analytics.jsonl in that order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Scenes.h"
#include "app/Startup.h"
#include "board/Boosters.h"
#include "board/GameBoard.h"
#include "board/Tile.h"
#include "engine/Camera.h"
#include "engine/Device.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Store.h"

using namespace Engine;
using Tilecraft::Game::Common::BoosterType;
using Tilecraft::Game::Common::GameBoard;

namespace {

// Runs one frame after the press and another after the release, so the game gets each in a frame
// of its own. The point is in screen coordinates.
void Tap(Runtime& rt, Vec2 p) {
  rt.GetInput().PointerDown(p);
  rt.Frame();
  rt.GetInput().PointerUp(p);
  rt.Frame();
}

}  // namespace

TEST(SessionAnalytics, LaunchLevelStartAndBoosterUseAreUploadedInOrder) {
  // The process id keeps runs side by side out of each other's profile; the removal clears what an
  // earlier process with the same id left.
  auto profile = std::filesystem::temp_directory_path() / ("bv-session-" + std::to_string(::getpid()));
  std::filesystem::remove_all(profile);
  Device::SetProfileDirectory(profile);
  // Closed after the directory is set, so the next Shared() opens the store of this profile.
  Store::CloseShared();
  // Two in stock, so one use leaves 1, which the check below can tell from its default of 0.
  Store::Shared().SetInt(Tilecraft::Game::Common::BoosterStoreKey(BoosterType::Lollipop), 2);
  {
    Runtime rt;
    App::AppOptions options;
    options.level = 4;
    std::string error;
    ASSERT_TRUE(App::InstallPlatform(rt, options, error)) << error;
    rt.LoadScene(App::RegisterScenes(rt, options));
    rt.RunFor(1.0);
    Node* boardNode = rt.FindNode("GameBoard");
    ASSERT_NE(boardNode, nullptr);
    GameBoard* board = boardNode->GetComponent<GameBoard>();

    Node* hammer = rt.FindNode("GameScene/BottomBar/BoosterBar/button1");
    ASSERT_NE(hammer, nullptr);
    Rect r = hammer->GetComponent<RectTransform>()->GetScreenRect();
    Tap(rt, {r.x + r.w / 2, r.y + r.h / 2});
    Tilecraft::Game::Common::Tile* target = board->GetTile(2, 2);
    ASSERT_NE(target, nullptr);
    // The tile sits in world space, so the camera converts its position before the tap.
    Tap(rt, Camera::Main()->WorldToScreen(target->GetNode()->WorldPosition()));
    rt.RunFor(2.0);
    EXPECT_EQ(Store::Shared().GetInt(Tilecraft::Game::Common::BoosterStoreKey(BoosterType::Lollipop), 0), 1);
    // Comes while rt is still alive; the block's end then destroys it, before the log is read.
    App::UninstallPlatform();
  }
  // Kept in this checkout's build tree for a look by eye.
  std::filesystem::copy_file(profile / "analytics.jsonl",
                             std::filesystem::path(BV_BINARY_DIR) / "session-analytics.jsonl",
                             std::filesystem::copy_options::overwrite_existing);
  std::ifstream in(profile / "analytics.jsonl");
  std::vector<std::string> codes;
  std::string line, boosterTab;
  while (std::getline(in, line)) {
    // With exceptions off, a malformed or empty line parses to a discarded value, which fails the
    // object check and prints the line.
    auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(j.is_object()) << line;
    codes.push_back(j.value("code", ""));
    if (codes.back() == "bright_item_during") boosterTab = j.value("tab", "");
  }
  // Serves as both filter and answer: other codes may come between these three, but a repeated,
  // missing or swapped one fails.
  std::vector<std::string> expected = {"bright_enter", "bright_live_cost", "bright_item_during"};
  std::vector<std::string> seen;
  for (auto& c : codes)
    if (std::find(expected.begin(), expected.end(), c) != expected.end()) seen.push_back(c);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(boosterTab, "ForceDestroy");
  Store::CloseShared();
  std::filesystem::remove_all(profile);
}
