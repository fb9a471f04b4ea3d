#include "economy/CoinsSystem.h"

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
  auto copy = listeners_;
  for (auto& [token, cb] : copy)
    if (cb) cb(coins);
}

}  // namespace Brightvale
