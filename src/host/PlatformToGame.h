// The game's receiver of host messages ("PlatformToGame"): replies to waiting requests by
// listener id, and the host's few commands. Messages arrive through Engine::HostBridge between
// frames.
//
//   "Response"             "<id>:<payload>"  -> the one-shot handler waiting for id
//   "ResponseAsync"        the same, 0.5 s of unscaled time later
//   "GameLog"              "<int>"  logging on (> 0) or off; > 0 also shows the frame-rate panel
//                          and the on-screen log console
//   "QuitTheGame"          quits the application
//   "SetUseNetWorkTime"    "<int>"  server clock on (> 0) or off
//   "NotifyBaseDataUpdate" only while the scene "Splash" is active: re-read the gift-card A/B
//                          data, log it, send notice 107
//   "ShowPrivateDialog"    nothing
//
// A "Response" without ":" or with a non-integer id is logged and dropped. Replies are logged by
// id and payload length only: payloads carry the user id and wallet.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Brightvale {

inline constexpr const char* kReceiverName = "PlatformToGame";
inline constexpr int kABDataNotice = 107;

class PlatformToGame {
 public:
  static PlatformToGame& Instance();

  // What the commands reach outside this subsystem. Unset, the server-clock switch sets
  // TimeMgr.isUseNetTime and the notice goes to NoticeCenter.
  struct Hooks {
    std::function<void(bool)> setUseNetworkTime;
    // Resets the gift-card A/B record and answers its new data text (default: the host's data of
    // test 842).
    std::function<std::string()> resetGiftCardABTest;
    std::function<void(int notice)> sendNotice;  // NoticeCenter.SentNotification
  };
  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }

  // Registers the receiver with the host bridge (idempotent).
  void Install();
  void Uninstall();

  using Handler = std::function<void(const std::string& payload)>;
  // False (nothing stored) while a handler for the id is already waiting.
  bool AddListener(int id, Handler handler);
  bool IsWaiting(int id) const { return listeners_.count(id) != 0; }

  // One message as the host sent it (the bridge calls this).
  void OnMessage(const std::string& method, const std::string& text);
  void Response(const std::string& msg);
  void ResponseAsync(const std::string& msg);
  void GameLog(const std::string& text);

  // Diagnostics switched by "GameLog": the frame-rate panel and the on-screen log console.
  bool DiagnosticsShown() const { return diagnostics_; }
  // The console's last lines (oldest first), kept while diagnostics are shown.
  const std::deque<std::string>& ConsoleLines() const { return console_; }
  static constexpr size_t kConsoleLines = 40;

  // Forgets handlers, delayed replies and diagnostics (tests).
  void ResetForTests();

 private:
  PlatformToGame() = default;
  void WaitThenRespond(double due, std::string msg, int generation);
  void ShowDiagnostics(bool show);

  std::map<int, Handler> listeners_;
  int generation_ = 0;
  int receiverId_ = 0;
  Hooks hooks_;
  bool diagnostics_ = false;
  int logListener_ = 0;
  std::deque<std::string> console_;
};

}  // namespace Brightvale
