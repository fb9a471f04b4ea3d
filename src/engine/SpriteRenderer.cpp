/*
 * Works out a sprite's extent in steps: a size, a rectangle placed around the pivot, then its
 * bounds through the node's matrix, or an identity-style default without a node.
 */
#include "engine/SpriteRenderer.h"

#include <algorithm>

namespace Engine {

Vec2 SpriteRenderer::LocalSize() const {
  if (size.x > 0 && size.y > 0) return size;
  return sprite ? sprite->WorldSize() : Vec2{};
}

Rect SpriteRenderer::LocalRect() const {
  Vec2 s = LocalSize();
  Vec2 pivot = sprite ? sprite->pivot : Vec2{0.5f, 0.5f};
  // A 2 by 1 size with a centred pivot gives the corner -1, -0.5.
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Rect SpriteRenderer::WorldBounds() const {
  Rect r = LocalRect();
  return MappedBounds(GetNode() ? GetNode()->WorldMatrix() : Affine{}, r);
}

}  // namespace Engine
