/*
 * Changes the coin balance held by UserModel and tells the listeners the new figure through
 * Notify.
 */
#include "economy/CoinsSystem.h"

#include "economy/CashRewardControl.h"
#include "economy/UserModel.h"

namespace Brightvale {

CoinsSystem& CoinsSystem::Instance() {
  static CoinsSystem instance;
  return instance;
}

void CoinsSystem::BuyCoins(int amount) {
  // A refused purchase tells the listeners nothing.
  CashRewardControl::Instance().ReceiveCoinReward(
      amount, [this](int) { Notify(); }, true);
}

void CoinsSystem::SpendCoins(int amount) {
  auto& user = UserModel::Instance();
  user.SetCoinCount(user.CoinCount() - amount);
  Notify();
}

int CoinsSystem::Subscribe(Callback callback) {
  int token = nextToken_++;
  listeners_[token] = std::move(callback);
  return token;
}

void CoinsSystem::Unsubscribe(int token) { listeners_.erase(token); }

void CoinsSystem::Notify() {
  int coins = UserModel::Instance().CoinCount();
  // Iterates over a copy, so a callback may subscribe or unsubscribe; one removed during the round
  // is still called in it.
  auto copy = listeners_;
  for (auto& [token, cb] : copy)
    if (cb) cb(coins);
}

}  // namespace Brightvale
