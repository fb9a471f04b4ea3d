// The cash-reward control, reduced to what the wallet and chests need until the cash rules are
// in: whether cash can still be rewarded, and crediting coins. With the gift-card switch off
// (the default here) coins are credited locally and at once, as the full rules do too.
#pragma once

#include <array>
#include <functional>

#include "engine/Random.h"
#include "framework/BaseModel.h"

namespace Brightvale {

class CashRewardControl : public BaseControl<CashRewardControl> {
 public:
  // False while the gift-card switch is off; otherwise the balance is below the cap
  // (balance_max US cents at the current rate, strict).
  bool CanRewardCash();
  // Adds the coins to the wallet and calls callBack(rewardCoin).
  void ReceiveCoinReward(int rewardCoin, std::function<void(int coins)> callBack, bool isShowWait);
  // Coins of a sign-in payout: 1000, 1500 or 2000 with weights 60, 35, 5.
  int GetSigninRewardCoin(Engine::Random& random = Engine::Random::Shared());
  static constexpr std::array<int, 3> signin_coin_weights{60, 35, 5};
  static constexpr std::array<int, 3> coin_rewards{1000, 1500, 2000};

  // Sources of the switch and the cap (the A/B records install theirs); defaults: off, 9000.
  std::function<bool()> giftCardSwitch;
  std::function<int()> balanceMax;

 private:
  friend class BaseControl<CashRewardControl>;
  CashRewardControl() = default;
};

}  // namespace Brightvale
