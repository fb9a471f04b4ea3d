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
// Every day pays through the reward road of CashRewardControl with the day's claim (DayClaim): the
// day is marked claimed in the same store transaction as its credit, never before the answer and
// never twice. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "economy/CashRewardControl.h"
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
  // Pays day `index` (1 ... 7): cash through ReceiveCashReward (then the balance dialog), boxes
  // through SigninRewardBoxDialog, both with DayClaim. callBack(true) once paid and claimed,
  // callBack(false) when the payout failed (nothing claimed: the day is offered again).
  void GetDailyReward(int index, std::function<void(bool)> callBack);
  // The marks of claiming item k (0 ... 6): AllCheckInTime + 1, a completed cycle counted on day
  // 7, today claimed; named by the claim's ordinal, so a second press of the same day joins it.
  Claim DayClaim(int k);
  // After a claim was paid: the analytics event DailyReward with the new total.
  void ReportClaim();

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

 private:
  friend class BaseControl<DailyRewardControl>;
  DailyRewardControl() = default;
  void PayCash(int cents, std::function<void(bool)> callBack, Claim claim);
};

}  // namespace Brightvale
