// Start-booster stock and unlocks (protected store). Changing a stock notifies the model's views
// with the ENotice member named like the booster (ReplaceWithSpecial 5, ReplaceWithColorBomb 6,
// AddMoves 7); None notifies nothing.
#pragma once

#include "economy/PlayerPrefsMgr.h"
#include "framework/BaseModel.h"

namespace Brightvale {

class GameModel : public BaseModel<GameModel> {
 public:
  int GetOpenBoosterCount(StartDashBoosterType type);
  void SetOpenBoosterCount(StartDashBoosterType type, int count);
  bool IsOpenBoosterUnLock(StartDashBoosterType type);
  void SetOpenBoosterUnlock(StartDashBoosterType type);

 private:
  friend class BaseModel<GameModel>;
  GameModel() = default;
};

}  // namespace Brightvale
