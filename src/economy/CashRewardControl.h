// The cash-reward control, reduced to what the wallet and chests need until the cash rules are
// in: whether cash can still be rewarded, and crediting coins. With the gift-card switch off
// (the default here) coins are credited locally and at once, as the full rules do too.
#pragma once

#include <functional>

#include "framework/BaseModel.h"

namespace Brightvale {

class CashRewardControl : public BaseControl<CashRewardControl> {
 public:
  // False while the gift-card switch is off; otherwise the balance is below the cap
  // (balance_max US cents at the current rate, strict).
  bool CanRewardCash();
  // Adds the coins to the wallet and calls callBack(rewardCoin).
  void ReceiveCoinReward(int rewardCoin, std::function<void(int coins)> callBack, bool isShowWait);

  // Sources of the switch and the cap (the A/B records install theirs); defaults: off, 9000.
  std::function<bool()> giftCardSwitch;
  std::function<int()> balanceMax;

 private:
  friend class BaseControl<CashRewardControl>;
  CashRewardControl() = default;
};

}  // namespace Brightvale
