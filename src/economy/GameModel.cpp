/*
 * Passes start-booster stock and unlocks through to PlayerPrefsMgr, keeping no copy here, and
 * tells the model's views which stock was set.
 */
#include "economy/GameModel.h"

#include "engine/Assert.h"
#include "framework/Notice.h"

namespace Brightvale {

int GameModel::GetOpenBoosterCount(StartDashBoosterType type) {
  return PlayerPrefsMgr::Instance().GetOpenBoosterCount(type);
}

void GameModel::SetOpenBoosterCount(StartDashBoosterType type, int count) {
  // Stored before the notice goes out, so a view that reads the count while being told gets the
  // new figure.
  PlayerPrefsMgr::Instance().SetOpenBoosterCount(type, count);
  switch (type) {
    case StartDashBoosterType::ReplaceWithSpecial:
      DataUpdate(static_cast<int>(ENotice::ReplaceWithSpecial));
      break;
    case StartDashBoosterType::ReplaceWithColorBomb:
      DataUpdate(static_cast<int>(ENotice::ReplaceWithColorBomb));
      break;
    case StartDashBoosterType::AddMoves:
      DataUpdate(static_cast<int>(ENotice::AddMoves));
      break;
    case StartDashBoosterType::None:
      break;
  }
}

bool GameModel::IsOpenBoosterUnLock(StartDashBoosterType type) {
  return PlayerPrefsMgr::Instance().IsOpenBoosterUnLock(type);
}

void GameModel::SetOpenBoosterUnlock(StartDashBoosterType type) {
  // None names no booster, so callers must pass a real one to unlock.
  BV_ASSERT(type != StartDashBoosterType::None);
  PlayerPrefsMgr::Instance().SetOpenBoosterUnLock(type);
}

}  // namespace Brightvale
