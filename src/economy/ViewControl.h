// The global pieces of the way into the game: the server-time synchronisation, the entry into the
// main scene, the open and close sounds of dialogs, and the rewarded-video wrapper.
//
// Init (on first use) installs OnViewOpen / OnViewClose as the view manager's show and close
// handlers: clip 7 on opening and clip 8 on closing a Dialog or SubDialog view; other views are
// silent. Needs a current runtime at first use.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/BaseModel.h"

namespace Common::GameCore {
class IView;
}

namespace Brightvale {

class ViewControl : public BaseControl<ViewControl> {
 public:
  static constexpr int kOpenClip = 7;
  static constexpr int kCloseClip = 8;
  static constexpr double kRetrySeconds = 1.0;
  // The toast of a failed server-time attempt (the system's own text, not a message key).
  static constexpr const char* kNetworkErrorToast = "Network Error";  // the analytics text
  static constexpr const char* kNetworkErrorKey = "network_error";    // the text players read

  void OnViewOpen(Common::GameCore::IView* view);
  void OnViewClose(Common::GameCore::IView* view);

  // Counts the login (LoginInTimes + 1) and tells the host the main scene was entered.
  void OnGameEnter();
  // Asks the time service; every failure shows the toast and asks again 1 s later, without limit.
  // callback(true, server ms since 1970 UTC) on success.
  void CheckNetWorkTime(std::function<void(bool ok, int64_t serverMs)> callback);
  // CheckNetWorkTime, then anchors TimeMgr on the server time (in the device's zone), stores
  // LogInTime and calls callback(true); from the first success on, signed requests take their
  // time stamps from TimeMgr. A failure in these steps is logged and gives callback(false).
  void SyncNetWorkTime(std::function<void(bool ok)> callback);
  // The one entry of every rewarded-video button: reports the request, asks the host for one
  // video (a second tap while one waits shows the toast and never calls back), counts a watched
  // one, reports the outcome, then callback(watched). entrance names the place ("star_reward", ...).
  static bool WatchVideo(std::function<void(bool succeeded)> callback, const std::string& entrance);

  // The rating prompt's offer. The switch and the two prompt levels come from the A/B record
  // (installed at start); without it the switch reads off (no prompt) and the levels are their
  // fallbacks (10 and 0).
  struct RateSources {
    std::function<bool()> giftCardSwitch;
    std::function<int()> rateLevel1;
    std::function<int()> rateLevel2;
  };
  static RateSources& Sources();
  // Offers the prompt: not while a dialog is open, with the gift-card switch off or once rated;
  // at most twice: the first time when "next_level" is rate_level_1 + 1, the second when it is
  // rate_level_2 + 1. True when it opened.
  static bool ShowRateDialog();

  // The time request (default: TimeHttpClient::Instance().RequestNetWorkTime). Tests set it.
  using TimeRequest = std::function<void(std::function<void(bool ok, int64_t time)>)>;
  void SetTimeRequest(TimeRequest request) { timeRequest_ = std::move(request); }
  // Failed server-time attempts so far (diagnostics and tests).
  int TimeFailures() const { return timeFailures_; }

 protected:
  void Init() override;

 private:
  friend class BaseControl<ViewControl>;
  ViewControl() = default;
  void RequestTime(std::function<void(bool, int64_t)> callback);

  TimeRequest timeRequest_;
  int timeFailures_ = 0;
};

}  // namespace Brightvale
