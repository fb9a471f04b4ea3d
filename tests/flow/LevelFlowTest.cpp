// The temporary play scene's road through the levels: the win dialog, the out-of-moves banner and
// dialog, the next or the same level through the map's dialogs, "next_level", the booster bar;
// headless on the virtual clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "board/GameBoard.h"
#include "board/LevelJudge.h"
#include "board/PuzzleMatchManager.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Device.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "flow/LevelFlow.h"
#include "flow/PlayScene.h"
#include "flow/FlowRoads.h"
#include "flow/NoMoveDialog.h"
#include "flow/ReadyDialog.h"
#include "flow/RetryDialog.h"
#include "flow/ShopDialogs.h"
#include "flow/WinDialog.h"
#include "economy/UserModel.h"
#include "engine/Template.h"
#include "framework/FrameworkComponents.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"

namespace {

using namespace Tilecraft::Game;
using Tilecraft::Game::Common::GameBoard;
using Tilecraft::Game::Common::LevelJudge;
namespace GC = ::Common::GameCore;
using Brightvale::Game::NoMoveDialog;
using Brightvale::Game::ReadyDialog;
using Brightvale::Game::RetryDialog;
using Brightvale::Game::WinDialog;

// Runs the real play scene against a store in a throwaway profile. The board pointer is set by the
// "Game" scene's builder and cleared by "Title", so a test must read it again after a scene change
// and must not keep tiles or nodes of the former board.
class LevelFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's profile; the
    // directory is emptied first in case an earlier run with the same id left one behind.
    profile = std::filesystem::temp_directory_path() / ("bv-levelflow-" + std::to_string(::getpid()));
    std::filesystem::remove_all(profile);
    Engine::Device::SetProfileDirectory(profile);
    // Closed after the directory has changed and before the first write, so the lives and progress
    // set below go to this test's profile and not to a store still open from the test before.
    Engine::Store::CloseShared();
    // This choice sits in a process-wide singleton, so clearing the profile does not clear it; a
    // booster left set would change the moves a level starts with.
    Tilecraft::Game::Common::PuzzleMatchManager::Instance().startDashBooster = Tilecraft::Game::Common::StartDashBoosterType::None;
    Engine::Store::Shared().SetInt("num_lives", 5);
    // The options are read when the scene is built, not when it is registered, so whoever loads
    // "Game" has to fill them in first. This covers the loads the dialogs start as well as those
    // from Open.
    rt.RegisterScene("Game", [this](Engine::Node& root) {
      std::string error;
      board = Scenes::BuildPlayScene(root, Scenes::NextPlaySceneOptions(), error);
    });
    rt.RegisterScene("Title", [this](Engine::Node&) { board = nullptr; });
    GC::RegisterFrameworkComponents(Engine::TemplateRegistry::Instance());
    GC::RegisterUiKitBorders();
    Brightvale::Game::ResetRoads();
    Brightvale::UserModel::Instance().SetCoinCount(0);
  }
  void TearDown() override {
    Engine::Store::CloseShared();
    std::filesystem::remove_all(profile);
    Scenes::NextPlaySceneOptions() = {};
    Brightvale::Game::ResetRoads();
  }
  // Level 0 leaves the choice to the scene, which then takes the highest level reached. The
  // options are reset before the level is set so that nothing from an earlier load is carried
  // over. A failed ASSERT in here ends this helper but not the test that called it.
  void Open(int level) {
    Scenes::NextPlaySceneOptions() = {};
    Scenes::NextPlaySceneOptions().level = level;
    rt.LoadScene("Game");
    rt.Frame();
    ASSERT_TRUE(board);
  }
  // Looked up at each call because a reload builds a new judge. It needs the play scene to be
  // loaded: in "Title" there is no such node to ask.
  LevelJudge* Judge() { return rt.FindNode("PlayScene")->GetComponent<LevelJudge>(); }
  // Steps of 0.05 s keep the long waits cheap: the 90 s after a win are 1800 frames.
  void RunFor(double seconds) { rt.RunFor(seconds, 0.05); }
  // Presses a dialog's button once its opening has settled, and lets a scene change happen.
  void Click(const std::string& path, GC::BaseView& view) {
    RunFor(0.3);
    // The path is relative to the view, so the same path, such as Panel/btn_play, finds a
    // different button in each dialog.
    auto* button = view.Find<Brightvale::UIButton>(path);
    ASSERT_NE(button, nullptr) << path;
    button->Click();
    rt.Frame();
    rt.Frame();
  }

  std::filesystem::path profile;
  Engine::Runtime rt;
  GameBoard* board = nullptr;
};

// An empty store counts as level 1. The second half shows that the scene itself follows the same
// rule when it is opened without a number.
TEST_F(LevelFlowTest, WithoutALevelTheHighestLevelReachedOpens) {
  EXPECT_EQ(Scenes::LevelToOpen(), 1);
  Engine::Store::Shared().SetInt("next_level", 7);
  EXPECT_EQ(Scenes::LevelToOpen(), 7);
  Open(0);
  EXPECT_EQ(board->level->id, 7);
}

TEST_F(LevelFlowTest, TheHudCountsGoalsDownAndLeavesTheBoardInSight) {
  Open(25);  // collect 3 watermelons and 2 cherries, nine rows
  auto* count0 = rt.FindNode("HudCanvas/TopBar/Goals/Goal0/Count")->GetComponent<Engine::Text>();
  auto* count1 = rt.FindNode("HudCanvas/TopBar/Goals/Goal1/Count")->GetComponent<Engine::Text>();
  Engine::Node* check1 = rt.FindNode("HudCanvas/TopBar/Goals/Goal1/Slot/Check");
  ASSERT_TRUE(check1);
  EXPECT_EQ(count0->text, "3");
  EXPECT_EQ(count1->text, "2");
  EXPECT_FALSE(check1->ActiveSelf());
  // The state is changed directly and the HUD told by hand, so no match has to be played. Two
  // cherries against a goal of 2 leave 0 and switch the check mark on, while the watermelon goal
  // has to stay at 3.
  board->gameState.AddCollectable(Tilecraft::Game::Common::CollectableType::Cherry);
  board->gameState.AddCollectable(Tilecraft::Game::Common::CollectableType::Cherry);
  board->gameUi->UpdateGoals(board->gameState);
  EXPECT_EQ(count1->text, "0");
  EXPECT_TRUE(check1->ActiveSelf());
  EXPECT_EQ(count0->text, "3");

  // The top bar ends above the top row and the backdrop strip starts at its edge: new pieces
  // waiting above the board are covered, the board itself is not.
  Engine::Camera* cam = Engine::Camera::Main();
  // A tile's position is its centre, so half a tile height is added to get the upper edge of the
  // top row. World y grows upwards and screen y downwards, which is why the bar's lower edge is y
  // + h and has to be the smaller number.
  float rowTop = cam->WorldToScreen(Engine::Vec2{0, board->tilePositions[0].y + board->tileH / 2}).y;
  Engine::Rect bar = rt.FindNode("HudCanvas/TopBar")->GetComponent<Engine::RectTransform>()->GetScreenRect();
  Engine::Rect sky = rt.FindNode("HudCanvas/SkyAboveBoard")->GetComponent<Engine::RectTransform>()->GetScreenRect();
  EXPECT_LE(bar.y + bar.h, rowTop);
  EXPECT_NEAR(sky.y + sky.h, rowTop, 0.5f);
  EXPECT_NEAR(sky.y, 0, 0.5f);
}

TEST_F(LevelFlowTest, AWinOpensTheWinDialogAndNextLeadsThroughTheMapToTheNextLevel) {
  Open(1);
  // Far more points than the level's star scores ask for, which is what makes the three stars
  // below certain. The judge is then asked directly instead of waiting for a move to end.
  board->UpdateScore(1000000);
  Judge()->CheckEndGame();
  EXPECT_EQ(Engine::Store::Shared().GetInt("next_level"), 2) << "raised before any dialog";
  RunFor(90);  // the end-of-level bonus, then the win dialog
  auto* ui = GC::UIMgr::Instance();
  ASSERT_EQ(ui->GetState<WinDialog>(), GC::EViewState::Open);
  EXPECT_EQ(ui->GetView<WinDialog>().starNum, 3);
  Click("Panel/btn_next", ui->GetView<WinDialog>());
  EXPECT_EQ(rt.ActiveSceneName(), "Title");
  EXPECT_TRUE(Tilecraft::Game::Common::PuzzleMatchManager::Instance().IsLastLevelSuccess);
  Brightvale::Game::OpenDialogAfterLevel();  // what the map does when it opens
  RunFor(0.5);
  ASSERT_EQ(ui->GetState<ReadyDialog>(), GC::EViewState::Open);
  Click("Panel/btn_play", ui->GetView<ReadyDialog>());
  ASSERT_TRUE(board);
  EXPECT_EQ(board->level->id, 2);
}

TEST_F(LevelFlowTest, ALossShowsTheBannerThenTheOutOfMovesDialogAndGivingUpLeadsToTheRetryDialog) {
  Open(3);
  board->currentLimit = 0;
  Judge()->CheckEndGame();
  rt.Frame();
  EXPECT_NE(rt.FindNode("HudCanvas/NoMovesPopup"), nullptr) << "the banner opens at once";
  auto* ui = GC::UIMgr::Instance();
  // One frame and 2.0 s have passed, so the banner's time is over but the 2.25 s are not. The 0.5
  // s that follow cross that mark, which pins the dialog between the two checks.
  RunFor(2.0);
  EXPECT_EQ(rt.FindNode("HudCanvas/NoMovesPopup"), nullptr) << "the banner closed itself";
  EXPECT_NE(ui->GetState<NoMoveDialog>(), GC::EViewState::Open) << "the dialog follows 2.25 s after the check";
  RunFor(0.5);
  ASSERT_EQ(ui->GetState<NoMoveDialog>(), GC::EViewState::Open);
  Click("Panel/btn_close", ui->GetView<NoMoveDialog>());
  EXPECT_EQ(rt.ActiveSceneName(), "Title");
  EXPECT_FALSE(Tilecraft::Game::Common::PuzzleMatchManager::Instance().IsLastLevelSuccess);
  // The default of 0 comes back because a lost level writes no progress.
  EXPECT_EQ(Engine::Store::Shared().GetInt("next_level", 0), 0);
  Brightvale::Game::OpenDialogAfterLevel();
  RunFor(0.5);
  ASSERT_EQ(ui->GetState<RetryDialog>(), GC::EViewState::Open);
  Click("Panel/btn_retry", ui->GetView<RetryDialog>());
  ASSERT_TRUE(board);
  EXPECT_EQ(board->level->id, 3);
  // The limit was forced to 0 before the loss, so a full one shows that the retry built the level
  // anew.
  EXPECT_EQ(board->currentLimit, board->level->limit);
}

TEST_F(LevelFlowTest, ContinuingForCoinsGivesTheExtraMovesAndPlayGoesOn) {
  Open(3);
  // Exactly the price of continuing: the count is 0 after the purchase.
  Brightvale::UserModel::Instance().SetCoinCount(900);
  board->currentLimit = 0;
  Judge()->CheckEndGame();
  RunFor(2.5);
  auto* ui = GC::UIMgr::Instance();
  ASSERT_EQ(ui->GetState<NoMoveDialog>(), GC::EViewState::Open);
  Click("Panel/btn_play", ui->GetView<NoMoveDialog>());
  EXPECT_EQ(Brightvale::UserModel::Instance().CoinCount(), 0);
  EXPECT_FALSE(Judge()->gameFinished);
  EXPECT_EQ(board->currentLimit, board->gameConfig->numExtraMoves);
  // The next run-out shows the banner and the dialog again.
  board->currentLimit = 0;
  // This second check can only lead to a dialog because continuing cleared gameFinished; were it
  // still set, the run-out would go unnoticed.
  Judge()->CheckEndGame();
  RunFor(2.5);
  EXPECT_EQ(ui->GetState<NoMoveDialog>(), GC::EViewState::Open);
}

TEST_F(LevelFlowTest, TheBoosterBarAimsABoosterInStockOnly) {
  // Stored before the level opens, so the bar has one in stock from its first frame. The node is
  // called Hammer, but the booster behind it is the Lollipop, as the shop's type shows further
  // down.
  Engine::Store::Shared().SetInt("num_boosters_0", 1);
  Open(2);
  RunFor(0.2);
  auto* hammer = rt.FindNode("HudCanvas/BoosterBar/Hammer")->GetComponent<Engine::Button>();
  auto* label = rt.FindNode("HudCanvas/BoosterBar/Hammer/Badge/Count")->GetComponent<Engine::Text>();
  EXPECT_EQ(label->text, "1");
  hammer->Click();
  rt.Frame();
  EXPECT_TRUE(rt.FindNode("HudCanvas/BoosterPrompt")->ActiveSelf());
  Tilecraft::Game::Common::Tile* target = board->GetTile(0, 0);
  ASSERT_TRUE(target);
  // The tile is hit through the camera and the pointer, as a player would do it, with press and
  // release in separate frames. Tile (0, 0) and tilePositions[0] are the same place.
  Engine::Vec2 p = Engine::Camera::Main()->WorldToScreen(board->tilePositions[0]);
  rt.GetInput().PointerDown(p);
  rt.Frame();
  rt.GetInput().PointerUp(p);
  rt.Frame();
  EXPECT_EQ(Engine::Store::Shared().GetInt("num_boosters_0"), 0);
  EXPECT_EQ(label->text, "0");
  EXPECT_FALSE(rt.FindNode("HudCanvas/BoosterPrompt")->ActiveSelf()) << "booster mode ended";
  // With the stock at 0 the button no longer starts booster mode: it opens the booster shop.
  RunFor(2);
  hammer->Click();
  rt.Frame();
  EXPECT_FALSE(rt.FindNode("HudCanvas/BoosterPrompt")->ActiveSelf());
  auto* ui = GC::UIMgr::Instance();
  ASSERT_EQ(ui->GetState<Brightvale::Game::BuyBoostersDialog>(), GC::EViewState::Open);
  EXPECT_EQ(ui->GetView<Brightvale::Game::BuyBoostersDialog>().boosterType, Tilecraft::Game::Common::BoosterType::Lollipop);
  // Bought for coins, the bar shows it and booster mode starts again.
  Brightvale::UserModel::Instance().SetCoinCount(500);
  auto& shop = ui->GetView<Brightvale::Game::BuyBoostersDialog>();
  // The coins were set behind the open dialog's back, so it has to read them again before its buy
  // button is pressed.
  shop.Refresh();
  RunFor(0.4);
  shop.Find<Brightvale::UIButton>("Panel/btn_buy")->Click();
  rt.Frame();
  EXPECT_EQ(label->text, "1");
  // Gives the shop time to close before the bar is pressed again.
  RunFor(0.4);
  hammer->Click();
  rt.Frame();
  EXPECT_TRUE(rt.FindNode("HudCanvas/BoosterPrompt")->ActiveSelf());
}

TEST_F(LevelFlowTest, StartBoosterByName) {
  std::string error;
  // The name ends up as the manager's startDashBooster, so it has to be set before the level
  // opens. The two extra moves are added to the board's current limit during the first second; the
  // level's own limit does not change.
  EXPECT_TRUE(Scenes::SetStartBooster("AddMoves", error));
  Open(4);
  const int limit = board->level->limit;
  RunFor(1.0);
  EXPECT_EQ(board->currentLimit, limit + 2);
  EXPECT_FALSE(Scenes::SetStartBooster("Rocket", error));
  EXPECT_NE(error.find("Rocket"), std::string::npos);
  // The manager outlives this fixture, so the choice is taken back for tests in the same process
  // that do not reset it themselves.
  Tilecraft::Game::Common::PuzzleMatchManager::Instance().startDashBooster = Tilecraft::Game::Common::StartDashBoosterType::None;
}

}  // namespace
