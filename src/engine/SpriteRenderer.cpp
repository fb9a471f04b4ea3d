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
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Rect SpriteRenderer::WorldBounds() const {
  Rect r = LocalRect();
  Affine m = GetNode() ? GetNode()->WorldMatrix() : Affine{};
  Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x, r.y + r.h}), m.Apply({r.x + r.w, r.y + r.h}), m.Apply({r.x + r.w, r.y})};
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x);
    x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y);
    y1 = std::max(y1, c[i].y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace Engine
