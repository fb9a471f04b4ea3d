// What the runtime needs from a window system. Two implementations: the SDL2 window and the
// headless backend (layout computed, nothing drawn) for tests, the bot and --headless runs.
#pragma once

#include <string>

#include "engine/Input.h"
#include "engine/Math.h"

namespace Engine {

class Runtime;

// What showing the last frame cost (zero on the headless backend).
struct PresentCost {
  double presentMs = 0;     // wall time inside present (waiting for the display included)
  double presentCpuMs = 0;  // the calling thread's CPU time inside present
  double screens = 0;       // pixels drawn, in whole window areas (0 when the frame was unchanged)
};

class IBackend {
 public:
  virtual ~IBackend() = default;
  virtual bool IsHeadless() const = 0;
  // Feeds window events (pointer, keys, quit, resize) into the runtime's input.
  virtual void PollEvents(Runtime& rt) = 0;
  // Draws the current scene and shows it.
  virtual void Render(Runtime& rt) = 0;
  // Window size in real pixels.
  virtual Vec2 ScreenSize() const = 0;
  // The area not covered by notches and rounded corners, in pixels (whole screen on a desktop).
  virtual Rect SafeArea() const {
    Vec2 s = ScreenSize();
    return {0, 0, s.x, s.y};
  }
  // Saves the last drawn frame as PNG; false (and a logged reason) when it cannot.
  virtual bool Screenshot(const std::string& path) {
    (void)path;
    return false;
  }
  // The cost of the last Render's present.
  virtual PresentCost LastPresentCost() const { return {}; }
  // A gamepad button pressed and released, as a synthetic event that takes the device's own road
  // (the window posts it to its event queue; the headless backend feeds the input at once).
  virtual void PushGamepad(Runtime& rt, PadButton button);
  // Sleeps until input arrives, at most `seconds` (an idle window's loop); true when some waits.
  // The headless backend has no outside input and answers false at once.
  virtual bool WaitForEvents(double seconds) {
    (void)seconds;
    return false;
  }
};

}  // namespace Engine
