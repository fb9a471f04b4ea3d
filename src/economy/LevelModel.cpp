/*
 * Draws level-end rewards from weighted tables and decides which chest a level carries.
 * GetChestType reads the taken mark that GetChest writes, so a level stops offering its chest once
 * GetChest has run.
 */
#include "economy/LevelModel.h"

#include <cmath>

#include "economy/CashRewardControl.h"
#include "economy/PlayerPrefsMgr.h"

namespace Brightvale {

int WeightedPick(std::span<const int> weights, float u) {
  int64_t total = 0;
  for (int w : weights) total += w;
  // With weights 50, 45, 5 and u = 0.5, r is 50; the first sum, 50, does not exceed it but 95
  // does, so index 1 is picked.
  auto r = static_cast<int64_t>(std::floor(static_cast<double>(u) * static_cast<double>(total)));
  int64_t sum = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    sum += weights[i];
    if (sum > r) return static_cast<int>(i);
  }
  return 0;
}

int WeightedPick(std::span<const int> weights, Engine::Random& random) { return WeightedPick(weights, random.Value()); }

int LevelModel::GetCoinReward(Engine::Random& random) { return coin_rewards[WeightedPick(coin_weights, random)]; }

StarReward LevelModel::GetLevelReward(Engine::Random& random) {
  // One draw indexes both tables, so type and amount stay paired.
  int i = WeightedPick(tool_weights, random);
  return {tool_rewards_type[i], tool_rewards[i]};
}

int LevelModel::GetChestType(int level) {
  // A level without a number (a level file from the editor or from disk is 0) carries no chest.
  if (level <= 0) return 0;
  auto& prefs = PlayerPrefsMgr::Instance();
  // Must precede the test for 5, which level 10 also passes; without cash, level 10 falls through
  // to an ordinary chest.
  if (level % 10 == 0 && CashRewardControl::Instance().CanRewardCash() && !prefs.HasGetChest(level)) return 2;
  if (level % 5 == 0 && !prefs.HasGetChest(level)) return 1;
  return 0;
}

void LevelModel::GetChest(int level) { PlayerPrefsMgr::Instance().SetHasGetChest(level); }

}  // namespace Brightvale
