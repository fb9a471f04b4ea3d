// Level-end rewards and level chests: the constant coin and tool tables, the weighted pick every
// reward table uses, and which levels carry a chest (every 10th a cash chest while cash can be
// rewarded, every 5th an ordinary one, each taken once).
#pragma once

#include <array>
#include <span>

#include "economy/RewardTypes.h"
#include "engine/Random.h"
#include "framework/BaseModel.h"

namespace Brightvale {

// r = floor(u * total); the first index whose running sum exceeds r; 0 when none does (u = 1,
// or no positive weight). u is uniform in [0, 1].
int WeightedPick(std::span<const int> weights, float u);
int WeightedPick(std::span<const int> weights, Engine::Random& random);

class LevelModel : public BaseModel<LevelModel> {
 public:
  static constexpr std::array<int, 3> coin_weights{50, 45, 5};
  static constexpr std::array<int, 3> coin_rewards{1000, 1500, 2000};
  static constexpr std::array<int, 10> tool_weights{90, 10, 50, 10, 90, 90, 10, 90, 10, 90};
  static constexpr std::array<int, 10> tool_rewards{1, 2, 1, 2, 1, 1, 2, 1, 2, 1};
  static constexpr std::array<BoxType, 10> tool_rewards_type{BoxType::ReplaceWithSpecial,
                                                             BoxType::ReplaceWithSpecial,
                                                             BoxType::ReplaceWithColorBomb,
                                                             BoxType::ReplaceWithColorBomb,
                                                             BoxType::AddMoves,
                                                             BoxType::Switch,
                                                             BoxType::Switch,
                                                             BoxType::Lollipop,
                                                             BoxType::Lollipop,
                                                             BoxType::ColorBomb};

  int GetCoinReward(Engine::Random& random = Engine::Random::Shared());
  StarReward GetLevelReward(Engine::Random& random = Engine::Random::Shared());
  // 2 cash chest, 1 ordinary chest, 0 none.
  int GetChestType(int level);
  // Marks the level's chest as taken.
  void GetChest(int level);

 private:
  friend class BaseModel<LevelModel>;
  LevelModel() = default;
};

}  // namespace Brightvale
