// A fresh profile, a headless runtime on the virtual clock and the game flow's scenes: "Game" (the
// game scene) and an empty "LevelScene", with the templates' components registered.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "board/GameBoard.h"
#include "board/Goal.h"
#include "board/PuzzleMatchManager.h"
#include "economy/EconomyTestSupport.h"
#include "engine/Audio.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Template.h"
#include "flow/GameScene.h"
#include "flow/ScenePopups.h"
#include "framework/AppFace.h"
#include "framework/AutopilotButtons.h"
#include "framework/ConfigMgr.h"
#include "framework/FrameworkComponents.h"
#include "framework/UIMgr.h"

namespace FlowTest {

namespace Scenes = Tilecraft::Game::Scenes;
namespace Common = Tilecraft::Game::Common;

// Gives each test a runtime of its own and puts the singletons it shares with other tests into a
// known state. SetUp fills the template registry and the match manager before the runtime exists,
// because the game scene is built from them once Play loads it. MeetGoals then writes the tally
// that the scene's end check reads, while IsOpen and Tap look at dialogs and press nodes from
// outside. Pointers handed out by Play belong to the loaded scene and die with it.
class FlowFixture : public BvTest::ProfileTest {
 protected:
  void SetUp() override {
    BvTest::ProfileTest::SetUp();
    Engine::Audio::Open(true);
    ::Common::GameCore::ConfigMgr::ResetInstance();
    ::Common::AppFace::AssembleAppFace(std::make_shared<::Common::LanguageAppFace>(::Common::ELanguage::Other));
    auto& registry = Engine::TemplateRegistry::Instance();
    ::Common::GameCore::RegisterFrameworkComponents(registry);
    ::Common::GameCore::RegisterUiKitBorders();
    Scenes::RegisterFlowComponents(registry);
    auto& manager = Common::PuzzleMatchManager::Instance();
    // The match manager outlives a single test, so the booster choice and the results of an
    // earlier level are put back by hand.
    manager.startDashBooster = Common::StartDashBoosterType::None;
    manager.IsLastLevelSuccess = false;
    manager.unlockedNextLevel = false;
    Brightvale::LivesSystem::Instance().SetLimits({5, 300, 900});
    Brightvale::LivesSystem::Instance().EnsureInitialLives(5);
    rt = std::make_unique<Engine::Runtime>();
    rt->RegisterScene(Scenes::kGameSceneName, [](Engine::Node& root) {
      std::string error;
      Scenes::BuildGameScene(root, error);
    });
    rt->RegisterScene("LevelScene", [](Engine::Node&) {});
  }
  void TearDown() override {
    // The runtime goes first, so its nodes and components are destroyed while the app face and the
    // profile are still in place.
    rt.reset();
    ::Common::AppFace::AssembleAppFace(nullptr);
    BvTest::ProfileTest::TearDown();
  }

  // Loads the game scene on level n and lets it start.
  Scenes::GameScene* Play(int level) {
    Common::PuzzleMatchManager::Instance().lastSelectedLevel = level;
    // The options are shared between loads; emptying the file name keeps one left by an earlier
    // load out of this one.
    Scenes::NextGameSceneOptions().levelFile.clear();
    rt->LoadScene(Scenes::kGameSceneName);
    rt->Frame();
    rt->Frame();
    // Null when no game scene came up, which is why callers assert on the result before using it.
    return Scenes::GameScene::Instance;
  }

  // Marks every goal of the level as met in the board's tally.
  static void MeetGoals(Common::GameBoard& board) {
    // Goals are told apart by concrete type and get exactly the amount they ask for: a goal of 5
    // red candies sets the red count to 5. The board must already have its level.
    for (auto& g : board.level->goals) {
      // The score is only raised, never lowered: 900 points stay 900 when the goal asks for 500.
      if (auto* s = dynamic_cast<Common::ReachScoreGoal*>(g.get()))
        board.gameState.score = std::max(board.gameState.score, s->score);
      if (auto* c = dynamic_cast<Common::CollectCandyGoal*>(g.get()))
        board.gameState.collectedCandies[c->candyType] = c->amount;
      if (auto* e = dynamic_cast<Common::CollectElementGoal*>(g.get()))
        board.gameState.collectedElements[e->elementType] = e->amount;
      if (auto* b = dynamic_cast<Common::CollectSpecialBlockGoal*>(g.get()))
        board.gameState.collectedSpecialBlocks[b->specialBlockType] = b->amount;
      if (auto* c = dynamic_cast<Common::CollectCollectableGoal*>(g.get()))
        board.gameState.collectedCollectables[c->collectableType] = c->amount;
      if (dynamic_cast<Common::DestroyAllChocolateGoal*>(g.get())) board.gameState.destroyedAllChocolates = true;
    }
  }

  template <class T>
  bool IsOpen() {
    auto* mgr = ::Common::GameCore::UIMgr::Existing();
    // No manager yet means that no dialog can be open, so this is a plain false and not a failure.
    if (!mgr) return false;
    auto& view = mgr->GetView<T>();
    return view.root() && view.root()->ActiveSelf();
  }

  // A press and a release at the centre of the node's rect.
  void Tap(Engine::Node* node) {
    // A failed assertion leaves only this helper; the calling test records the failure and carries
    // on.
    ASSERT_NE(node, nullptr);
    Engine::Rect r = node->GetComponent<Engine::RectTransform>()->GetScreenRect();
    Engine::Vec2 p{r.x + r.w / 2, r.y + r.h / 2};
    rt->GetInput().PointerDown(p);
    // The press gets a frame of its own, so it is handled before the release arrives.
    rt->Frame();
    rt->GetInput().PointerUp(p);
    rt->Frame();
  }

  std::unique_ptr<Engine::Runtime> rt;
};

}  // namespace FlowTest
