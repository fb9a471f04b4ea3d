/*
 * Brings the game onto the server's time at entry and gives dialogs their sounds. SyncNetWorkTime
 * builds on CheckNetWorkTime, which repeats RequestTime until one attempt succeeds and only then
 * hands the time on. The anchoring steps then run in a fixed order, and their outcome is what the
 * caller hears. The sounds hang on the view manager's handlers, set once in Init.
 */
#include "economy/ViewControl.h"

#include <exception>

#include "economy/PlayerPrefsMgr.h"
#include "economy/WatchVideoControl.h"
#include "engine/Log.h"
#include "framework/AudioMgr.h"
#include "framework/ConfigMgr.h"
#include "framework/TimeMgr.h"
#include "framework/Toast.h"
#include "framework/UIMgr.h"
#include "host/GameToPlatform.h"
#include "network/HttpHelper.h"
#include "network/TimeHttpClient.h"

namespace Brightvale {

using Common::GameCore::EViewType;
using Common::GameCore::TimeMgr;
using Common::GameCore::TimeUtil;

namespace {
bool IsDialog(Common::GameCore::IView* view) {
  return view && (view->ViewType() == EViewType::Dialog || view->ViewType() == EViewType::SubDialog);
}
}  // namespace

void ViewControl::Init() {
  // The view manager has to exist by the time Init runs, since a null instance leaves both
  // handlers unset.
  if (auto* ui = Common::GameCore::UIMgr::Instance()) {
    ui->ShowHandler = [this](Common::GameCore::IView* v) { OnViewOpen(v); };
    ui->CloseHandler = [this](Common::GameCore::IView* v) { OnViewClose(v); };
  }
}

void ViewControl::OnViewOpen(Common::GameCore::IView* view) {
  if (IsDialog(view)) Common::GameCore::AudioMgr::Instance().PlayClipById(kOpenClip);
}

void ViewControl::OnViewClose(Common::GameCore::IView* view) {
  if (IsDialog(view)) Common::GameCore::AudioMgr::Instance().PlayClipById(kCloseClip);
}

void ViewControl::OnGameEnter() {
  auto& prefs = PlayerPrefsMgr::Instance();
  prefs.SetLoginInTimes(prefs.LoginInTimes() + 1);
  GameToPlatform::EnterMainScene();
}

void ViewControl::RequestTime(std::function<void(bool, int64_t)> callback) {
  // A request set through SetTimeRequest takes the place of the network client.
  if (timeRequest_) return timeRequest_(std::move(callback));
  Network::WebTime::TimeHttpClient::Instance().RequestNetWorkTime(std::move(callback));
}

void ViewControl::CheckNetWorkTime(std::function<void(bool, int64_t)> callback) {
  RequestTime([this, callback](bool ok, int64_t time) {
    if (ok) return callback(true, time);
    ++timeFailures_;
    Toast::OpenMsg(::Common::GameCore::ConfigMgr::Instance().GetMessage(kNetworkErrorKey), kNetworkErrorToast);
    // The callback is copied into the retry, not told of the failure, so the caller just waits
    // longer.
    WaitForSeconds(kRetrySeconds, [this, callback] { CheckNetWorkTime(callback); });
  });
}

void ViewControl::SyncNetWorkTime(std::function<void(bool)> callback) {
  CheckNetWorkTime([callback](bool, int64_t serverMs) {
    try {
      // The clock is set first because the login time below is read from it.
      TimeMgr::Instance().SyncTime(TimeUtil::ToDateTime(serverMs).ToLocal());
      PlayerPrefsMgr::Instance().SetLogInTime(TimeUtil::ToTimeStamp(TimeMgr::Instance().NowTime()));
      // From now on request time stamps follow the server's clock, not the device's.
      Network::HttpClient::HttpHelper::AnchorTimeStamps(serverMs);
    } catch (const std::exception& e) {
      Engine::Log::Error(std::string("获取网络时间失败：") + e.what());
      return callback(false);
    }
    // This call stands outside the try block, so an exception thrown by the callback itself is not
    // turned into a second call with false.
    callback(true);
  });
}

bool ViewControl::WatchVideo(std::function<void(bool)> callback, const std::string& entrance) {
  return WatchVideoControl::Instance().WatchVideo(std::move(callback), entrance);
}

}  // namespace Brightvale
