// The seven-day check-in calendar ("UI/DailyRewardDialog", layer SubDialog).
//
// Nodes the dialog looks up (and a player presses):
//   Panel/Header/Title            "daily_reward_title"
//   Panel/btn_close               closes
//   Panel/Items/Item1 ... Item7   one card per day; the card is its claim button (UIButton, Key =
//                                 its index 0 ... 6). Children: bg, title, icon, num, done
//   Panel/Countdown               the time to the next day (Countdown/lb_countdown), shown while
//                                 today is claimed
// Only today's card claims; it is disabled once today is claimed. Each showing reports
// "bright_subui_show" with the tab SignInDialog.
#pragma once

#include <memory>
#include <string>

#include "framework/BaseView.h"
#include "framework/Clocker.h"

namespace Brightvale {

class DailyRewardDialog : public Common::GameCore::SubDialogBase {
 public:
  // Cash of day 3 and day 7 in the first cycle, US dollars.
  static constexpr int rewardMoney = 5;
  static constexpr int doubleRewardMoney = 10;

  std::string Path() const override { return "UI/DailyRewardDialog"; }
  void Init() override;
  void OnLanguage() override;
  void OnShow() override;
  void UpdateData(int) override {}
  void OnClose() override;
  void OnDestroy() override;
  void OnBack() override { Close(); }

  // Opens the calendar by itself, at most once per run: only while today is unclaimed and the
  // map's top bar (GameView) is open. True when it opened.
  bool AutoOpen();
  // The calendar display: masks, buttons, pictures, amounts and the countdown.
  void Refresh();
  // The card of a day (1 ... 7), for tests and the autopilot.
  static std::string ItemPath(int day) { return "Panel/Items/Item" + std::to_string(day); }

  bool isOpen = false;  // already opened by AutoOpen in this run

 private:
  void OnItemClick(int k);
  void StartCountdown();
  std::unique_ptr<Common::GameCore::Clocker> countdown_;
  bool claiming_ = false;
};

// "<symbol><amount>" with the amount's decimals only where it has them ("$10", "€4.6").
std::string CurrencyAmount(const std::string& symbol, double amount);

}  // namespace Brightvale
