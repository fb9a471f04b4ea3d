/*
 * Compares the window with its last seen state from a frame poller and copies lasting changes into
 * the shared desktop settings. Look waits for changes to settle, Flush does not, and both write
 * through Save. The destructor writes nothing, so Flush must be called before it.
 */
#include "app/WindowSettingsKeeper.h"

#include "app/DesktopSettings.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"

namespace App {

WindowSettingsKeeper::WindowSettingsKeeper(Engine::Runtime& rt, Engine::SdlBackend& window, bool keepSize)
    : rt_(rt), window_(window), keepSize_(keepSize) {
  last_ = written_ = Saved();
  poller_ = rt_.AddFramePoller([this] { Look(rt_.Time().unscaledTime); });
}

// The poller captures this, so it must not outlive the keeper.
WindowSettingsKeeper::~WindowSettingsKeeper() { rt_.RemoveFramePoller(poller_); }

WindowSettingsKeeper::State WindowSettingsKeeper::Now() const {
  State s{window_.Fullscreen(), 0, 0};
  const DesktopSettings& saved = DesktopSettings::Current();
  if (keepSize_) {
    s.width = static_cast<int>(window_.WindowedSize().x);
    s.height = static_cast<int>(window_.WindowedSize().y);
  } else {
    // Echoing the stored size keeps it from counting as a change.
    s.width = saved.windowWidth, s.height = saved.windowHeight;
  }
  return s;
}

WindowSettingsKeeper::State WindowSettingsKeeper::Saved() const {
  const DesktopSettings& saved = DesktopSettings::Current();
  return {saved.fullscreen, saved.windowWidth, saved.windowHeight};
}

void WindowSettingsKeeper::Look(double now) {
  // Minimised, SDL may report a size of nothing: what was seen before stands (and is still written).
  if (!window_.Minimized()) {
    const State s = Now();
    if (!(s == last_)) {
      last_ = s;
      // Each change restarts the wait: changes at 10.0 and 10.4 give one write, at 11.4 or soon
      // after.
      changedAt_ = now;
      // Returning to the written state cancels the write.
      pending_ = !(s == written_);
    }
  }
  if (pending_ && now - changedAt_ >= kSettleSeconds && !Save(last_)) changedAt_ = now;  // a failed write: again later
}

void WindowSettingsKeeper::Flush() {
  if (!window_.Minimized()) last_ = Now();
  if (!(last_ == written_)) Save(last_);
}

bool WindowSettingsKeeper::Save(const State& s) {
  DesktopSettings& settings = DesktopSettings::Current();
  settings.fullscreen = s.fullscreen;
  settings.windowWidth = s.width;
  settings.windowHeight = s.height;
  if (!DesktopSettings::SaveCurrent()) return false;
  // Set only on success, so a failed write still differs and is retried.
  written_ = s;
  pending_ = false;
  ++saves_;
  return true;
}

}  // namespace App
