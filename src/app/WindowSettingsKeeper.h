// Keeps the window's size and mode in the desktop settings as the player changes them, so a game
// that is killed or crashes still comes back as it was left. A change is written once the window
// has held still for kSettleSeconds of the runtime's clock (dragging a border is one write, not
// one per pixel), whole and atomically (DesktopSettings::Save), and a change still settling is
// written at exit.
#pragma once

namespace Engine {
class Runtime;
class SdlBackend;
}  // namespace Engine

namespace App {

class WindowSettingsKeeper {
 public:
  static constexpr double kSettleSeconds = 1.0;

  // keepSize false: the size was set for this run only (--window); the mode is still kept.
  WindowSettingsKeeper(Engine::Runtime& rt, Engine::SdlBackend& window, bool keepSize);
  ~WindowSettingsKeeper();
  WindowSettingsKeeper(const WindowSettingsKeeper&) = delete;
  WindowSettingsKeeper& operator=(const WindowSettingsKeeper&) = delete;

  // Looks at the window once more and writes what has not been written yet.
  void Flush();
  // Files written so far.
  int Saves() const { return saves_; }

 private:
  struct State {
    bool fullscreen = false;
    int width = 0, height = 0;
    bool operator==(const State&) const = default;
  };
  State Now() const;
  State Saved() const;
  void Look(double now);
  bool Save(const State& s);

  Engine::Runtime& rt_;
  Engine::SdlBackend& window_;
  bool keepSize_;
  int poller_ = -1;
  bool pending_ = false;
  State last_;            // as seen at the last look
  State written_;         // as in the file
  double changedAt_ = 0;  // clock seconds of the last change seen
  int saves_ = 0;
};

}  // namespace App
