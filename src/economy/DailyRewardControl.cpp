/*
 * Decides what each day of a seven-day calendar pays and sends the claim on its way: cash to
 * CashRewardControl, chests to SigninRewardBoxDialog, both with a Claim whose marks record the
 * check-in. GetDailyReward takes days 1 to 7 and asks the two reward-type methods, which also
 * choose the pictures, so both follow the same rule at the moment they ask. OnMidnight clears
 * today's mark and moves the calendar on, but only after a claimed day.
 */
#include "economy/DailyRewardControl.h"

#include "economy/CashRewardControl.h"
#include "economy/DailyRewardDialog.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/RewardDialogs.h"
#include "economy/SigninRewardBoxDialog.h"
#include "engine/Log.h"
#include "framework/UIMgr.h"
#include "host/Statistic.h"

namespace Brightvale {

using Common::GameCore::UIMgr;

// Day 7 pays a fixed sum until a first round is complete, then a drawn amount (cashBag). DayClaim
// raises the round count only on day 7. When cash cannot be rewarded, the day falls back to
// chests.
DailyRewardType DailyRewardControl::LastDayRewardType() {
  if (!CashRewardControl::Instance().CanRewardCash()) return DailyRewardType::chest;
  return PlayerPrefsMgr::Instance().CheckInTime() == 0 ? DailyRewardType::cash : DailyRewardType::cashBag;
}

// Cash on day 3 belongs to the first round only; later rounds give a chest even while cash can be
// rewarded.
DailyRewardType DailyRewardControl::ThirdDayRewardType() {
  if (!CashRewardControl::Instance().CanRewardCash()) return DailyRewardType::chest;
  return PlayerPrefsMgr::Instance().CheckInTime() == 0 ? DailyRewardType::cash : DailyRewardType::chest;
}

Claim DailyRewardControl::DayClaim(int k) {
  auto& prefs = PlayerPrefsMgr::Instance();
  // The marks are final values, not increments, and the total moves only once they are stored.
  // With 11 days claimed, every press until then builds "daily-12" with a total of 12, so the
  // journal can recognise the same reward.
  int total = prefs.AllCheckInTime() + 1;
  Claim claim{"daily-" + std::to_string(total), {{"_all_check_in_time", total}, {"_is_today_check_in", 1}}, {}};
  // k counts from 0, so 6 is day 7, the end of a round.
  if (k == 6) claim.marks.push_back({"_check_in_time", prefs.CheckInTime() + 1});
  return claim;
}

void DailyRewardControl::GetDailyReward(int index, std::function<void(bool)> callBack) {
  Claim claim = DayClaim(index - 1);
  // Captures by reference and moves callBack and claim away, so it can run only once per call;
  // each case below reaches it at most once.
  auto boxes = [&](int count) {
    if (UIMgr* ui = UIMgr::Instance())
      ui->GetView<SigninRewardBoxDialog>().Open(count, std::move(callBack), std::move(claim));
  };
  switch (index) {
    case 7:
      switch (LastDayRewardType()) {
        case DailyRewardType::cash:
          // The dialog's constant is in dollars and PayCash takes cents; GetCashReward already
          // answers cents.
          PayCash(DailyRewardDialog::doubleRewardMoney * 100, std::move(callBack), std::move(claim));
          return;
        case DailyRewardType::cashBag:
          PayCash(CashRewardControl::Instance().GetCashReward(), std::move(callBack), std::move(claim));
          return;
        case DailyRewardType::chest:
          boxes(3);
          return;
      }
      return;
    case 3:
      if (ThirdDayRewardType() == DailyRewardType::cash)
        PayCash(DailyRewardDialog::rewardMoney * 100, std::move(callBack), std::move(claim));
      else
        boxes(1);
      return;
    case 4:
    case 5:
    case 6:
      boxes(2);
      return;
    case 1:
    case 2:
      boxes(1);
      return;
    default:
      Engine::Log::Error("DailyRewardControl.GetDailyReward: no day " + std::to_string(index) + " in the calendar");
      if (callBack) callBack(false);
  }
}

void DailyRewardControl::PayCash(int cents, std::function<void(bool)> callBack, Claim claim) {
  CashRewardControl::Instance().ReceiveCashReward(
      cents,
      [callBack](float cash) {
        // The caller hears of the success before the balance dialog opens. The dialog gets the sum
        // the service credited, not the cents asked for.
        if (callBack) callBack(true);
        BalanceDialog::Open(cash, {}, true);
      },
      [callBack] {
        if (callBack) callBack(false);
      },
      std::move(claim));
}

void DailyRewardControl::ReportClaim() {
  // The total is read at the moment of the call, so it counts a claim only after that claim's
  // marks are stored.
  Statistic::Upload(Statistic::DailyReward(), "", std::to_string(PlayerPrefsMgr::Instance().AllCheckInTime()), "");
}

void DailyRewardControl::OnMidnight() {
  auto& prefs = PlayerPrefsMgr::Instance();
  // A day that was not claimed stays the current one, so missing a day loses no reward. A second
  // call also stops here, because the first has cleared the flag.
  if (!prefs.IsTodayCheckIn()) return;
  prefs.SetIsTodayCheckIn(false);
  int day = prefs.CheckInDay() + 1;
  // Day 7 steps to 8 and wraps to 1.
  if (day >= 8) day = 1;
  prefs.SetCheckInDay(day);
  UIMgr* ui = UIMgr::Existing();
  // The new day is already stored, so without a UI only the dialog work is left out.
  if (!ui) return;
  auto& dialog = ui->GetView<DailyRewardDialog>();
  if (ui->GetState<DailyRewardDialog>() == Common::GameCore::EViewState::Open) dialog.Refresh();
  if (prefs.LoginInTimes() != 1) dialog.AutoOpen();
}

void DailyRewardControl::GreetReturningPlayer() {
  if (PlayerPrefsMgr::Instance().LoginInTimes() == 1) return;
  if (UIMgr* ui = UIMgr::Instance()) ui->GetView<DailyRewardDialog>().AutoOpen();
}

void DailyRewardControl::OpenCalendar() {
  if (UIMgr* ui = UIMgr::Instance()) ui->GetView<DailyRewardDialog>().Open();
}

std::string DailyRewardControl::LastDayRewardBg(bool masked, bool current) {
  // Masked wins over current, here and in OtherDayRewardBg.
  if (masked) return "daily_reward_big_sel";
  if (LastDayRewardType() == DailyRewardType::chest)
    return current ? "daily_reward_big_today" : "daily_reward_big_normal";
  // Both cash types share these backgrounds; only LastDayRewardIcon tells them apart.
  return current ? "daily_reward_big_cash_today" : "daily_reward_big_cash";
}

std::string DailyRewardControl::OtherDayRewardBg(bool masked, bool current) {
  if (masked) return "daily_reward_bg_sel";
  return current ? "daily_reward_bg_today" : "daily_reward_bg_normal";
}

std::string DailyRewardControl::LastDayRewardIcon(bool selected) {
  switch (LastDayRewardType()) {
    case DailyRewardType::cashBag:
      return selected ? "icon_cashbag_sel" : "icon_cashbag";
    case DailyRewardType::cash:
      return selected ? "icon_bigcash_sel" : "icon_bigcash";
    case DailyRewardType::chest:
      break;
  }
  return selected ? "icon_biggift_ing" : "icon_biggift";
}

std::string DailyRewardControl::OtherDayRewardIcon(int day, bool selected) {
  // Day 3 must be tested before the gift range, which includes it. Days 1 to 3 show a single gift
  // and later days a double one, matching the one or two boxes GetDailyReward opens.
  if (day == 3 && ThirdDayRewardType() == DailyRewardType::cash) return selected ? "icon_money_5_ing" : "icon_money_5";
  if (day <= 3) return selected ? "icon_gift_today" : "icon_gift";
  return selected ? "icon_gift_double_ing" : "icon_gift_double";
}

}  // namespace Brightvale
