/*
 * Shows the seven-day calendar from the stored day and the claimed-today mark, and hands a press
 * on today's card to the payout. Refresh works out the whole display anew from the store, so it
 * can run again after any change: OnShow calls it on opening and OnItemClick after a paid claim.
 * The claim marks belong to DailyRewardControl; the dialog itself holds just the pending-claim
 * flag, the opened-by-itself flag and the countdown clock. Init has to make that clock first, as
 * StartCountdown does nothing without it.
 */
#include "economy/DailyRewardDialog.h"

#include <cmath>
#include <cstdio>

#include "economy/DailyRewardControl.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/UserModel.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "framework/ConfigMgr.h"
#include "framework/TextFormat.h"
#include "framework/TimeMgr.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"
#include "host/Statistic.h"

namespace Brightvale {

using Common::GameCore::ConfigMgr;
using Common::GameCore::EViewState;
using Common::GameCore::TimeMgr;
using Common::GameCore::UIMgr;

namespace {

constexpr int kDays = 7;

void SetSprite(Engine::Node* item, const char* child, const std::string& name) {
  if (auto* image = Common::GameCore::BaseView::Find<Engine::Image>(item, child))
    image->SetSprite(std::string(DailyRewardControl::kAtlas) + "/" + name);
}

// The stored day, kept inside the calendar: a damaged value reads as day 1.
int StoredCheckInDay() {
  int day = PlayerPrefsMgr::Instance().CheckInDay();
  if (day >= 1 && day <= kDays) return day;
  Engine::Log::Warning("DailyRewardDialog: stored CheckInDay " + std::to_string(day) +
                       " is outside 1..7; day 1 is shown");
  return 1;
}

}  // namespace

// Rounds to cents before choosing the decimals, so the choice sees the figure that will be
// printed: 4.999 becomes 5 and prints "5" rather than "5.00", 2.5 prints "2.5" and 7.25 prints
// "7.25".
std::string CurrencyAmount(const std::string& symbol, double amount) {
  char buf[32];
  double rounded = std::round(amount * 100) / 100;
  if (rounded == std::floor(rounded))
    std::snprintf(buf, sizeof buf, "%.0f", rounded);
  else if (rounded * 10 == std::floor(rounded * 10))
    std::snprintf(buf, sizeof buf, "%.1f", rounded);
  else
    std::snprintf(buf, sizeof buf, "%.2f", rounded);
  return symbol + buf;
}

void DailyRewardDialog::Init() {
  countdown_ = std::make_unique<Common::GameCore::Clocker>(root());
  if (auto* close = Find<UIButton>("Panel/btn_close")) close->OnClick([this](UIButton&) { Close(); });
  for (int day = 1; day <= kDays; ++day) {
    // Paths count days from 1 while the card's Key counts from 0, so OnItemClick receives 0 for
    // day 1.
    if (auto* button = Find<UIButton>(ItemPath(day))) button->OnClick([this](UIButton& b) { OnItemClick(b.Key); });
  }
}

void DailyRewardDialog::OnLanguage() {
  auto& cfg = ConfigMgr::Instance();
  if (auto* t = Find<Engine::Text>("Panel/Header/Title")) t->text = cfg.GetMessage("daily_reward_title");
  for (int day = 1; day <= kDays; ++day)
    if (auto* t = Find<Engine::Text>(ItemPath(day) + "/title"))
      t->text = cfg.GetMessageFormat("daily_reward_day", {day});
}

void DailyRewardDialog::OnShow() {
  claiming_ = false;
  Refresh();
  Statistic::Upload(Statistic::SubUiShow(), "", std::string(Name(SubUiTabType::SignInDialog)));
}

void DailyRewardDialog::OnClose() {
  // A closed calendar needs no ticking; the next OnShow starts the clock again with the time left
  // worked out afresh.
  if (countdown_) countdown_->StopClocker();
}

void DailyRewardDialog::OnDestroy() { countdown_.reset(); }

// The flag is set only when the calendar really opens, so a refusal because the map is not showing
// leaves the offer for a later call. Closing does not clear it.
bool DailyRewardDialog::AutoOpen() {
  if (isOpen || PlayerPrefsMgr::Instance().IsTodayCheckIn()) return false;
  UIMgr* ui = UIMgr::Existing();
  if (!ui || ui->GetState("GameView") != EViewState::Open) return false;
  isOpen = true;
  Open();
  return true;
}

void DailyRewardDialog::Refresh() {
  if (!root()) return;
  auto& control = DailyRewardControl::Instance();
  bool today = PlayerPrefsMgr::Instance().IsTodayCheckIn();
  int current = StoredCheckInDay() - 1;
  auto& user = UserModel::Instance();
  for (int k = 0; k < kDays; ++k) {
    Engine::Node* item = Find(ItemPath(k + 1));
    if (!item) continue;
    bool isCurrent = k == current;
    // Earlier days count as done whether or not today is claimed. With day 3 stored, current is 2:
    // cards 0 and 1 are masked, card 2 only once today is claimed, and cards 3 to 6 stay plain.
    bool masked = (isCurrent && today) || k < current;
    bool selected = isCurrent && !masked;
    if (Engine::Node* done = Find(item, "done")) done->SetActive(masked);
    // Only today's card, while unclaimed, takes a claim; the others keep their look but are not
    // enabled, so nothing (a player's finger or the autopilot) presses them to no effect.
    if (auto* button = item->GetComponent<UIButton>()) {
      if (selected)
        button->SetEnabled();
      else
        button->SetDisabled("", false, false);
    }
    bool last = k == kDays - 1;
    SetSprite(item, "bg",
              last ? control.LastDayRewardBg(masked, isCurrent) : control.OtherDayRewardBg(masked, isCurrent));
    SetSprite(item, "icon", last ? control.LastDayRewardIcon(selected) : control.OtherDayRewardIcon(k + 1, selected));
    // Only the cash days tell their amount: 10 dollars on day 7, 5 on day 3, in the local currency.
    std::string amount;
    if (last && control.LastDayRewardType() == DailyRewardType::cash)
      amount = CurrencyAmount(user.Currency, user.CurrencyRate * doubleRewardMoney);
    else if (k == 2 && control.ThirdDayRewardType() == DailyRewardType::cash)
      amount = CurrencyAmount(user.Currency, user.CurrencyRate * rewardMoney);
    if (auto* num = Find<Engine::Text>(item, "num")) {
      num->text = amount;
      // Box days leave the amount empty, which hides the label.
      num->GetNode()->SetActive(!amount.empty());
    }
  }
  StartCountdown();
}

void DailyRewardDialog::StartCountdown() {
  Engine::Node* node = Find("Panel/Countdown");
  if (!countdown_ || !node) return;
  // Stopped before the claimed check, so a repeated Refresh replaces the running clock and an
  // unclaimed day leaves none behind.
  countdown_->StopClocker();
  bool today = PlayerPrefsMgr::Instance().IsTodayCheckIn();
  node->SetActive(today);
  if (!today) return;
  auto now = TimeMgr::Instance().NowTime();
  // Whole seconds to the coming midnight, the milliseconds dropped: at 22:30:00 this gives 5400.
  int64_t left = (now.Date().AddDays(1).ms - now.ms) / 1000;
  auto* label = Find<Engine::Text>("Panel/Countdown/lb_countdown");
  Engine::Weak<Engine::Node> weak(node);
  countdown_->StartClocker(
      [weak, label](int seconds) {
        // The label is a raw pointer to a node below this one, so it is touched only after the
        // countdown node is found alive.
        Engine::Node* n = weak.Get();
        if (!n) return;
        if (seconds <= 0) {
          n->SetActive(false);
          return;
        }
        // 5400 seconds splits into 1, 30 and 0, shown as 01:30:00.
        std::string clock = Common::FormatText("<color=#70f3eb>{0:D2}:{1:D2}:{2:D2}</color>",
                                               {seconds / 3600, seconds / 60 % 60, seconds % 60});
        if (label) label->text = ConfigMgr::Instance().GetMessageFormat("daily_reward_next", {clock});
      },
      static_cast<int>(left), true, 0);
}

void DailyRewardDialog::OnItemClick(int k) {
  auto& prefs = PlayerPrefsMgr::Instance();
  // Checked again at the press, because the store may have changed since the cards were drawn. k
  // counts from 0 and the stored day from 1, hence the subtraction.
  if (claiming_ || prefs.IsTodayCheckIn() || k != StoredCheckInDay() - 1) return;
  claiming_ = true;
  // The payout may answer after the dialog closed, or after the view manager went away: the claim
  // is stored with the credit either way, the calendar refreshed only while it shows.
  auto life = LifeToken();
  DailyRewardControl::Instance().GetDailyReward(k + 1, [this, life](bool success) {
    // Members may be touched only while the life token holds. The flag is cleared on failure too,
    // so the same card can be pressed again.
    if (!life.expired()) claiming_ = false;
    if (!success) return;
    // Needs only the control, so a paid claim is reported even when the dialog is gone.
    DailyRewardControl::Instance().ReportClaim();
    UIMgr* ui = UIMgr::Existing();
    if (!life.expired() && ui && ui->GetState<DailyRewardDialog>() == EViewState::Open) Refresh();
  });
}

}  // namespace Brightvale
