// Pointer (mouse as touch) and keys, as the game reads them each frame. Backends and scripted
// test input feed events in; they take effect at the start of the next frame.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/Math.h"

namespace Engine {

// Pause is a gamepad's Start (added last: recordings store keys by number).
enum class Key { Back, F3, Left, Right, Up, Down, Enter, Space, Other, Pause };

// The buttons of a gamepad the game reads. A gamepad plays as the keyboard does: the d-pad (and
// the left stick) are the arrow keys, A is Enter, B is the back key, Start pauses.
enum class PadButton { A, B, Start, Up, Down, Left, Right };

// The kind of device a player used last (real window input only; scripted input leaves it).
enum class InputDevice { Pointer, Keyboard, Gamepad };

struct InputEvent {
  enum class Kind { PointerDown, PointerUp, PointerMove, KeyDown, Wheel } kind;
  Vec2 position;  // screen pixels, origin top-left, y down; for Wheel: (0, notches, positive = away from the user)
  Key key = Key::Other;
};

class Input {
 public:
  // Frame view (valid during the frame after BeginFrame).
  bool GetMouseButtonDown() const { return pressedThisFrame_; }
  bool GetMouseButtonUp() const { return releasedThisFrame_; }
  bool GetMouseButton() const { return down_; }
  Vec2 MousePosition() const { return position_; }
  bool BackPressed() const { return KeyPressed(Key::Back); }
  bool KeyPressed(Key key) const;
  // Wheel notches turned this frame (positive = away from the user, scrolling up); 0 when none.
  float WheelDelta() const { return wheel_; }

  // Feeding.
  void Queue(const InputEvent& e) { queue_.push_back(e); }
  // Live events (the window, scripted test input); Queue() is the raw path a replay uses.
  void PointerDown(Vec2 p) { QueueLive({InputEvent::Kind::PointerDown, p}); }
  void PointerUp(Vec2 p) { QueueLive({InputEvent::Kind::PointerUp, p}); }
  void PointerMove(Vec2 p) { QueueLive({InputEvent::Kind::PointerMove, p}); }
  void KeyDown(Key k) { QueueLive({InputEvent::Kind::KeyDown, {}, k}); }
  void Wheel(float notches) { QueueLive({InputEvent::Kind::Wheel, {0, notches}}); }
  // A gamepad button went down: the key it stands for.
  void Gamepad(PadButton button) { KeyDown(KeyFor(button)); }
  static Key KeyFor(PadButton button);

  // What the player touched last; the window backend notes it as events arrive.
  InputDevice LastDevice() const { return lastDevice_; }
  void NoteDevice(InputDevice device) { lastDevice_ = device; }
  bool HasQueued() const { return !queue_.empty(); }
  // Events from the window; dropped while live input is off (a replay drives the game).
  void QueueLive(const InputEvent& e) {
    if (liveInput_) Queue(e);
  }
  void SetLiveInput(bool enabled) { liveInput_ = enabled; }
  bool LiveInput() const { return liveInput_; }

  // Applies queued events for the new frame. A press and a release are never applied in the
  // same frame: the release waits one frame so the game sees both.
  void BeginFrame();

  // Every event applied this frame, in order (recording and replay).
  const std::vector<InputEvent>& AppliedThisFrame() const { return applied_; }

 private:
  std::deque<InputEvent> queue_;
  std::vector<InputEvent> applied_;
  std::vector<Key> keys_;
  bool liveInput_ = true;
  bool down_ = false, pressedThisFrame_ = false, releasedThisFrame_ = false;
  Vec2 position_;
  float wheel_ = 0;
  InputDevice lastDevice_ = InputDevice::Pointer;
};

}  // namespace Engine
