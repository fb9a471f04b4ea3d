/*
 * Takes each host message by name and either runs a command or hands a reply to the handler
 * waiting under its id. A handler is used once: AddListener stores it, and Response removes it and
 * then calls it. Delayed replies are re-posted from frame to frame until due, and carry a
 * generation number so that a reset can cancel them. Turning diagnostics on also starts collecting
 * log lines for the on-screen console.
 */
#include "host/PlatformToGame.h"

#include <charconv>

#include "engine/HostBridge.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "framework/Notice.h"
#include "framework/TimeMgr.h"
#include "host/GameToPlatform.h"
#include "host/LogConsole.h"

namespace Brightvale {
namespace {

// The whole text as an int; nullopt-like false otherwise.
bool ParseInt(const std::string& text, int& out) {
  // The end check refuses "7x"; from_chars itself refuses " 7" and "+7".
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
}

}  // namespace

PlatformToGame& PlatformToGame::Instance() {
  static PlatformToGame instance;
  return instance;
}

void PlatformToGame::Install() {
  // Skipped only when the bridge knows the name and this object holds an id, so a repeated call
  // adds no second receiver.
  if (!Engine::HostBridge::HasReceiver(kReceiverName) || receiverId_ == 0)
    receiverId_ = Engine::HostBridge::AddReceiver(
        kReceiverName, [this](const std::string& method, const std::string& text) { OnMessage(method, text); });
}

void PlatformToGame::Uninstall() {
  if (receiverId_) Engine::HostBridge::RemoveReceiver(receiverId_);
  receiverId_ = 0;
}

bool PlatformToGame::AddListener(int id, Handler handler) {
  // The waiting handler is kept rather than replaced, so the earlier request still gets its reply.
  if (listeners_.count(id)) return false;
  listeners_[id] = std::move(handler);
  return true;
}

void PlatformToGame::OnMessage(const std::string& method, const std::string& text) {
  if (method == "Response")
    Response(text);
  else if (method == "ResponseAsync")
    ResponseAsync(text);
  else if (method == "GameLog")
    GameLog(text);
  else if (method == "QuitTheGame") {
    if (auto* rt = Engine::Runtime::Current()) rt->Quit();
  } else if (method == "SetUseNetWorkTime") {
    int v = 0;
    if (!ParseInt(text, v)) Engine::Log::Warning("SetUseNetWorkTime: \"" + text + "\" is not an integer; read as 0");
    if (hooks_.setUseNetworkTime)
      hooks_.setUseNetworkTime(v > 0);
    else
      Common::GameCore::TimeMgr::Instance().isUseNetTime = v > 0;
  } else if (method == "NotifyBaseDataUpdate") {
    auto* rt = Engine::Runtime::Current();
    // In any other scene the message is dropped, not saved for later.
    if (!rt || rt->ActiveSceneName() != "Splash") return;
    std::string data = hooks_.resetGiftCardABTest ? hooks_.resetGiftCardABTest() : GameToPlatform::GetABDataById(842);
    Engine::Log::Info("收到AB变化通知，重新获取728AB：" + data);
    if (hooks_.sendNotice)
      hooks_.sendNotice(kABDataNotice);
    else
      NoticeCenter::Instance().SentNotification(ENotice::ABData);
  } else if (method == "ShowPrivateDialog") {
  } else {
    // ShowPrivateDialog does not reach this warning, because its empty branch accepts it silently.
    Engine::Log::Warning("PlatformToGame: unknown host message " + method);
  }
}

void PlatformToGame::Response(const std::string& msg) {
  // Splits at the first colon only, so a JSON payload keeps its own colons: "103:1" gives id 103
  // and payload "1".
  size_t colon = msg.find(':');
  int id = 0;
  if (colon == std::string::npos || !ParseInt(msg.substr(0, colon), id)) {
    Engine::Log::Warning("设备回调：malformed reply of " + std::to_string(msg.size()) + " characters dropped");
    return;
  }
  std::string payload = msg.substr(colon + 1);
  Engine::Log::Info("设备回调：" + std::to_string(id) + " (" + std::to_string(payload.size()) + " characters)");
  auto it = listeners_.find(id);
  // A reply nobody waits for, such as a second one for the same request, ends here.
  if (it == listeners_.end()) return;
  // Taken out before the call, so the handler may register the next request of the same id.
  Handler handler = std::move(it->second);
  listeners_.erase(it);
  handler(payload);
}

void PlatformToGame::ResponseAsync(const std::string& msg) {
  auto* rt = Engine::Runtime::Current();
  // Without a runtime there are no frames to wait for, so the reply is delivered at once.
  if (!rt) {
    Response(msg);
    return;
  }
  WaitThenRespond(rt->Time().unscaledTime + 0.5, msg, generation_);
}

void PlatformToGame::WaitThenRespond(double due, std::string msg, int generation) {
  auto* rt = Engine::Runtime::Current();
  if (!rt || generation != generation_) return;
  // Checked at the start of each frame; a posted action that re-posts runs again next frame.
  rt->Post([this, due, msg = std::move(msg), generation]() mutable {
    auto* now = Engine::Runtime::Current();
    if (!now || generation != generation_) return;
    // The tiny margin absorbs rounding in the clock. A reply received at 10.0 is due at 10.5: a
    // frame at 10.49 posts it again, and one at 10.51 delivers it.
    if (now->Time().unscaledTime + 1e-9 >= due)
      Response(msg);
    else
      WaitThenRespond(due, std::move(msg), generation);
  });
}

void PlatformToGame::GameLog(const std::string& text) {
  int v = 0;
  if (!ParseInt(text, v)) Engine::Log::Warning("GameLog: \"" + text + "\" is not an integer; read as 0");
  Engine::Log::SetEnabled(v > 0);
  // Turning logging off leaves the panel and console as they are.
  if (v > 0) ShowDiagnostics(true);
}

void PlatformToGame::ShowDiagnostics(bool show) {
  diagnostics_ = show;
  if (auto* rt = Engine::Runtime::Current()) {
    // The frame-rate panel exists only on the SDL backend; with another one the cast gives null
    // and just the console is switched.
    if (auto* sdl = dynamic_cast<Engine::SdlBackend*>(&rt->Backend())) sdl->SetStatsVisible(show);
    LogConsole::Show(*rt, show);
  }
  // The stored id, 0 for none, keeps a repeated show from adding a second listener, which would
  // record every line twice.
  if (show && !logListener_) {
    logListener_ = Engine::Log::AddListener([this](Engine::Log::Level, const std::string& line) {
      console_.push_back(line);
      while (console_.size() > kConsoleLines) console_.pop_front();
    });
  } else if (!show && logListener_) {
    Engine::Log::RemoveListener(logListener_);
    logListener_ = 0;
  }
}

void PlatformToGame::ResetForTests() {
  listeners_.clear();
  ++generation_;  // delayed replies still posted are dropped
  // Removes the log listener before the lines are cleared, so none can be added afterwards.
  ShowDiagnostics(false);
  console_.clear();
  hooks_ = {};
  receiverId_ = 0;
}

}  // namespace Brightvale
