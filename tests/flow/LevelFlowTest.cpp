// The temporary play scene's road through the levels: the judge's win and loss panels, the next or
// the same level, "next_level", the booster bar; headless on the virtual clock.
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

namespace {

using namespace Tilecraft::Game;
using Common::GameBoard;
using Common::LevelJudge;

class LevelFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    profile = std::filesystem::temp_directory_path() / ("bv-levelflow-" + std::to_string(::getpid()));
    std::filesystem::remove_all(profile);
    Engine::Device::SetProfileDirectory(profile);
    Engine::Store::CloseShared();
    Common::PuzzleMatchManager::Instance().startDashBooster = Common::StartDashBoosterType::None;
    Engine::Store::Shared().SetInt("num_lives", 5);
    rt.RegisterScene("Game", [this](Engine::Node& root) {
      std::string error;
      board = Scenes::BuildPlayScene(root, Scenes::NextPlaySceneOptions(), error);
    });
    rt.RegisterScene("Title", [this](Engine::Node&) { board = nullptr; });
  }
  void TearDown() override {
    Engine::Store::CloseShared();
    std::filesystem::remove_all(profile);
    Scenes::NextPlaySceneOptions() = {};
  }
  void Open(int level) {
    Scenes::NextPlaySceneOptions() = {};
    Scenes::NextPlaySceneOptions().level = level;
    rt.LoadScene("Game");
    rt.Frame();
    ASSERT_TRUE(board);
  }
  LevelJudge* Judge() { return rt.FindNode("PlayScene")->GetComponent<LevelJudge>(); }
  Engine::Node* Panel() { return rt.FindNode("HudCanvas/EndPanel"); }
  void RunFor(double seconds) { rt.RunFor(seconds, 0.05); }
  void ClickPanelButton() {
    rt.FindNode("HudCanvas/EndPanel/Button")->GetComponent<Engine::Button>()->Click();
    rt.Frame();
  }

  std::filesystem::path profile;
  Engine::Runtime rt;
  GameBoard* board = nullptr;
};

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
  board->gameState.AddCollectable(Common::CollectableType::Cherry);
  board->gameState.AddCollectable(Common::CollectableType::Cherry);
  board->gameUi->UpdateGoals(board->gameState);
  EXPECT_EQ(count1->text, "0");
  EXPECT_TRUE(check1->ActiveSelf());
  EXPECT_EQ(count0->text, "3");

  // The top bar ends above the top row and the backdrop strip starts at its edge: new pieces
  // waiting above the board are covered, the board itself is not.
  Engine::Camera* cam = Engine::Camera::Main();
  float rowTop = cam->WorldToScreen(Engine::Vec2{0, board->tilePositions[0].y + board->tileH / 2}).y;
  Engine::Rect bar = rt.FindNode("HudCanvas/TopBar")->GetComponent<Engine::RectTransform>()->GetScreenRect();
  Engine::Rect sky = rt.FindNode("HudCanvas/SkyAboveBoard")->GetComponent<Engine::RectTransform>()->GetScreenRect();
  EXPECT_LE(bar.y + bar.h, rowTop);
  EXPECT_NEAR(sky.y + sky.h, rowTop, 0.5f);
  EXPECT_NEAR(sky.y, 0, 0.5f);
}

TEST_F(LevelFlowTest, AWinRaisesNextLevelAndItsButtonOpensTheNextLevel) {
  Open(1);
  ASSERT_FALSE(Panel()->ActiveSelf());
  board->UpdateScore(1000000);
  Judge()->CheckEndGame();
  EXPECT_EQ(Engine::Store::Shared().GetInt("next_level"), 2) << "raised before any dialog";
  RunFor(90);  // the end-of-level bonus, then the panel
  ASSERT_TRUE(Panel()->ActiveSelf());
  EXPECT_EQ(rt.FindNode("HudCanvas/EndPanel/Button/Text")->GetComponent<Engine::Text>()->text, "Next level");
  EXPECT_TRUE(Common::PuzzleMatchManager::Instance().IsLastLevelSuccess);
  ClickPanelButton();
  rt.Frame();
  EXPECT_EQ(board->level->id, 2);
}

TEST_F(LevelFlowTest, ALossOffersTheSameLevelAgain) {
  Open(3);
  board->currentLimit = 0;
  Judge()->CheckEndGame();
  RunFor(1.0);
  EXPECT_FALSE(Panel()->ActiveSelf()) << "the out-of-moves panel follows 2.25 s after the check";
  RunFor(1.5);
  ASSERT_TRUE(Panel()->ActiveSelf());
  EXPECT_EQ(rt.FindNode("HudCanvas/EndPanel/Button/Text")->GetComponent<Engine::Text>()->text, "Try again");
  EXPECT_EQ(Engine::Store::Shared().GetInt("next_level", 0), 0);
  ClickPanelButton();
  rt.Frame();
  EXPECT_EQ(board->level->id, 3);
  EXPECT_EQ(board->currentLimit, board->level->limit);
}

TEST_F(LevelFlowTest, WithoutALifeTheButtonLeadsToTheTitleAndTheLevelWaits) {
  Open(3);
  Engine::Store::Shared().SetInt("num_lives", 0);
  board->currentLimit = 0;
  Judge()->CheckEndGame();
  RunFor(3);
  ASSERT_TRUE(Panel()->ActiveSelf());
  ClickPanelButton();
  rt.Frame();
  EXPECT_EQ(rt.ActiveSceneName(), "Title");
  EXPECT_EQ(Scenes::NextPlaySceneOptions().level, 3);
}

TEST_F(LevelFlowTest, TheBoosterBarAimsABoosterInStockOnly) {
  Engine::Store::Shared().SetInt("num_boosters_0", 1);
  Open(2);
  RunFor(0.2);
  auto* hammer = rt.FindNode("HudCanvas/BoosterBar/Hammer")->GetComponent<Engine::Button>();
  auto* label = rt.FindNode("HudCanvas/BoosterBar/Hammer/Badge/Count")->GetComponent<Engine::Text>();
  EXPECT_EQ(label->text, "1");
  hammer->Click();
  rt.Frame();
  EXPECT_TRUE(rt.FindNode("HudCanvas/BoosterPrompt")->ActiveSelf());
  Common::Tile* target = board->GetTile(0, 0);
  ASSERT_TRUE(target);
  Engine::Vec2 p = Engine::Camera::Main()->WorldToScreen(board->tilePositions[0]);
  rt.GetInput().PointerDown(p);
  rt.Frame();
  rt.GetInput().PointerUp(p);
  rt.Frame();
  EXPECT_EQ(Engine::Store::Shared().GetInt("num_boosters_0"), 0);
  EXPECT_EQ(label->text, "0");
  EXPECT_FALSE(rt.FindNode("HudCanvas/BoosterPrompt")->ActiveSelf()) << "booster mode ended";
  // With the stock at 0 the button no longer starts booster mode.
  RunFor(2);
  hammer->Click();
  rt.Frame();
  EXPECT_FALSE(rt.FindNode("HudCanvas/BoosterPrompt")->ActiveSelf());
}

TEST_F(LevelFlowTest, StartBoosterByName) {
  std::string error;
  EXPECT_TRUE(Scenes::SetStartBooster("AddMoves", error));
  Open(4);
  const int limit = board->level->limit;
  RunFor(1.0);
  EXPECT_EQ(board->currentLimit, limit + 2);
  EXPECT_FALSE(Scenes::SetStartBooster("Rocket", error));
  EXPECT_NE(error.find("Rocket"), std::string::npos);
  Common::PuzzleMatchManager::Instance().startDashBooster = Common::StartDashBoosterType::None;
}

}  // namespace
