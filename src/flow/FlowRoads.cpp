#include "flow/FlowRoads.h"

#include <algorithm>

#include "board/Level.h"
#include "board/PuzzleMatchManager.h"
#include "board/Utils.h"
#include "economy/GiftCardABConfig.h"
#include "economy/GlobalABConfig.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "flow/LevelStart.h"
#include "flow/ReadyDialog.h"
#include "flow/RetryDialog.h"
#include "framework/UIMgr.h"

namespace Brightvale::Game {
namespace {

using Tilecraft::Game::Common::PuzzleMatchManager;

// The map leads up to level 96.
constexpr int kHighestLevel = 96;

IGameSceneFace* g_scene = nullptr;
LastAttempt g_lastAttempt;
// A level ended and the map has not yet opened its dialog for it.
bool g_levelEnded = false;

FlowRoads DefaultRoads() {
  FlowRoads r;
  // Into the game scene and back to the map, each with the 1 s black fade.
  r.startLevel = [](int levelNum, StartDashBoosterType) { Tilecraft::Game::Scenes::StartLevel(levelNum); };
  r.returnToMap = [] { Tilecraft::Game::Scenes::ReturnToMap(PuzzleMatchManager::Instance().IsLastLevelSuccess); };
  // Until the star reward dialog exists, next goes straight to the map.
  r.openStarReward = [](int) { ReturnToMap(true); };
  r.showCommonReward = [](const std::string& reward, int count) {
    Engine::Log::Info("reward granted: " + reward + " x" + std::to_string(count));
  };
  r.giftCardSwitch = [] { return GiftCardABTest::Instance().bSwitch; };
  r.openBoosterUnlockLevel = [] { return GlobalABTest::OpenBoosterUnlockLevel; };
  return r;
}

}  // namespace

IGameSceneFace* CurrentGameScene() { return g_scene; }
void SetCurrentGameScene(IGameSceneFace* scene) { g_scene = scene; }

LastAttempt GetLastAttempt() { return g_lastAttempt; }
void RecordLastAttempt(LastAttempt attempt) { g_lastAttempt = attempt; }

FlowRoads& Roads() {
  static FlowRoads roads = DefaultRoads();
  return roads;
}

void ResetRoads() {
  Roads() = DefaultRoads();
  g_scene = nullptr;
  g_lastAttempt = {};
  g_levelEnded = false;
}

void StartLevel(int levelNum, StartDashBoosterType booster) {
  auto& manager = PuzzleMatchManager::Instance();
  manager.startDashBooster = booster;
  manager.lastSelectedLevel = levelNum;
  if (Roads().startLevel) Roads().startLevel(levelNum, booster);
}

void ReturnToMap(bool success) {
  PuzzleMatchManager::Instance().IsLastLevelSuccess = success;
  if (IGameSceneFace* scene = CurrentGameScene(); scene && scene->level())
    RecordLastAttempt({scene->level()->id, scene->Score()});
  g_levelEnded = true;
  if (Roads().returnToMap) Roads().returnToMap();
}

bool GiftCardSwitchOn() { return Roads().giftCardSwitch && Roads().giftCardSwitch(); }

std::array<int, 3> OpenBoosterUnlockLevel() {
  return Roads().openBoosterUnlockLevel ? Roads().openBoosterUnlockLevel() : GlobalABTest::OpenBoosterUnlockLevel;
}

void OpenDialogAfterLevel() {
  if (!g_levelEnded) return;
  g_levelEnded = false;
  const int level = g_lastAttempt.levelId;
  if (level <= 0) return;
  auto* ui = Common::GameCore::UIMgr::Instance();
  if (!ui) return;
  if (PuzzleMatchManager::Instance().IsLastLevelSuccess) {
    ui->GetView<ReadyDialog>().Open(std::min(level + 1, kHighestLevel));
    return;
  }
  std::string error;
  auto loaded = Tilecraft::Game::Common::Utils::LoadLevel(level, error);
  if (!loaded) {
    Engine::Log::Error("the retry dialog cannot open level " + std::to_string(level) + ": " + error);
    return;
  }
  ui->GetView<RetryDialog>().Open(*loaded);
}

}  // namespace Brightvale::Game
