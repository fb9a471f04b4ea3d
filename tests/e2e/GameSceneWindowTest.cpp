// The game scene in the real window under a private Xvfb: a level starts, booster mode dims the
// board and says what to do, the booster is used, the pause popup quits to the map, the level
// starts again from the retry dialog and the autopilot wins it with a seeded game through to the
// win dialog. Screenshots land in <build>/screenshots/game-*.png.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/Autopilot.h"
#include "app/Scenes.h"
#include "app/Startup.h"
#include "board/Boosters.h"
#include "board/GameBoard.h"
#include "board/Tile.h"
#include "economy/DailyRewardDialog.h"
#include "economy/LivesSystem.h"
#include "engine/Camera.h"
#include "engine/CanvasGroup.h"
#include "engine/Device.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "flow/GameScene.h"
#include "flow/RetryDialog.h"
#include "flow/WinDialog.h"
#include "framework/UIMgr.h"
#include "support/Look.h"
#include "support/Need.h"
#include "support/Pixels.h"
#include "support/TutorialDone.h"
#include "support/Xvfb.h"

using namespace Engine;
namespace Scenes = Tilecraft::Game::Scenes;
using Tilecraft::Game::Common::BoosterType;

namespace {

class GameSceneWindow : public ::testing::Test {
 protected:
  void Tap(Vec2 p) {
    rt->GetInput().PointerDown(p);
    rt->Frame();
    rt->GetInput().PointerUp(p);
    rt->Frame();
  }
  void TapNode(const std::string& path) {
    Node* n = rt->FindNode(path);
    ASSERT_NE(n, nullptr) << path;
    Rect r = n->GetComponent<RectTransform>()->GetScreenRect();
    Tap({r.x + r.w / 2, r.y + r.h / 2});
  }
  std::string Shot(const std::string& name) {
    auto dir = std::filesystem::path(BV_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    std::string file = (dir / ("game-" + name + TestSupport::LookSuffix() + ".png")).string();
    EXPECT_TRUE(rt->Backend().Screenshot(file));
    return file;
  }
  // Mean brightness of the screenshot inside a logical (720 x 1280) rect.
  static int MeanBrightness(const std::string& file, Rect logical) {
    SDL_Surface* img = IMG_Load(file.c_str());
    if (!img) return -1;
    long sum = 0, n = 0;
    for (float y = logical.y; y < logical.y + logical.h; y += 16)
      for (float x = logical.x; x < logical.x + logical.w; x += 16) {
        TestSupport::Rgb c =
            TestSupport::PixelAt(img, static_cast<int>(x * img->w / 720), static_cast<int>(y * img->h / 1280));
        sum += (c.r + c.g + c.b) / 3;
        ++n;
      }
    SDL_FreeSurface(img);
    return n ? static_cast<int>(sum / n) : -1;
  }
  template <class T>
  bool IsOpen() {
    auto* mgr = Common::GameCore::UIMgr::Existing();
    auto& v = mgr->GetView<T>();
    return v.root() && v.root()->ActiveSelf();
  }

  void TearDown() override {
    if (rt) App::UninstallPlatform();
    rt.reset();  // the window goes before its display
  }

  TestSupport::Xvfb xvfb;
  std::unique_ptr<Runtime> rt;
};

TEST_F(GameSceneWindow, BoosterModePauseQuitAndASeededWin) {
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
  auto profile = std::filesystem::temp_directory_path() / ("bv-gamescene-" + std::to_string(::getpid()));
  std::filesystem::remove_all(profile);
  Device::SetProfileDirectory(profile);
  Store::CloseShared();
  Store::Shared().SetInt(Tilecraft::Game::Common::BoosterStoreKey(BoosterType::Lollipop), 2);
  TestSupport::MarkTutorialDone();  // level 4's tutorial is not what this tests
  Random::SeedShared(11);

  SdlBackendOptions opt;
  opt.width = 450;
  opt.height = 800;
  TestSupport::ApplyLook(opt.width, opt.height);
  opt.softwareRenderer = true;
  auto backend = SdlBackend::Create(opt);
  ASSERT_NE(backend, nullptr);
  RuntimeOptions ro;
  ro.backend = std::move(backend);  // on the virtual clock: the same game every run
  rt = std::make_unique<Runtime>(std::move(ro));
  App::AppOptions options;
  options.level = 4;
  std::string error;
  ASSERT_TRUE(App::InstallPlatform(*rt, options, error)) << error;
  rt->LoadScene(App::RegisterScenes(*rt, options));
  rt->RunFor(1.0);
  Scenes::GameScene* scene = Scenes::GameScene::Instance;
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(scene->gameStarted);
  auto* board = scene->gameBoard;
  const Vec2 boardCentre = Camera::Main()->WorldToScreen(board->tilePositions[board->CellCount() / 2]);
  const Rect boardArea{boardCentre.x - 150, boardCentre.y - 150, 300, 300};
  const std::string before = Shot("start");

  // Booster mode: the overlay dims the board and the instruction shows.
  TapNode("GameScene/BottomBar/BoosterBar/button1");
  rt->RunFor(0.5);
  ASSERT_TRUE(scene->boosterMode);
  EXPECT_FLOAT_EQ(scene->ingameBoosterPanelGroup->alpha, 1);
  EXPECT_FALSE(scene->ingameBoosterText->text.empty());
  const std::string dimmed = Shot("booster-mode");
  EXPECT_LT(MeanBrightness(dimmed, boardArea), MeanBrightness(before, boardArea) - 20) << "the overlay dims the board";

  // The hammer smashes a piece and booster mode ends.
  Tilecraft::Game::Common::Tile* target = board->GetTile(2, 2);
  ASSERT_NE(target, nullptr);
  Tap(Camera::Main()->WorldToScreen(target->GetNode()->WorldPosition()));
  rt->RunFor(1.5);
  EXPECT_FALSE(scene->boosterMode);
  EXPECT_EQ(Store::Shared().GetInt(Tilecraft::Game::Common::BoosterStoreKey(BoosterType::Lollipop), 0), 1);
  EXPECT_LT(scene->ingameBoosterPanelGroup->alpha, 0.01f);

  // Pause, then quit to the map: the attempt counts as lost and the retry dialog is offered there.
  TapNode("GameScene/TopBar/btn_pause");
  rt->RunFor(0.5);
  ASSERT_NE(scene->TopPopup(), nullptr);
  Shot("pause");
  TapNode("GameScene/ExitGamePopup/Panel/btn_quit");
  rt->RunFor(2.0);
  EXPECT_EQ(rt->ActiveSceneName(), "LevelScene");
  EXPECT_EQ(Scenes::GameScene::Instance, nullptr);
  // A returning player's calendar offers itself first; the retry dialog follows once it is closed.
  ASSERT_TRUE(rt->RunUntil(
      [&] { return IsOpen<Brightvale::DailyRewardDialog>() || IsOpen<Brightvale::Game::RetryDialog>(); }, 120));
  if (IsOpen<Brightvale::DailyRewardDialog>()) {
    EXPECT_FALSE(IsOpen<Brightvale::Game::RetryDialog>()) << "the calendar is not replaced at once";
    rt->RunFor(0.6);
    Node* close =
        ::Common::GameCore::UIMgr::Instance()->GetView<Brightvale::DailyRewardDialog>().root()->Find("Panel/btn_close");
    ASSERT_NE(close, nullptr);
    Rect r = close->GetComponent<RectTransform>()->GetScreenRect();
    Tap({r.x + r.w / 2, r.y + r.h / 2});
  }
  ASSERT_TRUE(rt->RunUntil([&] { return IsOpen<Brightvale::Game::RetryDialog>(); }, 120));
  rt->RunFor(0.6);
  Shot("map-retry");

  // The same level again, from the retry dialog; the autopilot plays it to the win.
  const int livesBefore = Brightvale::LivesSystem::Instance().Lives();
  auto& retry = Common::GameCore::UIMgr::Existing()->GetView<Brightvale::Game::RetryDialog>();
  Node* again = retry.root()->Find("Panel/btn_retry");
  ASSERT_NE(again, nullptr);
  Rect r = again->GetComponent<RectTransform>()->GetScreenRect();
  Tap({r.x + r.w / 2, r.y + r.h / 2});
  rt->RunFor(1.5);
  ASSERT_NE(Scenes::GameScene::Instance, nullptr);
  EXPECT_EQ(Scenes::GameScene::Instance->level->id, 4);
  EXPECT_EQ(Brightvale::LivesSystem::Instance().Lives(), livesBefore - 1);
  App::StartAutopilot(*rt, 5);
  ASSERT_TRUE(rt->RunUntil([&] { return IsOpen<Brightvale::Game::WinDialog>(); }, 60 * 240, 1.0 / 30));
  rt->RunFor(0.6);
  Shot("win");
  EXPECT_GE(App::GetAutopilotFigures().wins, 1);
  EXPECT_EQ(Store::Shared().GetInt("next_level", 0), 0) << "level 4 is not the newest level of a new player";
}

}  // namespace
