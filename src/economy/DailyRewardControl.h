// The seven-day check-in calendar: what each day pays, the claim record, the midnight advance
// and the pictures of each day's card.
//
// Days 1 and 2 pay one sign-in box, days 4 to 6 two; day 3 pays 5 dollars and day 7 10 dollars in
// the first cycle while cash can be rewarded, and later day 3 one box and day 7 a configured cash
// step (cashBag); without cash day 3 is one box and day 7 three boxes. The day counter advances at
// midnight (OnMidnight), never at the claim, so a missed day pauses the calendar.
//
// The level map reaches the calendar through two calls:
//   GreetReturningPlayer()  when the map's top bar is shown: offers the calendar by itself to a
//                           returning player who has not claimed today (once per run);
//   OpenCalendar()          the top bar's daily button.
//
// Cash payouts go through the cash rules (CashRewardControl) and end in the balance dialog, by
// way of the three seams below (tests replace them). Main thread only.
#pragma once

#include <functional>
#include <string>

#include "framework/BaseModel.h"

namespace Brightvale {

enum class DailyRewardType : int { cash = 0, cashBag = 1, chest = 2 };

class DailyRewardControl : public BaseControl<DailyRewardControl> {
 public:
  // Day 7's kind: cash in the first cycle (CheckInTime 0) and cashBag later while the gift-card
  // switch is on and cash can be rewarded; chest otherwise.
  DailyRewardType LastDayRewardType();
  // Day 3's kind: cash in the first cycle while cash can be rewarded; chest otherwise.
  DailyRewardType ThirdDayRewardType();
  // Pays day `index` (1 ... 7): cash through receiveCash (then the balance dialog), boxes through
  // SigninRewardBoxDialog. callBack(true) once the payout succeeded; never on a failed one.
  void GetDailyReward(int index, std::function<void(bool)> callBack);
  // The record of a successful claim of the item k (0 ... 6): AllCheckInTime + 1 (reported), a
  // completed cycle counted on day 7, today marked as claimed.
  void RecordClaim(int k);

  // The midnight task's part: a claimed day moves the calendar on (7 wraps to 1) and the calendar
  // is offered again to a returning player; an unclaimed day changes nothing.
  void OnMidnight();

  // See the header comment. GreetReturningPlayer is a no-op on the first entry (LoginInTimes 1).
  void GreetReturningPlayer();
  void OpenCalendar();

  // Sprite names in the atlas "UI/Atlas/Reward". masked = claimed (or an earlier day); current =
  // today's item; selected = current and not masked.
  static constexpr const char* kAtlas = "UI/Atlas/Reward";
  std::string LastDayRewardBg(bool masked, bool current);
  static std::string OtherDayRewardBg(bool masked, bool current);
  std::string LastDayRewardIcon(bool selected);
  // day 1 ... 6.
  std::string OtherDayRewardIcon(int day, bool selected);

  // Seams of the cash rules: the cash bag's amount (CashRewardControl.GetCashReward), the payout
  // (ReceiveCashReward) and the balance dialog. An emptied receiveCash answers as a failed
  // request (a logged warning and the toast "network_error_title", no claim recorded).
  std::function<int()> cashBagCents = DefaultCashBag;
  std::function<void(int cents, std::function<void(float cash)> callBack)> receiveCash = DefaultReceiveCash;
  std::function<void(float cash, bool isShowRedeem)> showBalance = DefaultShowBalance;
  static int DefaultCashBag();
  static void DefaultReceiveCash(int cents, std::function<void(float cash)> callBack);
  static void DefaultShowBalance(float cash, bool isShowRedeem);

 private:
  friend class BaseControl<DailyRewardControl>;
  DailyRewardControl() = default;
  void PayCash(int cents, std::function<void(bool)> callBack);
};

}  // namespace Brightvale
