/*
 * Pays cash and coin rewards in three stages: the amount becomes a list of lottery ids, the claim
 * is stored with a journal, and the service's answer either credits the wallet or restores the old
 * values. ReceiveCashReward and ReceiveCoinReward add the waiting view around ReceiveReward, which
 * does the work. The journal is the shared state: while it exists ReceiveReward sends no further
 * request, so after a restart RecoverPendingReward has to settle it first. Callbacks may run
 * before the called method returns.
 */
#include "economy/CashRewardControl.h"

#include <nlohmann/json.hpp>

#include "economy/CommonPrefsMgr.h"
#include "economy/LevelModel.h"
#include "economy/LuckyDogControl.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/UserModel.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "framework/Toast.h"
#include "framework/UIMgr.h"
#include "framework/WaitingView.h"
#include "network/LotteryRecords.h"
#include "network/LotteryV1HttpClient.h"

namespace Brightvale {

namespace {

Common::CommonPrefsMgr& P() { return Common::CommonPrefsMgr::Instance(); }

void ShowWaiting(bool show) {
  auto* ui = Common::GameCore::UIMgr::Instance();
  if (!ui) return;
  auto& view = ui->GetView<WaitingView>();
  if (show)
    view.Open();
  else if (view.IsShowing || ui->GetState<WaitingView>() == Common::GameCore::EViewState::Open)
    view.Close();
}

// `count` must not be negative, as the cast to size_t would make it huge; 0 appends nothing.
void Repeat(std::vector<int>& ids, int count, int id) { ids.insert(ids.end(), static_cast<size_t>(count), id); }

struct Sums {
  float cash = 0;
  int coins = 0;
};

Sums SumAwards(const Network::Lottery::ActivityResult& result) {
  Sums s;
  for (auto& a : result.awards) {
    if (a.type == CashRewardControl::kAwardCoins) {
      try {
        s.coins += std::stoi(a.content);
      } catch (...) {
        Engine::Log::Warning("a coin award is not a whole number and is left out");
      }
    } else if (a.type == CashRewardControl::kAwardCash) {
      if (auto v = LuckyDogControl::ParseCash(a.content))
        s.cash += *v;
      else
        Engine::Log::Warning("a cash award is not a decimal number and is left out");
    }
  }
  return s;
}

}  // namespace

bool CashRewardControl::CanUseGiftCard() { return giftCardSwitch && giftCardSwitch(); }

bool CashRewardControl::CanRewardCash() {
  if (!CanUseGiftCard()) return false;
  int cap = balanceMax ? balanceMax() : 9000;
  auto& user = UserModel::Instance();
  // The cap is in US cents: 9000 at a rate of 1.0 means a balance below 90.00, at 0.5 below 45.00.
  // The balance before the reward counts, so one payout may pass the cap.
  return user.CashValue() < static_cast<float>(cap) / 100.0f * user.CurrencyRate;
}

CashRewardData CashRewardControl::GetCashRewardCfg() {
  int step = std::min(PlayerPrefsMgr::Instance().CashRewardCount(), kMaxStep);
  if (auto record = CashRewardRecord(step)) return *record;
  Engine::Log::Error("no usable cash reward record for step " + std::to_string(step) + "; it pays nothing");
  CashRewardData none;
  none.key = step;
  return none;
}

int CashRewardControl::GetCashReward(Engine::Random& random) {
  CashRewardData cfg = GetCashRewardCfg();
  int range = cfg.CashRange();
  // cash_base 0.50 and cash_range 0.20 give 50 to 69 cents. With a range of 0 no random number is
  // drawn.
  return cfg.CashBase() + (range > 0 ? random.Range(0, range) : 0);
}

int CashRewardControl::GetSigninRewardCoin(Engine::Random& random) {
  // The picked index addresses coin_rewards, so both arrays must keep the same length and order;
  // 2000 coins has weight 5 of 100.
  return coin_rewards[static_cast<size_t>(WeightedPick(signin_coin_weights, random))];
}

// Largest units first, one id per unit: 1234 cents become 12, 3 and 4 ids of $1, $0.10 and $0.01;
// 1500 coins become one id of 1000 and five of 100. Amounts of zero or less add no id.
std::vector<int> CashRewardControl::LotteryIds(int cashCents, int coins) {
  std::vector<int> ids;
  if (cashCents > 0) {
    Repeat(ids, cashCents / 100, ID_CASH_ONE);
    Repeat(ids, cashCents % 100 / 10, ID_CASH_ONE_POINT);
    Repeat(ids, cashCents % 10, ID_CASH_TWO_POINT);
  }
  if (coins > 0) {
    Repeat(ids, coins / 1000, ID_COIN_THOUSAND);
    Repeat(ids, coins % 1000 / 100, ID_COIN_HUNDRED);
    Repeat(ids, coins % 100 / 10, ID_COIN_TEN);
    Repeat(ids, coins % 10, ID_COIN_ONE);
  }
  return ids;
}

void CashRewardControl::WriteJournal(const std::vector<int>& ids, int cashCents, int coins,
                                     std::vector<ClaimWrite>& claim) {
  auto& prefs = PlayerPrefsMgr::Instance();
  // A cash part advances the step with the claim; a reward that pays no cash gives it back.
  if (cashCents > 0) claim.push_back({"_cash_reward_count", prefs.CashRewardCount() + 1});
  nlohmann::json writes = nlohmann::json::array();
  for (auto& w : claim) {
    // INT32_MIN marks a key that did not exist, so UndoClaim deletes it instead of leaving a 0.
    // Old values are gathered before the first write, which keeps them right even for a repeated
    // key.
    int old = P().HasKey(w.key) ? P().GetInt(w.key) : INT32_MIN;
    writes.push_back({w.key, old, w.value});
  }
  auto& user = UserModel::Instance();
  int64_t sentAt = Engine::DeviceClock::UtcMs();
  nlohmann::json journal = {{"at", sentAt},
                            {"ids", ids},
                            {"cash", cashCents},
                            {"coins", coins},
                            {"point", user.CoinCount()},
                            {"cashValue", user.CashValue()},
                            {"claim", writes}};
  // The journal goes in before the claim. Stopped between the two, an undo rewrites values that
  // had not changed yet; in the other order a stop would leave the reward taken with no record to
  // give it back.
  P().SetString(kJournalKey, journal.dump());
  for (auto& w : claim) P().SetInt(w.key, w.value);
}

// Can be repeated: the old values stay in the journal until ClearJournal at the end, so an undo
// cut short starts again with the same result.
void CashRewardControl::UndoClaim() {
  auto journal = nlohmann::json::parse(P().GetString(kJournalKey), nullptr, false);
  if (journal.is_object() && journal.contains("claim")) {
    for (auto& w : journal["claim"]) {
      if (!w.is_array() || w.size() != 3 || !w[0].is_string() || !w[1].is_number_integer()) continue;
      int old = w[1].get<int>();
      if (old == INT32_MIN)
        P().DeleteKey(w[0].get<std::string>());
      else
        P().SetInt(w[0].get<std::string>(), old);
    }
  }
  ClearJournal();
}

void CashRewardControl::ClearJournal() { P().DeleteKey(kJournalKey); }

bool CashRewardControl::HasPendingReward() { return !P().GetString(kJournalKey).empty(); }

void CashRewardControl::ReceiveReward(int cashReward, int coinReward, std::function<void(float, int)> callBack,
                                      Failed onFailed, std::vector<ClaimWrite> claim) {
  int cash = cashReward > 0 && CanRewardCash() ? cashReward : 0;
  int coins = std::max(coinReward, 0);
  std::vector<int> ids = LotteryIds(cash, coins);
  if (ids.empty()) {
    // Nothing is sent, so no answer can fail: the claim needs no journal, and the cash step stays
    // where it is.
    for (auto& w : claim) P().SetInt(w.key, w.value);
    if (callBack) callBack(0, 0);
    return;
  }
  if (HasPendingReward()) {
    // One reward at a time: the journal keeps one, and the service answers in order anyway.
    Engine::Log::Warning("a reward is still being paid; this one is refused");
    Toast::Open("network_error_title");
    if (onFailed) onFailed();
    return;
  }
  WriteJournal(ids, cash, coins, claim);
  LuckyDogControl::Instance().StartLotteryByIds(
      ids, [this, callBack, onFailed, coins, cash](int code, std::optional<Network::Lottery::ActivityResult> result) {
        if (code != Network::Lottery::LotteryCode::DrawResult || !result || result->awards.empty()) {
          Engine::Log::Warning("reward request answered " + std::to_string(code) + "; nothing is credited");
          // Undone before onFailed, so that the callback finds the old counters and no pending
          // reward, and may ask again.
          UndoClaim();
          Toast::Open("network_error_title");
          if (onFailed) onFailed();
          return;
        }
        if (beforeCredit) beforeCredit();
        Sums sums = SumAwards(*result);
        auto& user = UserModel::Instance();
        // The service's sum is credited, not the amount asked for. When cash was asked for but
        // none came, the step raised in WriteJournal goes back by one, say from 6 to 5, while the
        // rest of the claim stands.
        if (sums.cash > 0)
          user.SetCashValue(user.CashValue() + sums.cash);
        else if (cash > 0)
          PlayerPrefsMgr::Instance().SetCashRewardCount(PlayerPrefsMgr::Instance().CashRewardCount() - 1);
        user.SetCoinCount(sums.coins + user.CoinCount());
        // Cleared after the wallet is written: if the game stops in between, RecoverPendingReward
        // sets the wallet to the service's figures instead of adding the reward again.
        ClearJournal();
        if (callBack) callBack(sums.cash, coins);
      });
}

void CashRewardControl::ReceiveCashReward(int cashReward, std::function<void(float)> callBack, Failed onFailed,
                                          std::vector<ClaimWrite> claim) {
  // Opened before the request because ReceiveReward can call back at once; opened afterwards, the
  // view would stay with nothing left to close it.
  ShowWaiting(true);
  ReceiveReward(
      cashReward, 0,
      [callBack](float cash, int) {
        ShowWaiting(false);
        if (callBack) callBack(cash);
      },
      [onFailed] {
        ShowWaiting(false);
        if (onFailed) onFailed();
      },
      std::move(claim));
}

void CashRewardControl::ReceiveCoinReward(int rewardCoin, std::function<void(int)> callBack, bool isShowWait,
                                          Failed onFailed, std::vector<ClaimWrite> claim) {
  if (!CanUseGiftCard()) {
    for (auto& w : claim) P().SetInt(w.key, w.value);
    auto& user = UserModel::Instance();
    user.SetCoinCount(user.CoinCount() + rewardCoin);
    if (callBack) callBack(rewardCoin);
    return;
  }
  if (isShowWait) ShowWaiting(true);
  ReceiveReward(
      0, rewardCoin,
      [callBack, isShowWait](float, int coins) {
        if (isShowWait) ShowWaiting(false);
        if (callBack) callBack(coins);
      },
      [onFailed, isShowWait] {
        if (isShowWait) ShowWaiting(false);
        if (onFailed) onFailed();
      },
      std::move(claim));
}

void CashRewardControl::RecoverPendingReward(std::function<void(bool)> done) {
  auto journal = nlohmann::json::parse(P().GetString(kJournalKey), nullptr, false);
  if (!journal.is_object()) {
    if (HasPendingReward()) ClearJournal();  // unreadable: nothing to settle
    if (done) done(false);
    return;
  }
  int64_t now = Engine::DeviceClock::UtcMs();
  // Sent 45 s ago with settleSeconds 60 leaves 15 s, waited in steps of at most 1 s that read the
  // clock and the journal anew.
  double wait =
      (static_cast<double>(journal.value("at", int64_t{0})) + settleSeconds * 1000 - static_cast<double>(now)) / 1000;
  if (wait > 0) {
    WaitForSeconds(std::min(wait, 1.0), [this, done] { RecoverPendingReward(done); });
    return;
  }
  auto& client = LuckyDogControl::Instance().Client();
  client.GetUserInfo([this, journal, done](std::optional<Network::Lottery::UserInfoV1Response> info) {
    std::optional<float> cash = info ? LuckyDogControl::ParseCash(info->cash) : std::nullopt;
    if (!cash) {
      WaitForSeconds(LuckyDogControl::kUserInfoRetrySeconds, [this, done] { RecoverPendingReward(done); });
      return;
    }
    int prePoint = journal.value("point", 0);
    double preCash = journal.value("cashValue", 0.0);
    // Compares just the kinds that were asked for. The margin of half a cent absorbs float
    // rounding: after 12.30, a reading of 12.31 counts as paid and 12.30 does not.
    bool paid = (journal.value("coins", 0) > 0 && info->point > prePoint) ||
                (journal.value("cash", 0) > 0 && *cash > preCash + 0.005);
    if (paid) {
      Engine::Log::Info("a reward paid before the game stopped is kept");
      ClearJournal();
    } else {
      Engine::Log::Info("a reward not paid before the game stopped is offered again");
      UndoClaim();
    }
    auto& user = UserModel::Instance();
    user.SetCoinCount(info->point);
    user.SetCashValue(*cash);
    if (done) done(paid);
  });
}

}  // namespace Brightvale
