#include "economy/CashRewardControl.h"

#include "economy/LevelModel.h"
#include "economy/UserModel.h"

namespace Brightvale {

bool CashRewardControl::CanRewardCash() {
  if (!giftCardSwitch || !giftCardSwitch()) return false;
  int cap = balanceMax ? balanceMax() : 9000;
  auto& user = UserModel::Instance();
  return user.CashValue() < static_cast<float>(cap) / 100.0f * user.CurrencyRate;
}

void CashRewardControl::ReceiveCoinReward(int rewardCoin, std::function<void(int)> callBack, bool isShowWait) {
  (void)isShowWait;  // no request is made, so there is nothing to wait for
  auto& user = UserModel::Instance();
  user.SetCoinCount(user.CoinCount() + rewardCoin);
  if (callBack) callBack(rewardCoin);
}

int CashRewardControl::GetSigninRewardCoin(Engine::Random& random) {
  return coin_rewards[static_cast<size_t>(WeightedPick(signin_coin_weights, random))];
}

}  // namespace Brightvale
