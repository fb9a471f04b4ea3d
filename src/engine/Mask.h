// Clips the drawing and hit-testing of its node's children to the node's rect (its screen-space
// bounds). Masks inside masks clip to the overlap. The node's own graphic is drawn unless
// showMaskGraphic is false.
#pragma once

#include "engine/Math.h"
#include "engine/Node.h"

namespace Engine {

class Mask : public Component {
 public:
  bool showMaskGraphic = true;
  // The clip rect in logical screen pixels.
  Rect ScreenClipRect() const;
};

}  // namespace Engine
