// An orthographic camera on a node: the node's world position is the centre of the view and
// orthographicSize is half the view's height in world units, mapped to half the screen height.
// Screen coordinates are pixels of the logical screen (Runtime::ScreenSize(), origin top-left,
// y down); world coordinates have y up.
#pragma once

#include <climits>

#include "engine/Math.h"
#include "engine/Node.h"

namespace Engine {

class Camera : public Component {
 public:
  Camera();
  ~Camera() override;

  float orthographicSize = 5;                    // half-height of the view in world units
  Color backgroundColor{0.16f, 0.09f, 0.2f, 1};  // cleared behind everything when this is the main camera

  // World sprites and particles from this sorting order up are clipped to a rect of the screen
  // (pieces that enter a board from above stay unseen until they cross its edge).
  bool clipWorld = false;
  int clipFromOrder = 0;
  Rect worldClip;  // logical screen pixels
  // World sprites up to this sorting order seldom change (a backdrop, a board's squares): a window
  // backend may keep them drawn in one screen-sized texture and draw them again only when they change.
  int stillUpToOrder = INT_MIN;

  // World point -> screen pixel (z ignored).
  Vec2 WorldToScreen(Vec2 world) const;
  Vec2 WorldToScreen(Vec3 world) const { return WorldToScreen(world.xy()); }
  // Screen pixel -> world point on the z = 0 plane.
  Vec3 ScreenToWorld(Vec2 screen) const;
  // Screen pixels per world unit.
  float PixelsPerUnit() const;
  // The visible world rectangle.
  Rect WorldViewRect() const;
  // Screen size used for the mapping (the current runtime's, or 720 x 1280 with none).
  Vec2 ScreenSize() const;

  // The camera whose node is tagged "MainCamera", else the first active camera made; null when none.
  static Camera* Main();
};

}  // namespace Engine
