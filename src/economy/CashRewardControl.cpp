/*
 * Pays cash and coin rewards through the lottery service so that a stop or a lost answer neither
 * loses a reward nor pays it twice. ReceiveReward writes a journal entry with its own request
 * identity, and Process sends the oldest entry, one at a time. OnAnswer then credits what the
 * service says it paid and removes the entry in one commit, drops the entry on a refusal, or keeps
 * it when the outcome is unknown. The journal lives in the profile, while the callbacks waiting on
 * it live only in memory. After a restart RecoverPendingReward sends what is left under the same
 * identities.
 */
#include "economy/CashRewardControl.h"

#include <random>

#include <nlohmann/json.hpp>

#include "economy/BoxRewards.h"
#include "economy/CommonPrefsMgr.h"
#include "economy/LevelModel.h"
#include "economy/LuckyDogControl.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/UserModel.h"
#include "engine/Log.h"
#include "engine/Store.h"
#include "engine/Time.h"
#include "framework/Toast.h"
#include "framework/UIMgr.h"
#include "framework/WaitingView.h"
#include "network/LotteryRecords.h"
#include "network/LotteryV1HttpClient.h"

namespace Brightvale {

namespace {

Common::CommonPrefsMgr& P() { return Common::CommonPrefsMgr::Instance(); }

// Without a UI manager this does nothing, so claims also run where no view exists. Closing is
// asked only of a view that is showing or whose state is Open.
void ShowWaiting(bool show) {
  auto* ui = Common::GameCore::UIMgr::Instance();
  if (!ui) return;
  auto& view = ui->GetView<WaitingView>();
  if (show)
    view.Open();
  else if (view.IsShowing || ui->GetState<WaitingView>() == Common::GameCore::EViewState::Open)
    view.Close();
}

// A request identity nobody else draws: 128 random bits from the system, not the game's seeded
// generator (a seed replayed would give a new claim the identity of an old, paid one).
std::string NewRequestId() {
  std::random_device device;
  static const char* kHex = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    // Each word gives eight digits, lowest four bits first: 0x1F becomes "f1000000". Four words
    // make 32 characters.
    uint32_t word = device();
    for (int k = 0; k < 8; ++k, word >>= 4) id += kHex[word & 15];
  }
  return id;
}

// The count must not be negative, since the cast would turn it into a huge size; LotteryIds calls
// this only for amounts above zero.
void Repeat(std::vector<int>& ids, int count, int id) { ids.insert(ids.end(), static_cast<size_t>(count), id); }

struct Sums {
  float cash = 0;
  int coins = 0;
};

// Adds up the awards the service reports, which is what gets credited, not the amounts asked for.
// An award that does not parse is skipped and the others still count.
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

// An unset switch counts as off.
bool CashRewardControl::CanUseGiftCard() { return giftCardSwitch && giftCardSwitch(); }

bool CashRewardControl::CanRewardCash() {
  if (!CanUseGiftCard()) return false;
  int cap = balanceMax ? balanceMax() : 9000;
  auto& user = UserModel::Instance();
  // The cap is in hundredths: 9000 at a rate of 1 is a balance of 90. Only the balance before the
  // reward is compared, so at 89.5 a reward is still allowed and may carry it past 90, and at
  // exactly 90 no more cash is given.
  return user.CashValue() < static_cast<float>(cap) / 100.0f * user.CurrencyRate;
}

CashRewardData CashRewardControl::GetCashRewardCfg() {
  // The step is the number of cash payments so far, which OnAnswer raises; from kMaxStep on, the
  // last step repeats.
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
  // A record without a range pays its base and draws nothing from the generator, which leaves the
  // random sequence where it was.
  return cfg.CashBase() + (range > 0 ? random.Range(0, range) : 0);
}

int CashRewardControl::GetSigninRewardCoin(Engine::Random& random) {
  // The pick is an index into the weights used on the rewards, so the two tables must stay in the
  // same order and of the same length.
  return coin_rewards[static_cast<size_t>(WeightedPick(signin_coin_weights, random))];
}

// Splits an amount into draw ids, one id per unit. 234 cents become two ID_CASH_ONE, three
// ID_CASH_ONE_POINT and four ID_CASH_TWO_POINT; 1052 coins become one thousand, no hundred, five
// tens and two ones. An amount of zero or less adds no id, and an empty list tells ReceiveReward
// there is nothing to draw.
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

// One reward from claim to settlement. The rid must stay the same on every send, since it ties a
// repeated request to the first. The marks and items are held back here until the credit; cash and
// coins are the amounts asked for, while the credit uses the answer's sums.
struct CashRewardControl::Entry {
  std::string rid;
  std::string name;
  std::vector<int> ids;
  int cash = 0;
  int coins = 0;
  std::vector<ClaimWrite> marks;
  std::vector<StarReward> items;
  int64_t at = 0;
};

namespace {

using Json = nlohmann::json;

// Must stay in step with EntryOf, which reads this after a restart. Marks are stored as [key,
// value] and items as [type number, amount], so renumbering BoxType would change the meaning of
// items already stored.
Json ToJson(const CashRewardControl::Entry& e) {
  Json marks = Json::array(), items = Json::array();
  for (auto& m : e.marks) marks.push_back({m.key, m.value});
  for (auto& i : e.items) items.push_back({static_cast<int>(i.type), i.amount});
  return Json{{"rid", e.rid},     {"name", e.name}, {"ids", e.ids},   {"cash", e.cash},
              {"coins", e.coins}, {"marks", marks}, {"items", items}, {"at", e.at}};
}

// The stored journal is outside input: every member is checked, nothing throws. An entry that
// does not read whole is left out (logged); it cannot be settled without its identity.
std::optional<CashRewardControl::Entry> EntryOf(const Json& j) {
  // The contains test has to come first: reading a missing key of a const JSON object with [] is
  // undefined.
  auto text = [&](const char* k) { return j.contains(k) && j[k].is_string(); };
  auto whole = [&](const char* k) { return j.contains(k) && j[k].is_number_integer(); };
  if (!j.is_object() || !text("rid") || !text("name") || !whole("cash") || !whole("coins") || !j.contains("ids") ||
      !j["ids"].is_array())
    return std::nullopt;
  CashRewardControl::Entry e;
  e.rid = j["rid"].get<std::string>();
  e.name = j["name"].get<std::string>();
  e.cash = static_cast<int>(j["cash"].get<int64_t>());
  e.coins = static_cast<int>(j["coins"].get<int64_t>());
  // Optional, so an entry without a time is still settled, with 0 here.
  if (whole("at")) e.at = j["at"].get<int64_t>();
  for (auto& id : j["ids"]) {
    // One bad id rejects the entry, because a shorter list would be another draw under the same
    // identity. A bad mark or item below is only skipped.
    if (!id.is_number_integer()) return std::nullopt;
    e.ids.push_back(static_cast<int>(id.get<int64_t>()));
  }
  if (j.contains("marks") && j["marks"].is_array())
    for (auto& m : j["marks"])
      if (m.is_array() && m.size() == 2 && m[0].is_string() && m[1].is_number_integer())
        e.marks.push_back({m[0].get<std::string>(), static_cast<int>(m[1].get<int64_t>())});
  if (j.contains("items") && j["items"].is_array())
    for (auto& i : j["items"])
      if (i.is_array() && i.size() == 2 && i[0].is_number_integer() && i[1].is_number_integer()) {
        int64_t type = i[0].get<int64_t>();
        // The number is checked before it becomes an enum value; Cash is taken as the highest
        // BoxType.
        if (type >= 0 && type <= static_cast<int>(BoxType::Cash))
          e.items.push_back({static_cast<BoxType>(type), static_cast<int>(i[1].get<int64_t>())});
      }
  if (e.rid.empty() || e.ids.empty()) return std::nullopt;
  return e;
}

// Call it inside a transaction and once per claim: a mark is set to a fixed value, but an item
// adds to a stock, so a second call would add it again.
void ApplyClaim(const std::vector<ClaimWrite>& marks, const std::vector<StarReward>& items) {
  for (auto& m : marks) P().SetInt(m.key, m.value);
  for (auto& i : items) CreditBoxReward(i);
}

}  // namespace

// Returns the entries oldest first, the order Process sends them in. Text that does not parse
// gives an empty list, since parsing is told not to throw.
std::vector<CashRewardControl::Entry> CashRewardControl::ReadJournal() {
  std::string text = P().GetString(kJournalKey);
  std::vector<Entry> entries;
  if (text.empty()) return entries;
  Json j = Json::parse(text, nullptr, false);
  if (!j.is_array()) return entries;  // the earlier single-entry form is settled by SettleLegacy
  for (auto& item : j) {
    if (auto e = EntryOf(item))
      entries.push_back(std::move(*e));
    else
      Engine::Log::Error("the reward journal holds an entry that does not read (" + item.dump().substr(0, 120) +
                         "); it is left out");
  }
  return entries;
}

void CashRewardControl::WriteJournal(const std::vector<Entry>& entries) {
  if (entries.empty()) {
    // The key is removed rather than set to "[]", because HasPendingReward takes any text as a
    // pending reward.
    P().DeleteKey(kJournalKey);
    return;
  }
  Json j = Json::array();
  for (auto& e : entries) j.push_back(ToJson(e));
  P().SetString(kJournalKey, j.dump());
}

// Tests the text only, so it is also true for the older single-entry form, which ReadJournal
// returns as empty.
bool CashRewardControl::HasPendingReward() { return !P().GetString(kJournalKey).empty(); }

bool CashRewardControl::IsClaimPending(const std::string& name) {
  // Unnamed claims cannot be told apart, so none is ever reported as pending.
  if (name.empty()) return false;
  for (auto& e : ReadJournal())
    if (e.name == name) return true;
  return false;
}

bool CashRewardControl::StoreWritable() {
  if (P().Store().CanWrite()) return true;
  Engine::Log::Error("the profile cannot be written: no reward is asked for, since it could not be recorded");
  if (!readOnlyTold_) {
    // The log line repeats on every refusal, the toast does not.
    readOnlyTold_ = true;
    Toast::Open("store_readonly");
  }
  return false;
}

// Three ways through: with nothing to draw, the claim is applied at once and reported as paid with
// zeros; with a store that cannot be written, it fails before anything is sent; otherwise it is
// journaled and queued. The callbacks may run before this returns.
void CashRewardControl::ReceiveReward(int cashReward, int coinReward, std::function<void(float, int)> callBack,
                                      Failed onFailed, Claim claim) {
  // Cash that may not be paid now becomes 0 rather than a failure, so the coins, marks and items
  // of the same claim still go through.
  int cash = cashReward > 0 && CanRewardCash() ? cashReward : 0;
  int coins = std::max(coinReward, 0);
  std::vector<int> ids = LotteryIds(cash, coins);
  if (ids.empty()) {
    {
      // The block ends the transaction before the callback runs, so the callback sees the claim
      // already applied.
      Engine::Store::Transaction tx(P().Store());
      ApplyClaim(claim.marks, claim.items);
    }
    if (callBack) callBack(0, 0);
    return;
  }
  if (!StoreWritable()) {
    if (onFailed) onFailed();
    return;
  }
  std::vector<Entry> journal = ReadJournal();
  // A second press on a named claim joins the entry already in the journal. Its own amounts, marks
  // and items are not used, so two presses lead to one payment.
  std::string rid;
  for (auto& e : journal)
    if (!claim.name.empty() && e.name == claim.name) rid = e.rid;  // the same reward, still being paid
  if (rid.empty()) {
    Entry e;
    // The claim's name leads the identity, so the service's ledger says what each draw paid for.
    e.rid = rid = (claim.name.empty() ? std::string() : claim.name + "_") + NewRequestId();
    e.name = claim.name;
    e.ids = ids;
    e.cash = cash;
    e.coins = coins;
    e.marks = std::move(claim.marks);
    e.items = std::move(claim.items);
    e.at = Engine::DeviceClock::UtcMs();
    journal.push_back(std::move(e));
    // Must be stored before Process sends it: if the game stops while the draw is out, the
    // identity is still there to ask again with.
    WriteJournal(journal);
  } else {
    Engine::Log::Info("reward \"" + claim.name + "\" is already being paid; this press waits for it");
  }
  // Added before Process, so the answer finds its waiter however soon it comes.
  waiters_.push_back({rid, std::move(callBack), std::move(onFailed)});
  // A claim is also the moment to settle what an earlier failure left.
  stalled_ = false;
  Process();
}

void CashRewardControl::Process() {
  // Only one request is out at a time. After an unclear answer stalled_ holds the queue until a
  // new claim, WhenSettled, RecoverPendingReward or ForgetInFlight clears it.
  if (sending_ || stalled_) return;
  if (LuckyDogControl::Instance().IsSyncing()) return;  // Resume() follows the sync
  std::vector<Entry> journal = ReadJournal();
  if (journal.empty()) {
    Drained();
    return;
  }
  Entry head = journal.front();
  sending_ = true;
  std::string rid = head.rid;
  LuckyDogControl::Instance().StartLotteryByIds(
      head.ids, rid, [this, rid](int code, std::optional<Network::Lottery::ActivityResult> result) {
        // Cleared first, because OnAnswer goes on to call Process, which would otherwise return at
        // once.
        sending_ = false;
        if (code == Network::Lottery::LotteryCode::DrawResult && result && !result->awards.empty()) {
          Sums sums = SumAwards(*result);
          OnAnswer(rid, code, sums.cash, sums.coins);
        } else {
          OnAnswer(rid, code, std::nullopt, std::nullopt);
        }
      });
}

// Settles one entry. Sums mean it was paid, and it is credited; a definite service code ends it
// uncredited; anything else leaves it in place and stalls the queue.
void CashRewardControl::OnAnswer(const std::string& rid, int code, const std::optional<float>& cash,
                                 const std::optional<int>& coins) {
  // Read again rather than kept from the send, since claims made meanwhile have added entries; the
  // entry is found by its identity for the same reason.
  std::vector<Entry> journal = ReadJournal();
  auto it = std::find_if(journal.begin(), journal.end(), [&](const Entry& e) { return e.rid == rid; });
  if (it == journal.end()) {
    Process();  // settled already (or left out as unreadable): nothing to credit twice
    return;
  }
  if (cash && coins) {
    if (beforeCredit) beforeCredit();
    // Copied because the erase below destroys the entry, while its marks and items are still to be
    // applied.
    Entry entry = *it;
    journal.erase(it);
    {
      // The credit, the marks, the boosters and the end of the entry: one commit, all or nothing.
      Engine::Store::Transaction tx(P().Store());
      auto& user = UserModel::Instance();
      auto& prefs = PlayerPrefsMgr::Instance();
      if (*cash > 0) {
        // Goes up by one per paid entry, however many cash awards it held, and so moves
        // GetCashRewardCfg to the next step.
        prefs.SetCashRewardCount(prefs.CashRewardCount() + 1);
        user.SetCashValue(user.CashValue() + *cash);
      }
      if (*coins != 0) user.SetCoinCount(user.CoinCount() + *coins);
      ApplyClaim(entry.marks, entry.items);
      WriteJournal(journal);
    }
    ++credits_;
    paidSinceRecover_ = true;
    // The waiters are taken out of the list before any is called: a callback may claim again, and
    // adding to waiters_ during the walk would invalidate the iterator.
    std::vector<Waiter> done;
    for (auto w = waiters_.begin(); w != waiters_.end();)
      if (w->rid == rid) {
        done.push_back(std::move(*w));
        w = waiters_.erase(w);
      } else {
        ++w;
      }
    for (auto& w : done)
      if (w.paid) w.paid(*cash, *coins);
    Process();
    return;
  }
  // A service code is the service's word: nothing was paid for this identity. Anything else (no
  // answer, an answer that does not read, a registration that did not happen) says nothing, so
  // the entry stays to be settled by sending its identity again.
  bool definite =
      code >= Network::Lottery::LotteryCode::Success && code != Network::Lottery::LotteryCode::NotRegistered;
  Engine::Log::Warning("reward \"" + it->name + "\" answered " + std::to_string(code) +
                       (definite ? "; nothing is credited and it may be claimed again"
                                 : "; it stays in the journal and is settled with the service later"));
  if (definite) {
    // The marks and items go with the entry, never applied, and the stored name is gone before the
    // callbacks run, so a new claim of that name gets a new identity.
    journal.erase(it);
    WriteJournal(journal);
  } else {
    stalled_ = true;
  }
  Toast::Open("network_error_title");
  FailWaiters(rid);
  // Tested after the callbacks on purpose: one that claims again clears stalled_, and the queue
  // then simply goes on.
  if (stalled_) {
    // The rest waits for the next claim or start; their presses end now, nothing consumed.
    for (auto& e : journal) FailWaiters(e.rid);
    // Moved out and cleared before the calls, so that a callback asking for recovery again joins a
    // fresh list.
    auto done = std::move(recoverDone_);
    recoverDone_.clear();
    for (auto& d : done) d(false);
    std::vector<std::function<void()>> told;
    // Only those who gave an ifStalled are told and removed; the others keep waiting until the
    // journal is empty.
    std::erase_if(whenSettled_, [&told](SettledWaiter& w) {
      if (!w.ifStalled) return false;
      told.push_back(std::move(w.ifStalled));
      return true;
    });
    for (auto& fn : told) fn();
    return;
  }
  Process();
}

// Ends the presses waiting on this identity without touching its journal entry. They are collected
// first, as in OnAnswer, because a callback may add new ones.
void CashRewardControl::FailWaiters(const std::string& rid) {
  std::vector<Waiter> failed;
  for (auto w = waiters_.begin(); w != waiters_.end();)
    if (w->rid == rid) {
      failed.push_back(std::move(*w));
      w = waiters_.erase(w);
    } else {
      ++w;
    }
  for (auto& w : failed)
    if (w.failed) w.failed();
}

// Runs when Process finds no entry left. Recovery callbacks learn whether anything was credited
// since recovery began, which includes claims made in the meantime.
void CashRewardControl::Drained() {
  // Who watches a run from outside (its operator, a scripted run) learns here that nothing a
  // stopped run left is still owed.
  if (recovering_) Engine::Log::Info("the rewards a stopped run left are settled");
  recovering_ = false;
  auto done = std::move(recoverDone_);
  recoverDone_.clear();
  for (auto& d : done) d(paidSinceRecover_);
  auto settled = std::move(whenSettled_);
  whenSettled_.clear();
  for (auto& w : settled) w.fn();
}

// Runs fn at once when nothing is pending, otherwise once the journal has drained. If the queue
// stalls first, ifStalled runs in its place; without one, fn stays queued.
void CashRewardControl::WhenSettled(std::function<void()> fn, std::function<void()> ifStalled) {
  if (!fn) return;
  if (!HasPendingReward()) return fn();
  whenSettled_.push_back({std::move(fn), std::move(ifStalled)});
  // Waiting on an entry nobody sends would be waiting for the rest of the run.
  stalled_ = false;
  Process();
}

// Leaves stalled_ as it is, so a queue held by an unclear answer stays held.
void CashRewardControl::Resume() { Process(); }

// Drops the state in memory without calling any callback. The journal is not touched, so its
// entries can still be sent, and an answer that arrives late is still matched by its identity.
void CashRewardControl::ForgetInFlight() {
  sending_ = false;
  stalled_ = false;
  waiters_.clear();
  whenSettled_.clear();
  recoverDone_.clear();
}

void CashRewardControl::ReceiveCashReward(int cashReward, std::function<void(float)> callBack, Failed onFailed,
                                          Claim claim) {
  // Opened before the call, since ReceiveReward may call back before it returns and the view would
  // then be left open.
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
                                          Failed onFailed, Claim claim) {
  // With gift cards off the coins are credited locally together with the claim, with no service
  // and no journal, and the callback gets the full amount asked for.
  if (!CanUseGiftCard()) {
    {
      Engine::Store::Transaction tx(P().Store());
      UserModel::Instance().CreditLocalCoins(rewardCoin);
      ApplyClaim(claim.marks, claim.items);
    }
    if (callBack) callBack(rewardCoin);
    return;
  }
  // The callbacks carry the same flag, so they close the view only when this call opened it.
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

// Sorts out what the stored text is: nothing, the older single object, text that does not read, or
// a list of entries. Only the last two steps of that order reach the queue; done(false) means
// nothing was paid.
void CashRewardControl::RecoverPendingReward(std::function<void(bool)> done) {
  std::string text = P().GetString(kJournalKey);
  if (text.empty()) {
    if (done) done(false);
    return;
  }
  Json j = Json::parse(text, nullptr, false);
  if (j.is_object()) return SettleLegacy(std::move(done));
  if (!j.is_array()) {
    Engine::Log::Error("the reward journal does not read; it is set aside (nothing can be settled from it)");
    P().DeleteKey(kJournalKey);
    if (done) done(false);
    return;
  }
  // A list with no readable entry is deleted, or HasPendingReward would stay true with nothing to
  // send.
  if (ReadJournal().empty()) {
    P().DeleteKey(kJournalKey);
    if (done) done(false);
    return;
  }
  Engine::Log::Info("settling the rewards a stopped run left with the service");
  paidSinceRecover_ = false;
  recovering_ = true;
  if (done) recoverDone_.push_back(std::move(done));
  stalled_ = false;
  Process();
}

// A journal of an earlier build: one entry whose claim was written before its draw, with no
// request identity. Its draw is settled by the service's figures: when they grew, it was paid (the
// claim stays, the wallet takes the figures); otherwise the claim is undone.
void CashRewardControl::SettleLegacy(std::function<void(bool)> done) {
  LuckyDogControl::Instance().Client().GetUserInfo(
      [this, done](std::optional<Network::Lottery::UserInfoV1Response> info) {
        std::optional<float> cash = info ? LuckyDogControl::ParseCash(info->cash) : std::nullopt;
        if (!cash) {
          // Without readable figures nothing can be decided, so it asks again after a pause; the
          // journal stays and done is not called until then.
          WaitForSeconds(LuckyDogControl::kUserInfoRetrySeconds, [this, done] { SettleLegacy(done); });
          return;
        }
        Json j = Json::parse(P().GetString(kJournalKey), nullptr, false);
        auto number = [&](const char* k) { return j.is_object() && j.contains(k) && j[k].is_number(); };
        int prePoint = number("point") ? static_cast<int>(j["point"].get<double>()) : 0;
        double preCash = number("cashValue") ? j["cashValue"].get<double>() : 0.0;
        bool askedCoins = number("coins") && j["coins"].get<double>() > 0;
        bool askedCash = number("cash") && j["cash"].get<double>() > 0;
        // With 100 points noted before and 150 now, a coin claim was paid. Cash must have grown by
        // more than half a cent, so that 12.3 stored as a double and read as a float does not
        // count as growth.
        bool paid = (askedCoins && info->point > prePoint) || (askedCash && *cash > preCash + 0.005);
        Engine::Store::Transaction tx(P().Store());
        if (!paid && j.is_object() && j.contains("claim") && j["claim"].is_array())
          for (auto& w : j["claim"]) {
            if (!w.is_array() || w.size() != 3 || !w[0].is_string() || !w[1].is_number_integer()) continue;
            int64_t old = w[1].get<int64_t>();
            // The lowest int stands for a key that did not exist, so undoing the claim deletes it
            // instead of storing that number.
            if (old == INT32_MIN)
              P().DeleteKey(w[0].get<std::string>());
            else
              P().SetInt(w[0].get<std::string>(), static_cast<int>(old));
          }
        P().DeleteKey(kJournalKey);
        auto& user = UserModel::Instance();
        // The service's totals replace the wallet's figures instead of being added, so a reward
        // already counted in them is not credited twice.
        user.SetServiceCoins(info->point);
        user.SetCashValue(*cash);
        Engine::Log::Info(paid ? "a reward paid before the game stopped is kept"
                               : "a reward not paid before the game stopped is offered again");
        if (done) done(paid);
      });
}

}  // namespace Brightvale
