#include <gtest/gtest.h>

#include "engine/NineSlice.h"

using namespace Engine;

TEST(NineSlice, CornersKeepTheirSizeWhileTheMiddleStretches) {
  // A 200 x 100 sprite with borders 40 left, 10 top, 20 right, 30 bottom, drawn into 400 x 300.
  auto quads = NineSlice({0, 0, 400, 300}, {200, 100}, {40, 10, 20, 30});
  ASSERT_EQ(quads.size(), 9u);
  const SliceQuad& lowerLeft = quads[0];
  EXPECT_EQ(lowerLeft.position, (Rect{0, 0, 40, 30}));
  // Its texture part is the sprite's bottom-left 40 x 30 pixels: v from 70/100 down to 1.
  EXPECT_NEAR(lowerLeft.uv.x, 0, 1e-6f);
  EXPECT_NEAR(lowerLeft.uv.y, 0.7f, 1e-6f);
  EXPECT_NEAR(lowerLeft.uv.w, 0.2f, 1e-6f);
  EXPECT_NEAR(lowerLeft.uv.h, 0.3f, 1e-6f);
  const SliceQuad& centre = quads[4];
  EXPECT_EQ(centre.position, (Rect{40, 30, 340, 260}));
  EXPECT_NEAR(centre.uv.x, 0.2f, 1e-6f);
  EXPECT_NEAR(centre.uv.w, 0.7f, 1e-6f);
  const SliceQuad& upperRight = quads[8];
  EXPECT_EQ(upperRight.position, (Rect{380, 290, 20, 10}));
  EXPECT_NEAR(upperRight.uv.y, 0, 1e-6f);
  // The quads tile the rect exactly.
  float area = 0;
  for (auto& q : quads) area += q.position.w * q.position.h;
  EXPECT_NEAR(area, 400 * 300, 1e-2f);
}

TEST(NineSlice, SmallRectsShrinkCornersAndWidthOnlyBordersDropRows) {
  // Narrower than left + right: both corners shrink in proportion and the middle column vanishes.
  auto quads = NineSlice({10, 0, 30, 200}, {100, 100}, {40, 0, 20, 0});
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_NEAR(quads[0].position.w, 20, 1e-4f);
  EXPECT_NEAR(quads[1].position.x, 30, 1e-4f);
  EXPECT_NEAR(quads[1].position.w, 10, 1e-4f);
  // Border scale (pixels-per-unit) applies to the drawn border only, not to the texture part.
  auto scaled = NineSlice({0, 0, 400, 100}, {240, 104}, {52, 0, 52, 0}, 0.5f);
  ASSERT_EQ(scaled.size(), 3u);
  EXPECT_NEAR(scaled[0].position.w, 26, 1e-4f);
  EXPECT_NEAR(scaled[0].uv.w, 52.f / 240, 1e-6f);
  EXPECT_TRUE(NineSlice({0, 0, 0, 10}, {10, 10}, {1, 1, 1, 1}).empty());
}

TEST(NineSlice, FitAndFill) {
  EXPECT_EQ(FitPreserveAspect({0, 0, 200, 100}, {50, 50}), (Rect{50, 0, 100, 100}));
  EXPECT_EQ(FitPreserveAspect({0, 0, 200, 100}, {50, 50}, {0, 0}), (Rect{0, 0, 100, 100}));
  std::vector<SliceQuad> one{{{0, 0, 200, 40}, {0, 0, 1, 1}}};
  auto left = FillHorizontal(one, {0, 0, 200, 40}, 0.25f);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].position, (Rect{0, 0, 50, 40}));
  EXPECT_NEAR(left[0].uv.w, 0.25f, 1e-6f);
  auto right = FillHorizontal(one, {0, 0, 200, 40}, 0.25f, true);
  EXPECT_EQ(right[0].position, (Rect{150, 0, 50, 40}));
  EXPECT_NEAR(right[0].uv.x, 0.75f, 1e-6f);
  EXPECT_TRUE(FillHorizontal(one, {0, 0, 200, 40}, 0).empty());
  EXPECT_EQ(FillHorizontal(one, {0, 0, 200, 40}, 7).at(0).position, one[0].position);  // clamped
}
