/*
 * Picks the star reward record for the player's progress, draws the three box rewards and opens
 * the star reward dialog after a win.
 */
#include "economy/StarsRewardControl.h"

#include "economy/LevelModel.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/RewardDialogs.h"
#include "engine/Log.h"

namespace Brightvale {

std::optional<StarRewardData> StarsRewardControl::GetStarsRewardCfg() {
  // Counts past the last record stay on it: 120 reads record 91.
  int key = std::min(PlayerPrefsMgr::Instance().StarsRewardCount(), kMaxRecord);
  auto record = StarRewardRecord(key);
  if (!record) Engine::Log::Error("no usable star reward record " + std::to_string(key));
  return record;
}

std::vector<StarReward> StarsRewardControl::GetStarRewards(Engine::Random& random) {
  std::vector<BoxType> rest(RewardTypes.begin(), RewardTypes.end());
  std::vector<BoxType> shuffled;
  // Each drawn type is taken out of the list, so the three boxes below cannot share a type.
  while (!rest.empty()) {
    size_t i = static_cast<size_t>(random.Range(0, static_cast<int>(rest.size())));
    shuffled.push_back(rest[i]);
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
  }
  std::vector<StarReward> out;
  for (size_t i = 0; i < 3; ++i) {
    BoxType type = shuffled[i];
    int amount;
    // ColorBomb and AddMoves pay at most 2, the other tools up to 3, and coins come from their own
    // table.
    if (type == BoxType::Coin)
      amount = coin_rewards[WeightedPick(coin_weights, random)];
    else if (type == BoxType::ColorBomb || type == BoxType::AddMoves)
      amount = tool_rewards_2[WeightedPick(tool_weights_2, random)];
    else
      amount = tool_rewards_3[WeightedPick(tool_weights_3, random)];
    out.push_back({type, amount});
  }
  return out;
}

bool StarsRewardControl::OpenAfterWin(int starNum) {
  if (starNum < 1) return false;
  StarRewardDialog::Open(starNum);
  return true;
}

}  // namespace Brightvale
