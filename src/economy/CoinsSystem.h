// The coin component of the match-3 core: buying and spending coins with listeners told the new
// balance. The balance itself is UserModel::CoinCount.
#pragma once

#include <functional>
#include <map>
#include <memory>

namespace Brightvale {

class CoinsSystem {
 public:
  static CoinsSystem& Instance();

  // Credits through CashRewardControl::ReceiveCoinReward, then tells the listeners.
  void BuyCoins(int amount);
  // Balance - amount (UserModel::SpendCoins: the service never hears of it, so it is kept on
  // record; a balance short of it spends nothing), then tells the listeners.
  void SpendCoins(int amount);

  using Callback = std::function<void(int coins)>;
  // With an owner's life token the listener ends with the owner (dropped once it is gone, never
  // called), as LivesSystem's do.
  int Subscribe(Callback callback, std::weak_ptr<void> owner = {});
  void Unsubscribe(int token);

  void ResetForTests() { listeners_.clear(); }

 private:
  CoinsSystem() = default;
  void Notify();
  struct Listener {
    Callback callback;
    std::weak_ptr<void> owner;
    bool owned = false;
    bool Alive() const { return !owned || !owner.expired(); }
  };
  std::map<int, Listener> listeners_;
  int nextToken_ = 1;
};

}  // namespace Brightvale
