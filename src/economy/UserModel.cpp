/*
 * Keeps the wallet's balances, passing each change through storage, view notification and
 * milestone reporting. Coin changes end in SetCoinCount, which SpendCoins and CreditLocalCoins
 * call inside a transaction together with the device's own record of moves. Cash changes go
 * through SetCashValue. The milestone marks live in the player state too, so progress already
 * reported is compared with stored values.
 */
#include "economy/UserModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "economy/CommonPrefsMgr.h"
#include "economy/PlayerPrefsMgr.h"
#include "engine/Store.h"
#include "framework/Notice.h"
#include "host/Statistic.h"

namespace Brightvale {
namespace {

std::string FloatText(float v) {
  char buffer[32];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

}  // namespace

std::string FormatF2(double value) {
  // Rounding before printing settles exact halves away from zero: 0.125 becomes 0.13, where the
  // format alone would typically give 0.12.
  double rounded = std::round(value * 100.0) / 100.0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", rounded);
  std::string text(buffer);
  // A tiny negative such as -0.001 rounds to negative zero, whose sign is dropped here.
  return text == "-0.00" ? "0.00" : text;
}

int UserModel::CoinCount() const { return PlayerPrefsMgr::Instance().CoinCount(); }

void UserModel::SetCoinCount(int value) {
  PlayerPrefsMgr::Instance().SetCoinCount(value);
  DataUpdate(static_cast<int>(ENotice::CoinCount));
  UploadCoinStatistic();
}

bool UserModel::SpendCoins(int amount) {
  // A negative amount is refused because subtracting it would add coins.
  if (amount < 0 || CoinCount() < amount) return false;
  auto& prefs = PlayerPrefsMgr::Instance();
  {
    Engine::Store::Transaction tx(Common::CommonPrefsMgr::Instance().Store());
    prefs.SetLocalCoinMoves(prefs.LocalCoinMoves() - amount);
    SetCoinCount(CoinCount() - amount);
  }
  return true;
}

void UserModel::CreditLocalCoins(int amount) {
  auto& prefs = PlayerPrefsMgr::Instance();
  Engine::Store::Transaction tx(Common::CommonPrefsMgr::Instance().Store());
  prefs.SetLocalCoinMoves(prefs.LocalCoinMoves() + amount);
  SetCoinCount(CoinCount() + amount);
}

void UserModel::SetServiceCoins(int point) {
  // The sum is formed in 64 bits so it cannot overflow before the clamp: point 500 with moves of
  // -200 gives 300.
  const int64_t coins = static_cast<int64_t>(point) + PlayerPrefsMgr::Instance().LocalCoinMoves();
  SetCoinCount(static_cast<int>(std::clamp<int64_t>(coins, 0, INT32_MAX)));
}

void UserModel::UploadCoinStatistic() {
  auto& prefs = PlayerPrefsMgr::Instance();
  int coins = prefs.CoinCount();
  int a = prefs.LastUpdatedCoinCount() / 1000;
  int b = coins / 1000;
  if (a >= b) return;
  // With a mark of 950 and a balance of 3200 this reports 1000, 2000 and 3000, then the mark
  // becomes 3200.
  for (int k = a + 1; k <= b; ++k) Statistic::Upload(Statistic::CoinGet(), "", std::to_string(k * 1000), "");
  prefs.SetLastUpdatedCoinCount(coins);
}

float UserModel::CashValue() const { return PlayerPrefsMgr::Instance().CashValue(); }

void UserModel::SetCashValue(float value) {
  // The old balance must be read before the store below replaces it.
  UploadCashStatistic(CashValue(), value);
  PlayerPrefsMgr::Instance().SetCashValue(value);
  DataUpdate(static_cast<int>(ENotice::CashValue));
}

void UserModel::UploadCashStatistic(float oldValue, float newValue) {
  if (!Statistic::canUploadCashTimes || !(CurrencyRate > 0)) return;
  float oldDollars = oldValue / CurrencyRate;
  float newDollars = newValue / CurrencyRate;
  auto& prefs = PlayerPrefsMgr::Instance();
  // The mark is kept in dollars. At rate 5 a change from 12 to 16 is 2.4 to 3.2 dollars; with a
  // mark of 2.4 it sends one report with the gain "0.80".
  if (!(std::trunc(newDollars) > std::trunc(prefs.LastUpdatedCashValue()))) return;
  int count = prefs.LastUpdateCashCount() + 1;
  prefs.SetLastUpdateCashCount(count);
  Statistic::Upload(Statistic::CashTimes(), FloatText(newDollars), std::to_string(count),
                    FormatF2(static_cast<double>(newDollars) - static_cast<double>(oldDollars)));
  prefs.SetLastUpdatedCashValue(newDollars);
}

}  // namespace Brightvale
