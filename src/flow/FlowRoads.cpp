#include "flow/FlowRoads.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "board/Level.h"
#include "board/PuzzleMatchManager.h"
#include "board/Utils.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "flow/LevelStart.h"
#include "flow/ReadyDialog.h"
#include "flow/RetryDialog.h"
#include "framework/UIMgr.h"
#include "host/GameToPlatform.h"

namespace Brightvale::Game {
namespace {

using Tilecraft::Game::Common::PuzzleMatchManager;

// The map leads up to level 96.
constexpr int kHighestLevel = 96;
constexpr int kGiftCardTestId = 842;

IGameSceneFace* g_scene = nullptr;
LastAttempt g_lastAttempt;
// A level ended and the map has not yet opened its dialog for it.
bool g_levelEnded = false;

// "switch_norm" of the first element, as a number or a text, equal to 1 switches it on; anything
// else, or data that does not parse, leaves it off.
bool GiftCardFromHost() {
  std::string text = GameToPlatform::GetABDataById(kGiftCardTestId);
  if (text.empty()) return false;
  try {
    auto json = nlohmann::json::parse(text);
    if (!json.is_array() || json.empty() || !json[0].is_object() || !json[0].contains("switch_norm")) return false;
    const auto& v = json[0]["switch_norm"];
    if (v.is_string()) return v.get<std::string>() == "1";
    if (v.is_number_integer()) return v.get<int64_t>() == 1;
    return false;
  } catch (const nlohmann::json::exception& e) {
    Engine::Log::Warning(std::string("gift-card A/B data does not parse: ") + e.what());
    return false;
  }
}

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
  r.giftCardSwitch = GiftCardFromHost;
  r.openBoosterUnlockLevel = [] { return std::array<int, 3>{6, 7, 8}; };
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
  return Roads().openBoosterUnlockLevel ? Roads().openBoosterUnlockLevel() : std::array<int, 3>{6, 7, 8};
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
