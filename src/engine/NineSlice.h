// Pure geometry for UI images: 9-slice quads, aspect fitting and fills. Positions are rects in
// the image's local space (y up); texture coordinates are fractions of the sprite with v going
// down from its top edge, as textures store them.
#pragma once

#include <vector>

#include "engine/Math.h"
#include "engine/Sprite.h"

namespace Engine {

struct SliceQuad {
  Rect position;  // local units, y up
  Rect uv;        // x, y = top-left texture fraction; w, h = extent
};

// Texture fraction of a part of the sprite given in sprite pixels from its lower-left (y up).
Rect SpritePixelsToUv(const Rect& pixels, Vec2 spriteSize);

// Up to nine quads covering rect: corners keep their border size times borderScale (scaled down
// together when the rect is smaller than the borders), edges stretch along one axis, the centre
// along both. Empty rows and columns are left out.
std::vector<SliceQuad> NineSlice(const Rect& rect, Vec2 spriteSize, SpriteBorder border, float borderScale = 1);

// The largest rect of the sprite's aspect inside rect, placed by the pivot (0.5 centres it).
Rect FitPreserveAspect(const Rect& rect, Vec2 spriteSize, Vec2 pivot = {0.5f, 0.5f});

// Cuts quads to the left fraction (or right fraction when fromRight) of rect's width, texture
// coordinates cut with them: a horizontal fill for progress bars.
std::vector<SliceQuad> FillHorizontal(const std::vector<SliceQuad>& quads, const Rect& rect, float amount,
                                      bool fromRight = false);

}  // namespace Engine
