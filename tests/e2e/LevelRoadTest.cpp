// The road of an attempt in the real window, through the app's own start-up, driven by pointer
// input on the buttons a player would press: the level start dialog with a start booster, play,
// out of moves, continue for coins, out of moves again, give up, the retry dialog, play again,
// win, double coins for a video, and back to the map. A second road buys a life in the lives
// shop and tries a start-booster video that fails. Screenshots land in <build>/screenshots/road-*.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/AppOptions.h"
#include "app/Scenes.h"
#include "app/Startup.h"
#include "board/GameBoard.h"
#include "board/Tile.h"
#include "economy/CommonPrefsMgr.h"
#include "economy/GameModel.h"
#include "economy/LivesSystem.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/RewardDialogs.h"
#include "economy/UserModel.h"
#include "economy/WatchVideoControl.h"
#include "engine/Camera.h"
#include "engine/Device.h"
#include "engine/HostBridge.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "engine/Store.h"
#include "flow/FlowRoads.h"
#include "flow/LevelButton.h"
#include "flow/LevelScene.h"
#include "flow/NoMoveDialog.h"
#include "flow/ReadyDialog.h"
#include "flow/RetryDialog.h"
#include "flow/ShopDialogs.h"
#include "flow/WinDialog.h"
#include "framework/ConfigMgr.h"
#include "framework/Toast.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"
#include "host/GameToPlatform.h"
#include "host/PlatformToGame.h"
#include "support/Need.h"
#include "support/TutorialDone.h"
#include "support/Xvfb.h"

using namespace Engine;
using namespace Brightvale::Game;
using Common::GameCore::EViewState;
using Common::GameCore::UIMgr;
using Tilecraft::Game::Common::GameBoard;
using Tilecraft::Game::Common::StartDashBoosterType;

namespace {

class LevelRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
    profile =
        std::filesystem::temp_directory_path() /
        ("bv-road-" + std::to_string(::getpid()) + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(profile);
    std::filesystem::create_directories(profile);
    Device::SetProfileDirectory(profile);
    Store::CloseShared();
    Common::CommonPrefsMgr::Instance().ClearCache();  // nothing remembered from another profile
    Random::SeedShared(11);
    // Each road talks to a desktop host of its own (its profile, its ad mode).
    HostBridge::ResetForTests();
    Brightvale::GameToPlatform::ResetForTests();
    Brightvale::PlatformToGame::Instance().ResetForTests();
  }
  void TearDown() override {
    if (rt) App::UninstallPlatform();
    rt.reset();
    HostBridge::ResetForTests();
    Brightvale::GameToPlatform::ResetForTests();
    Brightvale::PlatformToGame::Instance().ResetForTests();
    ResetRoads();
    Store::CloseShared();
    std::filesystem::remove_all(profile);
  }
  void Start(const std::string& ads) {
    SdlBackendOptions opt;
    opt.width = 450;
    opt.height = 800;
    // The software renderer is the quicker here; it leaves the dialogs' dimming out (SDL 2.26 drops
    // large tinted quads), which LevelDialogsWindowTest checks with the default renderer.
    opt.softwareRenderer = true;
    auto backend = SdlBackend::Create(opt);
    ASSERT_NE(backend, nullptr);
    sdl = backend.get();
    RuntimeOptions ro;
    ro.backend = std::move(backend);
    rt = std::make_unique<Runtime>(std::move(ro));
    App::AppOptions options;
    options.ads = ads;
    options.giftcard = "off";
    options.map = true;
    std::string error;
    ASSERT_TRUE(App::InstallPlatform(*rt, options, error)) << error;
    TestSupport::MarkTutorialDone();  // these roads are about the dialogs, not the tutorial
    ResetRoads();
    // The star reward after a win has its own road test (RewardRoadWindowTest): here next leads
    // straight back to the map.
    Roads().openStarReward = [](int) { ReturnToMap(true); };
    rt->LoadScene(App::RegisterScenes(*rt, options));
    rt->RunFor(0.5);
  }
  UIMgr& Ui() { return *UIMgr::Instance(); }
  void Tap(Vec2 p) {
    rt->GetInput().PointerDown(p);
    rt->Frame();
    rt->GetInput().PointerUp(p);
    rt->Frame();
    rt->Frame();
  }
  // Presses a node of a view the way a player would: a touch at its centre on the screen.
  void Press(Common::GameCore::BaseView& view, const std::string& path) {
    rt->RunFor(0.4);  // the opening has settled
    Node* n = view.Find(path);
    ASSERT_NE(n, nullptr) << path;
    ASSERT_TRUE(n->ActiveInHierarchy()) << path << " is hidden";
    Rect r = n->GetComponent<RectTransform>()->GetScreenRect();
    Tap({r.x + r.w / 2, r.y + r.h / 2});
  }
  // Taps the level's button on the map.
  void PressLevel(int level) {
    ASSERT_NE(Tilecraft::Game::Scenes::LevelScene::Instance, nullptr);
    Tilecraft::Game::Scenes::LevelButton* b = Tilecraft::Game::Scenes::LevelScene::Instance->ButtonFor(level);
    ASSERT_NE(b, nullptr) << level;
    Rect r = b->GetNode()->GetComponent<RectTransform>()->GetScreenRect();
    Tap({r.x + r.w / 2, r.y + r.h / 2});
  }
  GameBoard* Board() {
    Node* n = rt->FindNode("GameBoard");
    return n ? n->GetComponent<GameBoard>() : nullptr;
  }
  // One valid swap dragged with the pointer; then the board settles.
  void PlayOneMove() {
    GameBoard* board = Board();
    ASSERT_NE(board, nullptr);
    for (int i = 0; i < 300 && (!board->IsSettled() || board->possibleSwaps.empty()); ++i) rt->Frame();
    ASSERT_FALSE(board->possibleSwaps.empty());
    auto swap = board->possibleSwaps.front();
    Camera* cam = Camera::Main();
    Vec2 a = cam->WorldToScreen(swap.tileA->GetNode()->WorldPosition());
    Vec2 b = cam->WorldToScreen(swap.tileB->GetNode()->WorldPosition());
    rt->GetInput().PointerDown(a);
    rt->Frame();
    rt->GetInput().PointerMove(b);
    rt->Frame();
    rt->GetInput().PointerUp(b);
    rt->Frame();
  }
  void Shot(const std::string& name) {
    auto dir = std::filesystem::path(BV_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    rt->Frame();
    EXPECT_TRUE(sdl->Screenshot((dir / ("road-" + name + ".png")).string()));
  }
  template <class T>
  bool IsOpen() {
    return Ui().GetState<T>() == EViewState::Open;
  }
  std::vector<std::string> Events(const std::string& code) {
    std::vector<std::string> out;
    std::ifstream in(profile / "analytics.jsonl");
    std::string line;
    while (std::getline(in, line)) {
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_object() && j.value("code", "") == code)
        out.push_back(j.value("object", "") + "|" + j.value("entrance", "") + "|" + j.value("tab", ""));
    }
    return out;
  }
  int Coins() { return Brightvale::UserModel::Instance().CoinCount(); }

  TestSupport::Xvfb xvfb;
  std::filesystem::path profile;
  std::unique_ptr<Runtime> rt;
  SdlBackend* sdl = nullptr;
};

}  // namespace

TEST_F(LevelRoad, StartLoseContinueGiveUpRetryWinAndDoubleTheCoins) {
  Start("instant");
  Brightvale::GameModel::Instance().SetOpenBoosterUnlock(StartDashBoosterType::AddMoves);
  Brightvale::UserModel::Instance().SetCoinCount(2000);
  Store::Shared().SetInt("next_level", 1);

  // The map: the current level's button opens the level start dialog.
  PressLevel(1);
  ASSERT_TRUE(IsOpen<ReadyDialog>());
  ReadyDialog& ready = Ui().GetView<ReadyDialog>();
  Press(ready, "Panel/boosters/booster3");
  EXPECT_TRUE(ready.SelectShown(2));
  Shot("1-ready");
  Press(ready, "Panel/btn_play");
  rt->RunFor(0.5);
  ASSERT_NE(Board(), nullptr);
  EXPECT_EQ(Brightvale::GameModel::Instance().GetOpenBoosterCount(StartDashBoosterType::AddMoves), 2);
  EXPECT_EQ(Events("bright_item_beginning"), std::vector<std::string>{"1||AddMoves"});

  // Out of moves: the last move is played (the limit is cut to one to keep the test short).
  rt->RunFor(1.0);  // the start booster's extra moves arrive
  Board()->currentLimit = 1;
  PlayOneMove();
  rt->RunFor(1.2);
  Shot("2-out-of-moves-banner");
  rt->RunFor(2.5);
  ASSERT_TRUE(IsOpen<NoMoveDialog>());
  NoMoveDialog& noMove = Ui().GetView<NoMoveDialog>();
  Shot("3-out-of-moves");
  Press(noMove, "Panel/btn_play");
  EXPECT_EQ(Coins(), 2000 - NoMoveDialog::ExtraMovesCost());
  EXPECT_EQ(Board()->currentLimit, Board()->gameConfig->numExtraMoves);

  // Out of moves again: give up this time. The dialog follows the banner once the board settled.
  rt->RunFor(0.8);  // the dialog has gone and the board takes touches again
  Board()->currentLimit = 1;
  PlayOneMove();
  for (int i = 0; i < 80 && !IsOpen<NoMoveDialog>(); ++i) rt->RunFor(0.1);
  ASSERT_TRUE(IsOpen<NoMoveDialog>());
  Press(noMove, "Panel/btn_close");
  rt->RunFor(0.8);
  EXPECT_EQ(rt->ActiveSceneName(), "LevelScene");
  ASSERT_TRUE(IsOpen<RetryDialog>()) << "the map opens the retry dialog of the same level";
  RetryDialog& retry = Ui().GetView<RetryDialog>();
  EXPECT_EQ(retry.numLevel, 1);
  Shot("4-retry");
  Press(retry, "Panel/btn_retry");
  rt->RunFor(0.5);
  ASSERT_NE(Board(), nullptr);

  // Play again and win (the score is raised to the target, then a last move settles it).
  rt->RunFor(0.5);
  Board()->UpdateScore(Board()->level->score3 * 3 / 2);
  Board()->currentLimit = 1;
  PlayOneMove();
  rt->RunFor(3.0);
  ASSERT_TRUE(IsOpen<WinDialog>());
  WinDialog& win = Ui().GetView<WinDialog>();
  EXPECT_EQ(win.starNum, 3);
  rt->RunFor(0.5);
  Shot("5-win");
  const int beforeDouble = Coins();
  Press(win, "Panel/btn_double");
  rt->RunFor(0.2);
  EXPECT_EQ(Coins(), beforeDouble + 500);
  EXPECT_FALSE(win.btn_double->GetNode()->ActiveSelf());
  Shot("6-win-doubled");
  EXPECT_EQ(Events("bright_video_status"), (std::vector<std::string>{"2|double_coins|1", "2|double_coins|2"}));
  Press(win, "Panel/btn_next");
  // The fade into the map, then the avatar walks on to level 2 before its dialog opens.
  for (int i = 0; i < 60 && !IsOpen<ReadyDialog>(); ++i) rt->RunFor(0.1);
  EXPECT_EQ(rt->ActiveSceneName(), "LevelScene");
  ASSERT_TRUE(IsOpen<ReadyDialog>()) << "the map opens the next level's start dialog";
  EXPECT_EQ(ready.numLevel, 2);
  Shot("7-next-level");
  EXPECT_EQ(Store::Shared().GetInt("level_stars_1", 0), 3);
  EXPECT_EQ(Events("bright_live_cost").size(), 2u) << "two attempts, two lives";
}

TEST_F(LevelRoad, ALifeForCoinsThenAStartBoosterVideoThatFails) {
  Start("fail");
  Store::Shared().SetInt("num_lives", 0);
  Brightvale::LivesSystem::Instance().CheckLives();
  Brightvale::UserModel::Instance().SetCoinCount(1200);
  Brightvale::GameModel::Instance().SetOpenBoosterUnlock(StartDashBoosterType::ReplaceWithSpecial);
  Brightvale::GameModel::Instance().SetOpenBoosterCount(StartDashBoosterType::ReplaceWithSpecial, 0);
  Brightvale::WatchVideoControl::Instance().SetWatchAdsOpenBoosterTimes(StartDashBoosterType::ReplaceWithSpecial, 2);

  PressLevel(1);
  ASSERT_TRUE(IsOpen<BuyLivesDialog>()) << "no life left: the lives shop";
  BuyLivesDialog& lives = Ui().GetView<BuyLivesDialog>();
  Shot("8-lives-shop");
  Press(lives, "Panel/btn_buy");
  rt->RunFor(0.4);
  EXPECT_EQ(Store::Shared().GetInt("num_lives", 0), 1);
  EXPECT_EQ(Coins(), 200);
  EXPECT_FALSE(IsOpen<BuyLivesDialog>());
  // The common reward dialog confirms the life; claiming it leaves the map free again.
  ASSERT_TRUE(IsOpen<Brightvale::CommonRewardDialog>());
  Press(Ui().GetView<Brightvale::CommonRewardDialog>(), "Panel/btn_claim");
  rt->RunFor(0.5);

  PressLevel(1);
  ASSERT_TRUE(IsOpen<ReadyDialog>());
  ReadyDialog& ready = Ui().GetView<ReadyDialog>();
  Press(ready, "Panel/boosters/booster1");
  ASSERT_TRUE(IsOpen<OpenBoosterDialog>());
  OpenBoosterDialog& shop = Ui().GetView<OpenBoosterDialog>();
  Press(shop, "Panel/btn_video");
  rt->RunFor(0.3);
  EXPECT_TRUE(IsOpen<OpenBoosterDialog>()) << "the shop stays";
  EXPECT_EQ(Ui().GetView<Brightvale::Toast>().Message(),
            Common::GameCore::ConfigMgr::Instance().GetMessage("network_error_title"));
  EXPECT_EQ(Brightvale::GameModel::Instance().GetOpenBoosterCount(StartDashBoosterType::ReplaceWithSpecial), 0);
  Shot("9-booster-video-failed");
  EXPECT_EQ(Events("bright_video_status"), (std::vector<std::string>{"0|get_open_booster|1", "0|get_open_booster|3"}));
}
