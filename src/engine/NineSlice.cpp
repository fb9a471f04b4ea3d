/*
 * Turns a rect and a sprite's size and borders into textured quads, keeping no state between
 * calls. NineSlice cuts the sprite in pixels with y up and passes each cell through
 * SpritePixelsToUv, which flips it to v down. FillHorizontal trims such a finished list, so
 * slicing comes before filling.
 */
#include "engine/NineSlice.h"

namespace Engine {

Rect SpritePixelsToUv(const Rect& pixels, Vec2 spriteSize) {
  if (spriteSize.x <= 0 || spriteSize.y <= 0) return {0, 0, 1, 1};
  // The part's top edge, y + h, sets its v: in a sprite 100 high, y 0 and h 20 give v 0.8 and
  // extent 0.2.
  return {pixels.x / spriteSize.x, (spriteSize.y - (pixels.y + pixels.h)) / spriteSize.y, pixels.w / spriteSize.x,
          pixels.h / spriteSize.y};
}

std::vector<SliceQuad> NineSlice(const Rect& rect, Vec2 spriteSize, SpriteBorder border, float borderScale) {
  std::vector<SliceQuad> out;
  if (rect.w <= 0 || rect.h <= 0) return out;
  float l = border.left * borderScale, r = border.right * borderScale;
  float b = border.bottom * borderScale, t = border.top * borderScale;
  // A rect narrower than its borders shrinks the corners together instead of folding them over.
  if (l + r > rect.w && l + r > 0) {
    // Borders of 30 and 10 in a width of 20 give f = 0.5: corners of 15 and 5, and a middle column
    // without width that the loop skips.
    float f = rect.w / (l + r);
    l *= f;
    r *= f;
  }
  if (b + t > rect.h && b + t > 0) {
    float f = rect.h / (b + t);
    b *= f;
    t *= f;
  }
  const float xs[4] = {rect.x, rect.x + l, rect.x + rect.w - r, rect.x + rect.w};
  const float ys[4] = {rect.y, rect.y + b, rect.y + rect.h - t, rect.y + rect.h};
  const float us[4] = {0, border.left, spriteSize.x - border.right, spriteSize.x};
  const float vs[4] = {0, border.bottom, spriteSize.y - border.top, spriteSize.y};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      Rect pos{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
      Rect src{us[col], vs[row], us[col + 1] - us[col], vs[row + 1] - vs[row]};
      if (pos.w <= 0 || pos.h <= 0 || src.w <= 0 || src.h <= 0) continue;
      out.push_back({pos, SpritePixelsToUv(src, spriteSize)});
    }
  }
  return out;
}

Rect FitPreserveAspect(const Rect& rect, Vec2 spriteSize, Vec2 pivot) {
  if (spriteSize.x <= 0 || spriteSize.y <= 0 || rect.w <= 0 || rect.h <= 0) return rect;
  // The smaller ratio makes both sides fit: a 50 by 50 sprite in 200 by 100 gets s = 2, leaving
  // 100 of width for pivot.x to share out.
  float s = std::min(rect.w / spriteSize.x, rect.h / spriteSize.y);
  float w = spriteSize.x * s, h = spriteSize.y * s;
  return {rect.x + (rect.w - w) * pivot.x, rect.y + (rect.h - h) * pivot.y, w, h};
}

std::vector<SliceQuad> FillHorizontal(const std::vector<SliceQuad>& quads, const Rect& rect, float amount,
                                      bool fromRight) {
  amount = Clamp01(amount);
  float x0 = fromRight ? rect.x + rect.w * (1 - amount) : rect.x;
  float x1 = fromRight ? rect.x + rect.w : rect.x + rect.w * amount;
  std::vector<SliceQuad> out;
  for (const SliceQuad& q : quads) {
    float a = std::max(q.position.x, x0), b = std::min(q.position.x + q.position.w, x1);
    if (b <= a) continue;
    // Quads without width were dropped above, so the division holds. Filling 0.25 from the right
    // of a quad spanning 0 to 100 gives f0 = 0.75 and f1 = 1.
    float f0 = (a - q.position.x) / q.position.w, f1 = (b - q.position.x) / q.position.w;
    SliceQuad c = q;
    c.position.x = a;
    c.position.w = b - a;
    c.uv.x = q.uv.x + q.uv.w * f0;
    c.uv.w = q.uv.w * (f1 - f0);
    out.push_back(c);
  }
  return out;
}

}  // namespace Engine
