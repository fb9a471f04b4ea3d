// The root of a UI tree in screen space. A root canvas fills the screen; its units are the
// reference resolution's pixels, scaled to the real screen by blending the width and height
// ratios (matchWidthOrHeight 0 = fit the width, 1 = fit the height, in between logarithmically).
// Canvases draw after the world, lowest sortingOrder first (unless sortWithWorld puts one among
// the world's sprites); a nested canvas with overrideSorting draws at its own order. Adding a canvas makes sure the UI
// event system runs.
#pragma once

#include <vector>

#include "engine/Math.h"
#include "engine/Node.h"

namespace Engine {

class Runtime;

class Canvas : public Component {
 public:
  int sortingOrder = 0;
  bool overrideSorting = false;  // nested canvases only: draw at this canvas's own order
  // Drawn among the world's sprites at its sortingOrder instead of after the world (a guide
  // layer that board pieces with a higher order can rise above). Hit-testing is unchanged.
  bool sortWithWorld = false;
  Vec2 referenceResolution{720, 1280};
  float matchWidthOrHeight = 0;

  // Reference units -> screen pixels (of the root canvas).
  float ScaleFactor() const;
  // The root canvas's size in canvas units.
  Vec2 CanvasSize() const;
  // Logical screen pixel (top-left, y down) <-> canvas point (lower-left, y up).
  Vec2 ScreenToCanvas(Vec2 screen) const;
  Vec2 CanvasToScreen(Vec2 canvas) const;
  bool IsRootCanvas() const;
  Canvas* RootCanvas() const;
  // Sorting order this canvas draws at (its own when root or overriding, else its root's).
  int EffectiveSortingOrder() const;
  // Screen size the canvas scales to (the current runtime's; 720 x 1280 with none).
  static Vec2 ScreenSize();
  // Reference -> screen scale for a screen size (pure).
  static float ComputeScaleFactor(Vec2 screen, Vec2 reference, float match);

  // Active root canvases and overriding nested canvases of a runtime's scene and persistent
  // trees, in draw order (sorting order, then tree order).
  static std::vector<Canvas*> Collect(Runtime& rt);

 protected:
  void Awake() override;
};

}  // namespace Engine
