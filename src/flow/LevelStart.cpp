/*
 * Moves the player between the map and the game scene. Both functions write to PuzzleMatchManager
 * before the transition, because LevelScene::Start reads those values to choose its dialog.
 */
#include "flow/LevelStart.h"

#include "board/PuzzleMatchManager.h"
#include "economy/LivesSystem.h"
#include "flow/GameScene.h"
#include "flow/ShopDialogs.h"
#include "flow/Transition.h"
#include "framework/UIMgr.h"

namespace Tilecraft::Game::Scenes {

bool StartLevel(int level, Core::SceneTransition* transition) {
  // Checked before anything is written, so a refused start keeps the last selected level
  // unchanged.
  if (Brightvale::LivesSystem::Instance().Lives() < 1) {
    if (auto* ui = ::Common::GameCore::UIMgr::Instance()) ui->GetView<Brightvale::Game::BuyLivesDialog>().Open();
    return false;
  }
  Common::PuzzleMatchManager::Instance().lastSelectedLevel = level;
  NextGameSceneOptions().levelFile.clear();
  if (transition)
    transition->PerformTransition();
  else
    Core::Transition::LoadLevel(kGameSceneName, 1, Engine::Color::Black());
  return true;
}

void ReturnToMap(bool lastSuccess) {
  Common::PuzzleMatchManager::Instance().IsLastLevelSuccess = lastSuccess;
  Core::Transition::LoadLevel("LevelScene", 1, Engine::Color::Black());
}

}  // namespace Tilecraft::Game::Scenes
