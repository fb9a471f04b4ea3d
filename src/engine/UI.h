// UI hit-testing and pointer events.
//
// UI::Raycast finds the top-most graphic under a screen pixel: canvases from the highest sorting
// order down, within a canvas the last drawn first; a graphic counts when it is active, a
// raycast target, inside its rect and every mask above it, and no CanvasGroup above lets hits
// through. The EventSystem (added to the persistent nodes when the first canvas wakes) turns the
// frame's pointer input into calls on IPointerHandler components: the first handler on the hit
// graphic's node or above it gets down, up, and a click when the release lands on the same handler.
#pragma once

#include <vector>

#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Weak.h"

namespace Engine {

class Graphic;
class Runtime;

struct PointerEvent {
  Vec2 position;           // logical screen pixels
  Vec2 pressPosition;      // where the press began
  Node* target = nullptr;  // the graphic's node that was hit
};

class IPointerHandler {
 public:
  virtual ~IPointerHandler() = default;
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
};

namespace UI {
// Top-most hit-testable graphic at a logical screen pixel; null when none.
Graphic* Raycast(Vec2 screenPixel);
// Every graphic hit, top-most first.
std::vector<Graphic*> RaycastAll(Vec2 screenPixel);
// True when a UI graphic takes the pointer at this pixel (the world should then ignore it).
bool IsPointerOverUI(Vec2 screenPixel);
// The first enabled IPointerHandler on the node or above it; null when none.
IPointerHandler* FindHandler(Node* node, Node** owner = nullptr);
}  // namespace UI

class EventSystem : public Behaviour {
 public:
  // The runtime's event system, made under its persistent root on first use.
  static EventSystem* Ensure(Runtime& rt);
  // The event system of the current runtime; null when none was made.
  static EventSystem* Current();

  // Node of the handler pressed and not yet released; null when none.
  Node* PressedNode() const { return pressedOwner_.Get(); }
  // Forgets the press in progress: its handler gets OnPointerUp now and no click follows (a drag
  // that scrolls a list must not also press the button it started on).
  void CancelPress();
  // Processes the frame's pointer input (Update does this).
  void Process();
  void Update() override { Process(); }

 private:
  Weak<Node> pressedOwner_;
  Vec2 pressPosition_;
};

}  // namespace Engine
