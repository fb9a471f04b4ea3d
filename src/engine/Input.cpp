/*
 * Turns queued input events into per-frame state. BeginFrame clears the last frame's results, then
 * applies events from the front of the queue until one has to wait; KeyPressed searches the keys
 * gathered by that call. KeyFor maps pad buttons onto the same keys.
 */
#include "engine/Input.h"

#include <algorithm>

namespace Engine {

bool Input::KeyPressed(Key key) const { return std::find(keys_.begin(), keys_.end(), key) != keys_.end(); }

Key Input::KeyFor(PadButton button) {
  switch (button) {
    case PadButton::A:
      return Key::Enter;
    case PadButton::B:
      return Key::Back;
    case PadButton::Start:
      return Key::Pause;
    case PadButton::Up:
      return Key::Up;
    case PadButton::Down:
      return Key::Down;
    case PadButton::Left:
      return Key::Left;
    case PadButton::Right:
      return Key::Right;
  }
  return Key::Other;
}

// A frame takes at most one press or release, so a quick tap is not lost: down, up and a key
// queued together give the press in one call, the release and the key in the next.
void Input::BeginFrame() {
  pressedThisFrame_ = releasedThisFrame_ = false;
  keys_.clear();
  wheel_ = 0;
  applied_.clear();
  while (!queue_.empty()) {
    const InputEvent& e = queue_.front();
    bool stop = false;
    switch (e.kind) {
      case InputEvent::Kind::PointerDown:
        if (releasedThisFrame_ || pressedThisFrame_) {
          stop = true;
          break;
        }
        down_ = true;
        pressedThisFrame_ = true;
        position_ = e.position;
        break;
      case InputEvent::Kind::PointerUp:
        if (pressedThisFrame_ || releasedThisFrame_) {
          stop = true;
          break;
        }
        down_ = false;
        releasedThisFrame_ = true;
        position_ = e.position;
        break;
      case InputEvent::Kind::PointerMove:
        if (pressedThisFrame_ || releasedThisFrame_) {
          // a move after a press this frame belongs to the next frame's drag
          stop = true;
          break;
        }
        position_ = e.position;
        break;
      case InputEvent::Kind::KeyDown:
        keys_.push_back(e.key);
        break;
      case InputEvent::Kind::Wheel:
        wheel_ += e.position.y;
        break;
    }
    // The event stays at the front and holds back everything behind it, keys included, which
    // preserves the order.
    if (stop) break;
    // Must precede the pop, which destroys the element e refers to.
    applied_.push_back(e);
    queue_.pop_front();
  }
}

}  // namespace Engine
