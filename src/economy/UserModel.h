// The wallet: coins and the cash balance (both on the protected store), the currency symbol and
// rate (set at start-up from the host and the currency query, never stored). Changing a balance
// notifies the model's views with ENotice::CoinCount / ENotice::CashValue and reports the coin
// and cash milestones to analytics.
#pragma once

#include <string>

#include "framework/BaseModel.h"

namespace Brightvale {

class UserModel : public BaseModel<UserModel> {
 public:
  std::string Currency = "$";
  // Local currency units per US dollar. A rate <= 0 is kept but switches the cash analytics off
  // (it would divide by zero).
  float CurrencyRate = 1;

  int CoinCount() const;
  // Stores, notifies CoinCount, then uploads one CoinGet per 1000-coin mark passed upwards.
  void SetCoinCount(int value);

  // Coins moved on the device alone, which the service's figures never hold: spent in a shop or
  // on extra moves (there is no request that tells the service), or credited while the gift-card
  // switch is off. The balance and their record change in one commit, and every figure from the
  // service is taken together with the record (SetServiceCoins), so a wallet sync neither gives
  // spent coins back nor takes away coins earned on the device.
  // SpendCoins: false, and nothing spent, when the balance is short.
  bool SpendCoins(int amount);
  void CreditLocalCoins(int amount);
  // The balance from the service's (or the host's) figure: point plus the device's own moves,
  // never below 0.
  void SetServiceCoins(int point);

  float CashValue() const;
  // Uploads the cash milestone when a whole dollar is passed upwards, stores, notifies CashValue.
  void SetCashValue(float value);

  // Coin milestones: one "bright_coin_get" per multiple of 1000 between the last reported mark
  // and the balance; the mark then follows the balance. Spending lowers nothing.
  void UploadCoinStatistic();
  // Cash milestone for a change from oldValue to newValue (local currency), see SetCashValue.
  void UploadCashStatistic(float oldValue, float newValue);

 private:
  friend class BaseModel<UserModel>;
  UserModel() = default;
};

// "{0:F2}": two decimals, rounded half away from zero.
std::string FormatF2(double value);

}  // namespace Brightvale
