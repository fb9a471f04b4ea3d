/*
 * Keeps one table of replaceable functions and a pointer to the running game scene, through which
 * dialogs and shops reach the rest of the game. The shortcuts at the end first record their
 * arguments in PuzzleMatchManager, then call the installed function, so a replacement finds that
 * state already set. An empty entry makes a scene change do nothing, and a query falls back to a
 * default.
 */
#include "flow/FlowRoads.h"

#include <algorithm>

#include "board/Level.h"
#include "board/PuzzleMatchManager.h"
#include "board/Utils.h"
#include "economy/GiftCardABConfig.h"
#include "economy/GlobalABConfig.h"
#include "economy/RewardDialogs.h"
#include "economy/StarsRewardControl.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "flow/LevelStart.h"
#include "flow/ReadyDialog.h"
#include "flow/RetryDialog.h"
#include "framework/UIMgr.h"
#include "guide/GuideView.h"

namespace Brightvale::Game {
namespace {

using Tilecraft::Game::Common::PuzzleMatchManager;

// Not owned: the scene must clear it before it dies.
IGameSceneFace* g_scene = nullptr;

FlowRoads DefaultRoads() {
  // The booster argument is unused here because StartLevel has already stored it in the manager.
  FlowRoads r;
  // Into the game scene and back to the map, each with the 1 s black fade.
  r.startLevel = [](int levelNum, StartDashBoosterType) { Tilecraft::Game::Scenes::StartLevel(levelNum); };
  r.returnToMap = [] { Tilecraft::Game::Scenes::ReturnToMap(PuzzleMatchManager::Instance().IsLastLevelSuccess); };
  // A win with stars goes on through the star reward; without any, back to the map.
  r.openStarReward = [](int stars) {
    // Going through the shortcut sets the success flag and respects a replaced returnToMap.
    if (!StarsRewardControl::Instance().OpenAfterWin(stars)) ReturnToMap(true);
  };
  // What a shop sold is confirmed by the common reward dialog, named by its reward type.
  r.showCommonReward = [](const std::string& reward, int count) {
    static const std::pair<std::string_view, CommonRewardType> kTypes[] = {
        {"Life", CommonRewardType::Life},
        {"Mix", CommonRewardType::Mix},
        {"ColorBomb", CommonRewardType::ColorBomb},
        {"AddTwoMoves", CommonRewardType::AddTwoMoves},
        {"SmallHammer", CommonRewardType::SmallHammer},
        {"BigHammer", CommonRewardType::BigHammer},
        {"Swap", CommonRewardType::Swap}};
    // Exact, case-sensitive match; an unlisted name opens nothing and only logs the warning below.
    for (const auto& [name, type] : kTypes)
      if (reward == name) return CommonRewardDialog::Open(type, count);
    Engine::Log::Warning("no reward dialog for \"" + reward + "\"");
  };
  // Read at each call, so a switch that changes after the table was built is still seen.
  r.giftCardSwitch = [] { return GiftCardABTest::Instance().bSwitch; };
  r.openBoosterUnlockLevel = [] { return GlobalABTest::OpenBoosterUnlockLevel; };
  r.showOpenBoosterGuide = [](Common::GameCore::BaseView& dialog) {
    GuideView::Show(Tilecraft::Game::Common::GuideStep::OpenBooster, &dialog);
  };
  return r;
}

}  // namespace

IGameSceneFace* CurrentGameScene() { return g_scene; }
void SetCurrentGameScene(IGameSceneFace* scene) { g_scene = scene; }

FlowRoads& Roads() {
  // Built on first use; ResetRoads assigns into this same object, so references held by callers
  // stay valid.
  static FlowRoads roads = DefaultRoads();
  return roads;
}

void ResetRoads() {
  Roads() = DefaultRoads();
  g_scene = nullptr;
}

void StartLevel(int levelNum, StartDashBoosterType booster) {
  auto& manager = PuzzleMatchManager::Instance();
  manager.startDashBooster = booster;
  // Must precede the road: BuildGameScene takes the level to load from this field.
  manager.lastSelectedLevel = levelNum;
  if (Roads().startLevel) Roads().startLevel(levelNum, booster);
}

void ReturnToMap(bool success) {
  // Set first, since the default road reads it to tell the map how the level ended.
  PuzzleMatchManager::Instance().IsLastLevelSuccess = success;
  if (Roads().returnToMap) Roads().returnToMap();
}

// With no function installed the switch counts as off.
bool GiftCardSwitchOn() { return Roads().giftCardSwitch && Roads().giftCardSwitch(); }

std::array<int, 3> OpenBoosterUnlockLevel() {
  return Roads().openBoosterUnlockLevel ? Roads().openBoosterUnlockLevel() : GlobalABTest::OpenBoosterUnlockLevel;
}

}  // namespace Brightvale::Game
