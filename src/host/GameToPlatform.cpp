/*
 * Carries the game's requests to the Android host object and turns its replies into game values.
 * Direct calls go through the Invoke functions, which log a failure and hand back an empty, zero
 * or false result. Video and user info answers come later as text, through a listener registered
 * with PlatformToGame before the host is asked. The fetched host object, the device info text and
 * the hooks live in one shared state that lasts until ResetForTests.
 */
#include "host/GameToPlatform.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/Log.h"
#include "framework/Toast.h"
#include "framework/UIMgr.h"
#include "framework/WaitingView.h"
#include "host/PlatformToGame.h"

namespace Brightvale {
namespace {

struct State {
  std::optional<Engine::HostObject> host;
  std::string devicesInfo;
  GameToPlatform::Hooks hooks;
};

// Built on first use, so a call made during static initialization still finds a constructed state.
State& S() {
  static State s;
  return s;
}

void LogFailure(const std::string& method, const std::string& error) {
  Engine::Log::Error("SendMessageToAndroid----------" + method + ": error" + error);
}

// The host object, fetched on first use; a failed fetch is tried again on the next call so a
// host installed later is still found.
Engine::HostObject* Host(const std::string& method) {
  auto& s = S();
  if (!s.host) {
    auto r = Engine::HostClass::CallStatic(kHostClassName, "getInstance");
    if (!r.Ok()) {
      LogFailure(method, r.error);
      return nullptr;
    }
    s.host = r.value;
  }
  // Points into the shared state, so the pointer must not be kept past ResetForTests, which
  // destroys the object.
  return &*s.host;
}

// An installed hook replaces the waiting view completely. With neither a hook nor a UI manager the
// call does nothing.
void BusyView(bool show) {
  if (S().hooks.showBusyView) {
    S().hooks.showBusyView(show);
    return;
  }
  auto* ui = Common::GameCore::UIMgr::Instance();
  if (!ui) return;
  auto& view = ui->GetView<WaitingView>();
  if (show)
    view.Open();
  else
    view.Close();
}

void ToastText(const std::string& text) {
  if (S().hooks.toastText)
    S().hooks.toastText(text);
  else
    Toast::OpenMsg(text);
}

// An uninstalled switch counts as off, so the gift card screens below send nothing until the hook
// is set. It is asked again on each call, so a change takes effect at once.
bool GiftCardOn() { return S().hooks.giftCardSwitch && S().hooks.giftCardSwitch(); }

// A JSON member as an integer or float, from a number or a text holding one.
template <class T>
bool Convert(const nlohmann::json& v, T& out) {
  // A host number out of T's range is refused: a cast would wrap it (or be undefined).
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    if (static_cast<double>(u) > static_cast<double>(std::numeric_limits<T>::max())) return false;
    // The comparison above is rounded for 64-bit types: the largest int64_t becomes 2^63 as a
    // double, so 2^63 itself would pass. Integers are therefore compared again exactly.
    if constexpr (std::is_integral_v<T>) {
      if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
    }
    out = static_cast<T>(u);
    return true;
  }
  // This test is also true for unsigned numbers, so the unsigned branch must stay first; otherwise
  // a value above the int64_t maximum would turn negative here.
  if (v.is_number_integer()) {
    int64_t i = v.get<int64_t>();
    // Only integer targets need the range check, since a float's range covers the whole of
    // int64_t.
    if constexpr (std::is_integral_v<T>) {
      if (i < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
          i > static_cast<int64_t>(std::numeric_limits<T>::max()))
        return false;
    }
    out = static_cast<T>(i);
    return true;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (!std::isfinite(d)) return false;
    if constexpr (std::is_integral_v<T>) {
      // A whole number written as a float is accepted, so 3.0 gives 3 and 3.5 is refused. The
      // upper bound is exclusive at maximum + 1: for a 32-bit int 2147483647.0 passes and
      // 2147483648.0 does not.
      if (d != std::floor(d) || d < static_cast<double>(std::numeric_limits<T>::min()) ||
          d >= static_cast<double>(std::numeric_limits<T>::max()) + 1.0)
        return false;
    } else {
      if (std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) return false;
    }
    out = static_cast<T>(d);
    return true;
  }
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    T value{};
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be the number: "12" gives 12, while "12a", " 12" and "" are refused and
    // leave out unchanged.
    if (ec != std::errc() || ptr != s.data() + s.size()) return false;
    out = value;
    return true;
  }
  return false;
}

// Numbers and booleans are taken as their JSON text, so a user id sent as 42 reads "42". Null,
// arrays and objects are refused.
bool ConvertText(const nlohmann::json& v, std::string& out) {
  if (v.is_string())
    out = v.get<std::string>();
  else if (v.is_number() || v.is_boolean())
    out = v.dump();
  else
    return false;
  return true;
}

}  // namespace

void GameToPlatform::SetHooks(Hooks hooks) { S().hooks = std::move(hooks); }

void GameToPlatform::InvokeAndroid(const std::string& method, const Engine::HostArgs& args) {
  auto* host = Host(method);
  if (!host) return;
  auto r = host->Call(method, args);
  if (!r.Ok()) LogFailure(method, r.error);
}

// A failure yields the empty text, as the int form yields 0 and the bool form false, so callers
// cannot tell it from a real answer of that value.
std::string GameToPlatform::InvokeAndroidString(const std::string& method, const Engine::HostArgs& args) {
  auto* host = Host(method);
  if (!host) return "";
  auto r = host->CallString(method, args);
  if (!r.Ok()) LogFailure(method, r.error);
  return r.Ok() ? r.value : "";
}

int GameToPlatform::InvokeAndroidInt(const std::string& method, const Engine::HostArgs& args) {
  auto* host = Host(method);
  if (!host) return 0;
  auto r = host->CallInt(method, args);
  if (!r.Ok()) LogFailure(method, r.error);
  return r.Ok() ? r.value : 0;
}

bool GameToPlatform::InvokeAndroidBool(const std::string& method, const Engine::HostArgs& args) {
  auto* host = Host(method);
  if (!host) return false;
  auto r = host->CallBool(method, args);
  if (!r.Ok()) LogFailure(method, r.error);
  return r.Ok() && r.value;
}

void GameToPlatform::EnterGame() { InvokeAndroid("EnterGameBridge"); }
void GameToPlatform::EnterMainScene() { InvokeAndroid("EnterMainSceneBridge"); }

std::string GameToPlatform::GetDevicesInfo() {
  auto& s = S();
  // Only a non-empty answer is kept, so after a failed or empty one the next call asks the host
  // again.
  if (s.devicesInfo.empty()) {
    s.devicesInfo = InvokeAndroidString("GetDevicesInfoBridge");
    // The text carries the device id: only its size goes to the log.
    Engine::Log::Info("m_devicesInfo: " + std::to_string(s.devicesInfo.size()) + " characters");
  }
  return s.devicesInfo;
}

std::string GameToPlatform::GetABDataById(int id) { return InvokeAndroidString("GetABDataByIdBridge", {id}); }
int GameToPlatform::GetVersionCode() { return InvokeAndroidInt("GetVersionCodeBridge"); }
bool GameToPlatform::IsTarget() { return InvokeAndroidBool("IsTargetBridge"); }

void GameToPlatform::ShowBanner(bool show) {
  Engine::Log::Info(std::string("Banner : ") + (show ? "True" : "False"));
  InvokeAndroid("SetBannerActiveBridge", {show});
}

void GameToPlatform::PlayFullAd(int level, const std::string& entrance) {
  InvokeAndroid("PlayAdsBridge", {level, entrance});
}

bool GameToPlatform::WatchVideo(std::function<void(bool)> action) {
  BusyView(true);
  // Registered before the host is asked, so an answer that arrives during the call still finds its
  // listener.
  bool added = PlatformToGame::Instance().AddListener(kWatchVideoListenerId, [action](const std::string& payload) {
    BusyView(false);
    int value = 0;
    auto [ptr, ec] = std::from_chars(payload.data(), payload.data() + payload.size(), value);
    (void)ptr;
    // Text without a leading number, or with one too large for an int, counts as not watched. "1"
    // reports true; "0", "-1" and "" report false.
    if (ec != std::errc()) value = 0;
    if (action) action(value > 0);
  });
  if (!added) {
    ToastText("wait_moment");
    return false;
  }
  InvokeAndroid("WatchVideoBridge");
  // True means the request was passed on, not that a video was watched; that result reaches the
  // action.
  return true;
}

bool GameToPlatform::ParseUserInfo(const std::string& payload, UserInfo& out, std::string& error) {
  // The last argument turns parse exceptions off, so malformed text comes back as a discarded
  // value.
  auto json = nlohmann::json::parse(payload, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    error = "not a JSON object";
    return false;
  }
  // Filled locally and moved to out only once all four members convert, so a failed parse never
  // leaves a half-written result.
  UserInfo info;
  const char* bad = nullptr;
  // The chain stops at the first bad member, and that one is named in the error. Presence is
  // tested first because indexing a missing key would insert a null.
  if (!json.contains("point") || !Convert(json["point"], info.point))
    bad = "point";
  else if (!json.contains("cash") || !Convert(json["cash"], info.cash))
    bad = "cash";
  else if (!json.contains("currency") || !ConvertText(json["currency"], info.currency))
    bad = "currency";
  else if (!json.contains("user_id") || !ConvertText(json["user_id"], info.userId))
    bad = "user_id";
  if (bad) {
    error = std::string("member \"") + bad + "\" is missing or not convertible";
    return false;
  }
  out = std::move(info);
  return true;
}

void GameToPlatform::GetUserInfo(UserInfoAction action) {
  PlatformToGame::Instance().AddListener(kUserInfoListenerId, [action](const std::string& payload) {
    UserInfo info;
    std::string error;
    if (!ParseUserInfo(payload, info, error)) {
      // The payload holds the wallet and the user id: its size only.
      Engine::Log::Warning("json解释错误" + std::to_string(payload.size()) + " characters：" + error);
      // Zeros and empty texts are placeholders here; the action must check its first argument
      // before using the rest.
      if (action) action(false, 0, 0, "", "");
      return;
    }
    if (action) action(true, info.point, info.cash, info.currency, info.userId);
  });
  InvokeAndroid("GetUserInfo");
}

void GameToPlatform::Upload103(const std::string& code, const std::string& object, const std::string& entrance,
                               const std::string& tab, const std::string& remark) {
  // A button press is an event too: those lines are debug, or every press would fill the log.
  const auto level = code == "all_button_click" ? Engine::Log::Level::Debug : Engine::Log::Level::Info;
  Engine::Log::Write(level, "Upload103 code=" + code + ", obj=" + object + ", ent=" + entrance + ", tab=" + tab +
                                ", remark=" + remark);
  InvokeAndroid("Upload103Bridge", {code, object, entrance, tab, remark});
}

void GameToPlatform::UploadAf(const std::string& name) {
  Engine::Log::Info("UploadAfEvent = " + name);
  InvokeAndroid("UploadAfEvent", {name});
}

void GameToPlatform::QuitGame() { InvokeAndroid("QuitGameBridge"); }
void GameToPlatform::OpenCheckView() {
  if (GiftCardOn()) InvokeAndroid("OpenCheckView");
}
void GameToPlatform::OpenPointView() {
  if (GiftCardOn()) InvokeAndroid("OpenPointView");
}
void GameToPlatform::OpenScrollScene(int scene) {
  if (GiftCardOn()) InvokeAndroid("OpenScrollScene", {scene});
}
void GameToPlatform::OpenDetail() {
  if (GiftCardOn()) InvokeAndroid("OpenDetail");
}

// Dropping the host and the device text makes the next call fetch both afresh. Listeners already
// registered with PlatformToGame are not removed here.
void GameToPlatform::ResetForTests() {
  auto& s = S();
  s.host.reset();
  s.devicesInfo.clear();
  s.hooks = {};
}

}  // namespace Brightvale
