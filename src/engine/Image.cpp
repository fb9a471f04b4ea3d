/*
 * Turns an image's settings into quads and hands them to the mesh. BuildQuads settles the
 * geometry, and Populate adds colour and the pixel size to rasterise the sprite at. Both test for
 * the sliced case with the same condition, which must stay the same in both places.
 */
#include "engine/Image.h"

#include "engine/DrawList.h"
#include "engine/RectTransform.h"

namespace Engine {

void Image::SetSprite(std::string_view path) { sprite = LoadSprite(path); }

void Image::SetNativeSize() {
  RectTransform* rt = GetRectTransform();
  if (!rt || !sprite) return;
  rt->anchorMax = rt->anchorMin;
  // 100 pixels per unit maps one to one; a 200-pixel sprite at 50 per unit becomes 400 wide.
  rt->sizeDelta = sprite->size * (100.f / sprite->pixelsPerUnit);
}

namespace {
// A multiplier of zero or less counts as 1. At 200 pixels per unit and multiplier 2 the scale is
// 0.25.
float BorderScale(const Sprite& s, float multiplier) {
  float m = multiplier > 0 ? multiplier : 1;
  return (100.f / s.pixelsPerUnit) / m;
}
}  // namespace

std::vector<SliceQuad> Image::BuildQuads() const {
  Rect rect = RectTransform::NodeRect(GetNode());
  std::vector<SliceQuad> quads;
  if (rect.w <= 0 || rect.h <= 0) return quads;
  float fill = Clamp01(fillAmount);
  if (fill <= 0) return quads;
  if (sprite && type == Type::Sliced && !sprite->border.IsZero()) {
    // The filled part keeps its rounded ends: slice the shortened rect instead of cutting the image.
    Rect r = rect;
    if (fill < 1) {
      r.w = rect.w * fill;
      // Keeps the right edge fixed: width 200 at fill 0.25 leaves 50, starting 150 further right.
      if (fillFromRight) r.x = rect.x + rect.w - r.w;
    }
    return NineSlice(r, sprite->size, sprite->border, BorderScale(*sprite, pixelsPerUnitMultiplier));
  }
  Rect r = rect;
  if (sprite && preserveAspect) {
    RectTransform* rt = GetRectTransform();
    r = FitPreserveAspect(rect, sprite->size, rt ? rt->pivot : Vec2{0.5f, 0.5f});
  }
  quads.push_back({r, {0, 0, 1, 1}});
  // Cuts the fitted rect, not the node's, so the fill fraction refers to the visible picture.
  if (fill < 1) quads = FillHorizontal(quads, r, fill, fillFromRight);
  return quads;
}

void Image::Populate(UiMesh& mesh) const {
  auto quads = BuildQuads();
  if (quads.empty()) return;
  if (!sprite) {
    for (auto& q : quads) mesh.AddSolid(q.position, color);
    return;
  }
  Vec2 raster;
  float px = mesh.PixelScale();
  if (type == Type::Sliced && !sprite->border.IsZero()) {
    // Sized from the whole sprite at its border scale, so stretching the rect does not change the
    // raster size.
    raster = sprite->size * (BorderScale(*sprite, pixelsPerUnitMultiplier) * px);
  } else {
    Rect r = RectTransform::NodeRect(GetNode());
    if (preserveAspect) r = FitPreserveAspect(r, sprite->size);
    // Takes the unfilled size, so a changing fill amount keeps the same raster size.
    raster = {r.w * px, r.h * px};
  }
  for (auto& q : quads) mesh.AddSpriteQuad(sprite, q.position, q.uv, color, raster);
}

}  // namespace Engine
