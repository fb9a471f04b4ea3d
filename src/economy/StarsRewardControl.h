// Star rewards: stars of won levels add up to the target of the current record; reaching it pays
// a sum of cash or a choice of three reward boxes (StarRewardDialog).
#pragma once

#include <array>
#include <vector>

#include "economy/RewardConfigs.h"
#include "economy/RewardTypes.h"
#include "engine/Random.h"
#include "framework/BaseModel.h"

namespace Brightvale {

class StarsRewardControl : public BaseControl<StarsRewardControl> {
 public:
  static constexpr int kMaxRecord = 91;
  static constexpr std::array<BoxType, 7> RewardTypes{BoxType::Lollipop,
                                                      BoxType::Switch,
                                                      BoxType::ColorBomb,
                                                      BoxType::Coin,
                                                      BoxType::ReplaceWithSpecial,
                                                      BoxType::ReplaceWithColorBomb,
                                                      BoxType::AddMoves};
  static constexpr std::array<int, 5> coin_weights{50, 40, 30, 20, 10};
  static constexpr std::array<int, 5> coin_rewards{1000, 1500, 2000, 2500, 3000};
  static constexpr std::array<int, 3> tool_weights_3{60, 30, 10};
  static constexpr std::array<int, 3> tool_rewards_3{1, 2, 3};
  static constexpr std::array<int, 2> tool_weights_2{60, 30};
  static constexpr std::array<int, 2> tool_rewards_2{1, 2};

  // The record of min(StarsRewardCount, 91), the packaged row when the live one is unusable; none
  // when no usable row exists (the dialog then pays nothing and returns to the map).
  std::optional<StarRewardData> GetStarsRewardCfg();
  // Three different reward types from a shuffle of RewardTypes, each with its weighted amount.
  std::vector<StarReward> GetStarRewards(Engine::Random& random = Engine::Random::Shared());

  // After a won level: opens the star reward dialog when the level brought at least one star;
  // false (nothing opened) otherwise, and the caller goes back to the map itself.
  bool OpenAfterWin(int starNum);

 private:
  friend class BaseControl<StarsRewardControl>;
  StarsRewardControl() = default;
};

}  // namespace Brightvale
