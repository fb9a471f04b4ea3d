// A sprite in a UI rect: stretched (Simple), 9-sliced with its corners kept (Sliced), or cut
// horizontally by fillAmount (progress bars). With preserveAspect a simple image keeps the
// sprite's shape inside the rect. A null sprite draws a plain colour rect, like an untextured panel.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/Graphic.h"
#include "engine/NineSlice.h"
#include "engine/Sprite.h"

namespace Engine {

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced };

  std::shared_ptr<Sprite> sprite;
  Type type = Type::Simple;
  bool preserveAspect = false;
  float fillAmount = 1;  // 0..1 of the width, shown from the left (or right with fillFromRight)
  bool fillFromRight = false;
  float pixelsPerUnitMultiplier = 1;  // scales the 9-slice borders

  // Loads the sprite by content path (a logged miss leaves it null).
  void SetSprite(std::string_view path);
  // Sets the rect's size to the sprite's pixel size.
  void SetNativeSize();
  // Geometry in local space (pure; what Populate draws).
  std::vector<SliceQuad> BuildQuads() const;

  void Populate(UiMesh& mesh) const override;
};

}  // namespace Engine
