// Internal: one depth-first walk of a canvas's tree shared by drawing and hit-testing, so both
// agree on layout, masks and group switches. Not for game code.
#pragma once

#include <functional>

#include "engine/Math.h"

namespace Engine {

class Canvas;
class Graphic;
class Node;

struct UiVisit {
  Graphic* graphic = nullptr;
  Affine toScreen;  // graphic's local space -> logical screen pixels
  Rect rect;        // graphic's local rect
  float alpha = 1;  // product of the groups above
  bool blocksRaycasts = true;
  bool clipped = false;
  Rect clip;             // logical screen pixels
  bool drawSelf = true;  // false for a mask's own graphic with showMaskGraphic off
};

// Visits every active, enabled graphic under the canvas in draw order. Nested canvases that
// override sorting are skipped (they are walked on their own).
void WalkCanvas(Canvas& canvas, const std::function<void(const UiVisit&)>& visit);

// Screen-space axis-aligned bounds of a local rect.
Rect ScreenBounds(const Affine& toScreen, const Rect& rect);

}  // namespace Engine
