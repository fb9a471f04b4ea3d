// What a busy level frame draws in the real window under a private Xvfb, counted in screens of
// pixels by the backend (a count, not a time): the backdrop, the board's squares and the HUD's still
// parts come from one pre-drawn texture, pieces above the board are clipped rather than covered.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/Scenes.h"
#include "app/Startup.h"
#include "board/GameBoard.h"
#include "engine/Device.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "engine/Store.h"
#include "flow/GameScene.h"
#include "support/Need.h"
#include "support/TutorialDone.h"
#include "support/WindowGame.h"
#include "support/Xvfb.h"

using namespace Engine;
namespace Scenes = Tilecraft::Game::Scenes;

namespace {

class LevelFrameWindow : public ::testing::Test {
 protected:
  void TearDown() override {
    if (rt) App::UninstallPlatform();
    rt.reset();  // the window goes before its display
    std::filesystem::remove_all(profile);
  }
  TestSupport::Xvfb xvfb;
  std::unique_ptr<Runtime> rt;
  std::filesystem::path profile;
};

TEST_F(LevelFrameWindow, AMoveDrawsUnderTwoScreensAFrame) {
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
  profile = TestSupport::FreshWindowProfile("level-frame", 3);

  SdlBackend* sdl = nullptr;
  rt = TestSupport::MakeWindowRuntime(&sdl);
  ASSERT_NE(rt, nullptr);
  App::AppOptions options;
  options.level = 40;
  std::string error;
  ASSERT_TRUE(App::InstallPlatform(*rt, options, error)) << error;
  rt->LoadScene(App::RegisterScenes(*rt, options));
  rt->RunFor(1.5);
  Scenes::GameScene* scene = Scenes::GameScene::Instance;
  ASSERT_NE(scene, nullptr);
  auto* board = scene->gameBoard;
  ASSERT_TRUE(rt->RunUntil([&] { return board->IsSettled() && !board->possibleSwaps.empty(); }, 600));

  // A swap and its cascade: pieces move, fall in from above and burst; the backdrop and squares stay.
  const auto swap = board->possibleSwaps.front();
  ASSERT_TRUE(board->RequestSwap(swap.tileA->x, swap.tileA->y, swap.tileB->x, swap.tileB->y));
  std::vector<double> drawn;
  for (int frame = 0; frame < 90; ++frame) {
    rt->Frame();
    if (const double screens = sdl->LastPresentCost().screens; screens > 0) drawn.push_back(screens);
  }
  ASSERT_GT(drawn.size(), 30u);
  std::sort(drawn.begin(), drawn.end());
  // The pre-drawn layer is one screen (with the HUD's still parts while nothing flies over them),
  // pieces and effects about 0.55 more (1.55), the HUD's panels drawn over again while pieces fly
  // to the goals 0.3 more. Joining the panels into the layer again costs a copy of it and the
  // panels (3.0 in that frame). Drawing the backdrop and squares again goes over.
  EXPECT_LT(drawn[drawn.size() / 4], 1.6);
  EXPECT_LT(drawn[drawn.size() / 2], 2.0);
  EXPECT_LT(drawn.back(), 3.2);
}

}  // namespace
