/*
 * Every change of the coin balance made here ends in Notify, which reads the new figure from
 * UserModel and hands it to the live listeners in token order. Spending notifies before it
 * returns; buying notifies only when the payout reports its credit. The balance itself is not held
 * here.
 */
#include "economy/CoinsSystem.h"

#include <vector>

#include "economy/CashRewardControl.h"
#include "economy/UserModel.h"
#include "engine/Assert.h"

namespace Brightvale {

CoinsSystem& CoinsSystem::Instance() {
  static CoinsSystem instance;
  return instance;
}

void CoinsSystem::BuyCoins(int amount) {
  BV_ASSERT(amount >= 0);
  CashRewardControl::Instance().ReceiveCoinReward(
      amount, [this](int) { Notify(); }, true);
}

void CoinsSystem::SpendCoins(int amount) {
  BV_ASSERT(amount >= 0);
  UserModel::Instance().SpendCoins(amount);
  Notify();
}

int CoinsSystem::Subscribe(Callback callback, std::weak_ptr<void> owner) {
  int token = nextToken_++;
  const std::weak_ptr<void> none;
  // An empty weak_ptr orders the same as none, an expired one does not. So a listener without an
  // owner is kept, while one whose owner is already gone gets a token that is never registered.
  const bool owned = owner.owner_before(none) || none.owner_before(owner);
  if (owned && owner.expired()) return token;
  listeners_[token] = {std::move(callback), std::move(owner), owned};
  return token;
}

void CoinsSystem::Unsubscribe(int token) { listeners_.erase(token); }

void CoinsSystem::Notify() {
  int coins = UserModel::Instance().CoinCount();
  std::erase_if(listeners_, [](const auto& entry) { return !entry.second.Alive(); });
  std::vector<int> tokens;
  for (const auto& [token, l] : listeners_) tokens.push_back(token);
  // Looked up again before each call: an earlier listener may have unsubscribed this one.
  for (int token : tokens) {
    auto it = listeners_.find(token);
    if (it == listeners_.end() || !it->second.Alive() || !it->second.callback) continue;
    // A copy is called, since a callback that unsubscribes itself erases the stored function while
    // it runs.
    Callback cb = it->second.callback;
    cb(coins);
  }
}

}  // namespace Brightvale
