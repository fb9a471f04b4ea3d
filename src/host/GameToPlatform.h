// Calls from the game into the host application: one host object, obtained on first use from
// the static "getInstance" of the host class, kept for the run. Every call is guarded: a failure
// is logged as "SendMessageToAndroid----------<method>: error<message>" and answers "" / 0 /
// false. Replies that take time (rewarded video, user information) come back through
// PlatformToGame on listener ids 103 and 104.
#pragma once

#include <functional>
#include <string>

#include "engine/HostBridge.h"

namespace Brightvale {

inline constexpr const char* kHostClassName = "com.bright.vale.matching.gameevent.GameEventHandler";
// Listener ids of the host's replies.
inline constexpr int kWatchVideoListenerId = 103;
inline constexpr int kUserInfoListenerId = 104;

class GameToPlatform {
 public:
  // What the calls need from the rest of the game. Unset, the busy view is the framework's
  // WaitingView, the toast its Toast.OpenMsg, and the gift-card switch reads off.
  struct Hooks {
    std::function<void(bool)> showBusyView;             // WaitingView open / close
    std::function<void(const std::string&)> toastText;  // Toast.OpenMsg
    std::function<bool()> giftCardSwitch;               // GiftCardABTest.bSwitch
  };
  static void SetHooks(Hooks hooks);

  static void EnterGame();
  static void EnterMainScene();
  // The device-information JSON; the first non-empty answer is kept for the run.
  static std::string GetDevicesInfo();
  static std::string GetABDataById(int id);
  static int GetVersionCode();
  static bool IsTarget();
  static void ShowBanner(bool show);
  static void PlayFullAd(int level, const std::string& entrance);
  // Opens the busy view and asks for a video; action(watched) runs on the reply. False (and the
  // toast "wait_moment", no host call) while an earlier request still waits.
  static bool WatchVideo(std::function<void(bool)> action);
  using UserInfoAction =
      std::function<void(bool ok, int point, float cash, const std::string& currency, const std::string& userId)>;
  // Asks the host for the user information; action runs on the reply (ok false when it does not
  // parse). A second request while one waits keeps the first handler but still calls the host.
  static void GetUserInfo(UserInfoAction action);
  static void Upload103(const std::string& code, const std::string& object, const std::string& entrance,
                        const std::string& tab, const std::string& remark);
  static void UploadAf(const std::string& name);
  static void QuitGame();
  // The native redeem pages; sent only while the gift-card switch is on.
  static void OpenCheckView();
  static void OpenPointView();
  static void OpenScrollScene(int scene);
  static void OpenDetail();
  static void OpenComment() {}

  // The guarded calling conventions.
  static void InvokeAndroid(const std::string& method, const Engine::HostArgs& args = {});
  static std::string InvokeAndroidString(const std::string& method, const Engine::HostArgs& args = {});
  static int InvokeAndroidInt(const std::string& method, const Engine::HostArgs& args = {});
  static bool InvokeAndroidBool(const std::string& method, const Engine::HostArgs& args = {});

  // Parses a user-information payload (members may be numbers or texts). False when it is not a
  // JSON object or a member does not convert; error says why.
  struct UserInfo {
    int point = 0;
    float cash = 0;
    std::string currency, userId;
  };
  static bool ParseUserInfo(const std::string& payload, UserInfo& out, std::string& error);

  // Forgets the host object, the device-information cache and the hooks (tests).
  static void ResetForTests();
};

}  // namespace Brightvale
