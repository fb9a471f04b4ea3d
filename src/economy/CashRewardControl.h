// How much a cash reward is worth, and crediting cash and coin rewards. While the gift-card switch
// is on, every cash and coin reward is paid by the user-asset service: the amount is split into
// its lottery activities (units of $1, $0.10, $0.01 and 1000, 100, 10, 1 coins), sent in one
// request, and the wallet is credited with what the service answers. With the switch off coins
// are credited locally and no cash is paid.
//
// The one road of every payout, paid exactly once also when the game is killed at any point:
//   1. the claim is journalled (protected key "_pending_reward": a list of entries, each with its
//      request identity, activity ids, amounts, the marks that say the reward was taken and the
//      boosters that come with it) before any request goes out; nothing is marked yet;
//   2. the draw is sent with the entry's request identity; the service pays one identity once and
//      answers a repeat with its first answer, so every retry and every settling is safe;
//   3. on the draw's answer, the credit (what the service answered), the marks and the boosters
//      are one store transaction that also removes the entry.
// A definite refusal (a service code) removes the entry and marks nothing: the reward is offered
// again. A failure that says nothing about the outcome (a time-out, no connection, an unreadable
// answer, a 401) keeps the entry; it is settled by sending the same identity again: at the next
// start (RecoverPendingReward), before the next claim and when the wallet is next read. Entries
// are paid one at a time, in order; a claim made while others wait joins the queue, and a claim
// whose name is still in the journal (a second press of the same reward) joins that entry
// instead of paying twice. The wallet sync waits while the journal is not empty (WhenSettled),
// so the service's figures never meet a credit that is still on its way. No draw is sent when
// the store cannot be written.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "economy/RewardConfigs.h"
#include "economy/RewardTypes.h"
#include "engine/Random.h"
#include "framework/BaseModel.h"

namespace Brightvale {

// One mark of a claim: a protected-store whole number (flags are 0 / 1).
struct ClaimWrite {
  std::string key;
  int value = 0;
};

// What a payout claims besides its money: a name that stays the same for the same reward across
// presses and runs ("daily-12", "chest-20"; empty: none to join), the marks written with the
// credit, and boosters credited in the same transaction.
struct Claim {
  std::string name;
  std::vector<ClaimWrite> marks;
  std::vector<StarReward> items;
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
  // coins. callBack(cash credited, coins credited), both as the service answered, once the
  // credit and the claim are stored; an empty request stores the claim and answers (0, 0) at
  // once. Any other outcome credits and marks nothing, shows a toast ("network_error_title", or
  // once per run "store_readonly" when the store cannot be written) and runs onFailed.
  void ReceiveReward(int cashReward, int coinReward, std::function<void(float cash, int coins)> callBack,
                     Failed onFailed = {}, Claim claim = {});
  // With the waiting view over the request; closed on either outcome.
  void ReceiveCashReward(int cashReward, std::function<void(float cash)> callBack, Failed onFailed = {},
                         Claim claim = {});
  // Switch off: credited locally at once, with the claim, in one transaction. On: through the
  // service (waiting view when isShowWait).
  void ReceiveCoinReward(int rewardCoin, std::function<void(int coins)> callBack, bool isShowWait, Failed onFailed = {},
                         Claim claim = {});

  // True while the journal holds an entry (being paid, waiting, or left by a stopped run).
  bool HasPendingReward();
  // True while the journal holds an entry of this claim name.
  bool IsClaimPending(const std::string& name);
  // Settles what a stopped run left in the journal, sending each entry's identity again, in
  // order; done(paid) once the journal is empty (paid: at least one entry was credited), or with
  // false at once when there is nothing, or when settling stopped on a failure (the entries stay
  // for the next try).
  void RecoverPendingReward(std::function<void(bool paid)> done = {});
  // Runs fn once nothing is in the journal (at once when it is empty). An entry that nothing is
  // sending (a failure left it, or another client's draw was forgotten) is sent again now, so
  // the wait ends with the service's word; when that fails too, ifStalled runs instead of fn
  // (unset: fn keeps waiting for a later settling).
  void WhenSettled(std::function<void()> fn, std::function<void()> ifStalled = {});
  // Credits made in this run: figures asked for before one of them are older than the wallet.
  int Credits() const { return credits_; }
  // Another draw may go out (the wallet sync calls it when it ends).
  void Resume();
  // Forgets what is in flight in this process (another service client never answers the old
  // one's draws); the journal stays and is settled by the next claim or start.
  void ForgetInFlight();

  // Sources of the switch and the cap (InstallHostABValues or the A/B records); defaults off, 9000.
  std::function<bool()> giftCardSwitch;
  std::function<int()> balanceMax;
  // Runs after the service's answer arrived and before anything is credited (tests stop the
  // process here).
  std::function<void()> beforeCredit;

  static constexpr const char* kJournalKey = "_pending_reward";

  struct Entry;

 private:
  friend class BaseControl<CashRewardControl>;
  CashRewardControl() = default;
  struct Waiter {
    std::string rid;
    std::function<void(float, int)> paid;
    Failed failed;
  };
  std::vector<Entry> ReadJournal();
  void WriteJournal(const std::vector<Entry>& entries);
  void Process();
  void OnAnswer(const std::string& rid, int code, const std::optional<float>& cash, const std::optional<int>& coins);
  void FailWaiters(const std::string& rid);
  void Drained();
  void SettleLegacy(std::function<void(bool)> done);
  bool StoreWritable();
  int credits_ = 0;
  bool sending_ = false;
  bool stalled_ = false;
  bool paidSinceRecover_ = false;
  // A stopped run's entries are being settled: the log says when the last of them is.
  bool recovering_ = false;
  bool readOnlyTold_ = false;
  std::vector<Waiter> waiters_;
  struct SettledWaiter {
    std::function<void()> fn;
    std::function<void()> ifStalled;
  };
  std::vector<SettledWaiter> whenSettled_;
  std::vector<std::function<void(bool)>> recoverDone_;
};

}  // namespace Brightvale
