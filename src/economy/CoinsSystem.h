// The coin component of the match-3 core: buying and spending coins with listeners told the new
// balance. The balance itself is UserModel::CoinCount.
#pragma once

#include <functional>
#include <map>

namespace Brightvale {

class CoinsSystem {
 public:
  static CoinsSystem& Instance();

  // Credits through CashRewardControl::ReceiveCoinReward, then tells the listeners.
  void BuyCoins(int amount);
  // Balance - amount, then tells the listeners (callers check the balance first).
  void SpendCoins(int amount);

  using Callback = std::function<void(int coins)>;
  int Subscribe(Callback callback);
  void Unsubscribe(int token);

  void ResetForTests() { listeners_.clear(); }

 private:
  CoinsSystem() = default;
  void Notify();
  std::map<int, Callback> listeners_;
  int nextToken_ = 1;
};

}  // namespace Brightvale
