// How much a cash reward is worth, and crediting cash and coin rewards. While the gift-card switch
// is on, every cash and coin reward is paid by the user-asset service: the amount is split into
// its lottery activities (units of $1, $0.10, $0.01 and 1000, 100, 10, 1 coins), sent in one
// request, and the wallet is credited with what the service answers. With the switch off coins
// are credited locally and no cash is paid.
//
// Exactly once, also when the game is killed mid-way: before a request is sent, the reward's
// claim (the counters and flags that say it was taken) is written together with a journal entry
// holding the old values and the wallet as it was. A refusal restores the old values. A journal
// still present at the next start means the game stopped between sending and crediting;
// RecoverPendingReward then asks the service for its figures: when they grew, the reward was paid
// and the claim stays (the wallet takes the service's figures); otherwise the claim is undone, so
// the reward is offered again.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "economy/RewardConfigs.h"
#include "engine/Random.h"
#include "framework/BaseModel.h"

namespace Brightvale {

// One write of a reward's claim: a protected-store whole number (flags are 0 / 1).
struct ClaimWrite {
  std::string key;
  int value = 0;
};

class CashRewardControl : public BaseControl<CashRewardControl> {
 public:
  static constexpr int ID_CASH_ONE = 7947;        // $1.00
  static constexpr int ID_CASH_ONE_POINT = 7945;  // $0.10
  static constexpr int ID_CASH_TWO_POINT = 7771;  // $0.01
  static constexpr int ID_COIN_THOUSAND = 8021;
  static constexpr int ID_COIN_HUNDRED = 8019;
  static constexpr int ID_COIN_TEN = 8017;
  static constexpr int ID_COIN_ONE = 8015;
  static constexpr int kMaxStep = 61;
  static constexpr int kAwardCash = 4, kAwardCoins = 5;
  static constexpr std::array<int, 3> signin_coin_weights{60, 35, 5};
  static constexpr std::array<int, 3> coin_rewards{1000, 1500, 2000};

  // The gift-card switch alone (the master switch of the cash economy).
  bool CanUseGiftCard();
  // Switch on and the balance strictly below the cap (balance_max US cents at the current rate).
  bool CanRewardCash();
  // The record of the current step (CashRewardCount, at most 61); a step without a usable record
  // pays nothing (base and range 0).
  CashRewardData GetCashRewardCfg();
  // US cents: base + a uniform whole number in [0, range).
  int GetCashReward(Engine::Random& random = Engine::Random::Shared());
  int GetSigninRewardCoin(Engine::Random& random = Engine::Random::Shared());
  // The activity ids of an amount, in the order sent: cash ($1, $0.10, $0.01), then coins.
  static std::vector<int> LotteryIds(int cashCents, int coins);

  using Failed = std::function<void()>;
  // The common path: one request for the cash part (only while cash can be rewarded) and the
  // coins. callBack(cash credited, coins asked for) on success; an empty request answers (0, 0)
  // at once. On any other answer nothing is credited, the claim is undone, the toast
  // "network_error_title" shows and onFailed runs.
  void ReceiveReward(int cashReward, int coinReward, std::function<void(float cash, int coins)> callBack,
                     Failed onFailed = {}, std::vector<ClaimWrite> claim = {});
  // With the waiting view over the request; closed on either outcome.
  void ReceiveCashReward(int cashReward, std::function<void(float cash)> callBack, Failed onFailed = {},
                         std::vector<ClaimWrite> claim = {});
  // Switch off: credited locally at once. On: through the service (waiting view when isShowWait).
  void ReceiveCoinReward(int rewardCoin, std::function<void(int coins)> callBack, bool isShowWait, Failed onFailed = {},
                         std::vector<ClaimWrite> claim = {});

  // True while a request of a reward is out (or was out when the game stopped).
  bool HasPendingReward();
  // Settles a journal left by a stopped game (see above); done(paid) when settled, at once with
  // false when there is none. It settles no earlier than settleSeconds of wall time after the
  // request was sent, so a request the service was still working on has ended by then; it asks
  // again each second while the service does not answer.
  void RecoverPendingReward(std::function<void(bool paid)> done = {});
  // Longer than the request's time-out and its automatic retries.
  double settleSeconds = 60;

  // Sources of the switch and the cap (InstallHostABValues or the A/B records); defaults off, 9000.
  std::function<bool()> giftCardSwitch;
  std::function<int()> balanceMax;
  // Runs after the service's answer arrived and before anything is credited (tests stop the
  // process here).
  std::function<void()> beforeCredit;

  static constexpr const char* kJournalKey = "_pending_reward";

 private:
  friend class BaseControl<CashRewardControl>;
  CashRewardControl() = default;
  void WriteJournal(const std::vector<int>& ids, int cashCents, int coins, std::vector<ClaimWrite>& claim);
  void UndoClaim();
  void ClearJournal();
};

}  // namespace Brightvale
