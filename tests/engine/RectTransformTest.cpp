/*
 * Checks how anchors, pivot, size and offsets turn into rectangles, first in canvas units and then
 * in screen pixels. The tests set fields on a RectTransform and read the rect back without running
 * a frame, so layout has to be worked out when it is asked for. The fixture's canvas measures 720
 * x 1280 units with y up, and the expected numbers follow from that size. The last test builds its
 * own runtime with a taller screen to check the scale factor and the conversions between the two
 * spaces.
 */
#include <gtest/gtest.h>

#include "engine/Canvas.h"
#include "engine/HeadlessBackend.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"

using namespace Engine;

namespace {

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.w, w, 1e-3f);
  EXPECT_NEAR(r.h, h, 1e-3f);
}

// Canvas under a default runtime; rt comes first because the canvas node is created from it.
struct RectLayout : ::testing::Test {
  Runtime rt;
  Node* canvasNode = rt.CreateNode("Canvas");
  Canvas* canvas = canvasNode->AddComponent<Canvas>();

  RectTransform* Child(Node* parent, const char* name) {
    return parent->CreateChild(name)->AddComponent<RectTransform>();
  }
};

}  // namespace

TEST_F(RectLayout, AnchorsPivotAndStretchPlaceRectsInCanvasUnits) {
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Rect expected;  // canvas units, y up
  };
  // Size is the anchor span times the parent's size plus sizeDelta, and the pivot sits at the
  // anchor point plus anchoredPosition. Full stretch: 720 - 40 = 680 wide, centred on 360, so x =
  // 360 - 340 = 20. Top-left: the pivot lands at (20, 1280 - 30 = 1250) and the box hangs 50 below
  // it, so y = 1200.
  const Case cases[] = {
      {"centred box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {260, 590, 200, 100}},
      {"top-left corner, pivot top-left", {0, 1}, {0, 1}, {0, 1}, {100, 50}, {20, -30}, {20, 1200, 100, 50}},
      {"bottom-right, pivot at its corner", {1, 0}, {1, 0}, {1, 0}, {100, 50}, {-10, 10}, {610, 10, 100, 50}},
      {"full stretch with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -60}, {0, 0}, {20, 30, 680, 1220}},
      {"horizontal stretch at the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 120}, {0, 0}, {0, 1160, 720, 120}},
      {"stretch with a pivot off centre moves by anchoredPosition",
       {0, 0},
       {1, 0},
       {0, 0},
       {-100, 80},
       {50, 0},
       {50, 0, 620, 80}},
  };
  for (const Case& c : cases) {
    // The boxes pile up under one canvas; siblings do not affect each other's rects.
    SCOPED_TRACE(c.name);
    auto* box = Child(canvasNode, c.name);
    box->anchorMin = c.anchorMin;
    box->anchorMax = c.anchorMax;
    box->pivot = c.pivot;
    box->sizeDelta = c.sizeDelta;
    box->anchoredPosition = c.anchoredPosition;
    ExpectRect(box->GetWorldRect(), c.expected.x, c.expected.y, c.expected.w, c.expected.h);
  }
}

TEST_F(RectLayout, NestedRectsFollowTheirParentsScaleAndLocalOffset) {
  auto* panel = Child(canvasNode, "Panel");
  panel->SetAnchoredBox({0.5f, 0.5f}, {400, 300}, {0, 100});
  auto* inner = Child(panel->GetNode(), "Inner");
  // The insets run left, bottom, right, top. The panel spans x 160 to 560 and y 590 to 890, so the
  // inner rect starts at (170, 610) and measures 400 - 40 by 300 - 60.
  inner->Stretch(10, 20, 30, 40);
  ExpectRect(inner->GetWorldRect(), 170, 610, 360, 240);

  // Scale about the panel's pivot (the canvas centre + 100 up), and localPosition adds to the layout.
  panel->GetNode()->localScale = {0.5f, 0.5f, 1};
  // The pivot stays at (360, 740) while the size halves, so x = 360 - 100 and y = 740 - 75.
  ExpectRect(panel->GetWorldRect(), 260, 665, 200, 150);
  panel->GetNode()->localScale = {1, 1, 1};
  panel->GetNode()->localPosition = {-60, 0, 0};
  ExpectRect(panel->GetWorldRect(), 100, 590, 400, 300);

  // A plain node (no RectTransform) passes its parent's rect through.
  Node* plain = panel->GetNode()->CreateChild("Plain");
  auto* deep = Child(plain, "Deep");
  // Without arguments the insets are zero, so the rect equals the panel's, including its shift of
  // -60.
  deep->Stretch();
  ExpectRect(deep->GetWorldRect(), 100, 590, 400, 300);
}

TEST_F(RectLayout, OffsetsAndSizeWithAnchorsRoundTrip) {
  auto* bar = Child(canvasNode, "Bar");
  bar->anchorMin = {0, 0.5f};
  bar->anchorMax = {1, 0.5f};
  // Offsets are measured from the anchors, here a horizontal line at half height: the bar runs
  // from 20 below it to 20 above, and its width is 720 - 10 - 30 = 680.
  bar->SetOffsetMin({10, -20});
  bar->SetOffsetMax({-30, 20});
  EXPECT_NEAR(bar->Size().x, 680, 1e-3f);
  EXPECT_NEAR(bar->Size().y, 40, 1e-3f);
  EXPECT_NEAR(bar->OffsetMin().x, 10, 1e-3f);
  EXPECT_NEAR(bar->OffsetMax().y, 20, 1e-3f);
  bar->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
  EXPECT_NEAR(bar->Size().x, 300, 1e-3f);
  // The anchors still span the full 720, so a width of 300 needs a sizeDelta of 300 - 720.
  EXPECT_NEAR(bar->sizeDelta.x, -420, 1e-3f);
}

TEST(CanvasScaling, MatchBlendsWidthAndHeightInLogSpace) {
  // A 1080 x 1920 screen against 720 x 1280: both ratios 1.5.
  EXPECT_NEAR(Canvas::ComputeScaleFactor({1080, 1920}, {720, 1280}, 0), 1.5f, 1e-5f);
  // A wide 1440 x 1280 screen: width ratio 2, height ratio 1; halfway in log space is sqrt(2).
  EXPECT_NEAR(Canvas::ComputeScaleFactor({1440, 1280}, {720, 1280}, 0), 2.f, 1e-5f);
  EXPECT_NEAR(Canvas::ComputeScaleFactor({1440, 1280}, {720, 1280}, 1), 1.f, 1e-5f);
  EXPECT_NEAR(Canvas::ComputeScaleFactor({1440, 1280}, {720, 1280}, 0.5f), std::sqrt(2.f), 1e-5f);

  RuntimeOptions o;
  o.backend = std::make_unique<HeadlessBackend>(Vec2{1080, 2340});
  Runtime rt(std::move(o));
  auto* canvas = rt.CreateNode("Canvas")->AddComponent<Canvas>();
  canvas->matchWidthOrHeight = 0;  // fit the width: the canvas is taller than the reference
  EXPECT_NEAR(canvas->CanvasSize().x, 720, 1e-3f);
  // The scale is 1080 / 720 = 1.5, so the canvas is 2340 / 1.5 = 1560 units high.
  EXPECT_NEAR(canvas->CanvasSize().y, 1560, 1e-3f);
  auto* top = canvas->GetNode()->CreateChild("Top")->AddComponent<RectTransform>();
  // The pivot follows the anchor here. With a centred pivot half the box would stick out above the
  // screen and y would be -75.
  top->SetAnchoredBox({0.5f, 1}, {100, 100});
  Rect screen = top->GetScreenRect();
  EXPECT_NEAR(screen.y, 0, 1e-3f);  // anchored to the top edge of the real screen
  EXPECT_NEAR(screen.w, 150, 1e-3f);
  // Screen y grows downwards and canvas y upwards, so the bottom row of pixels maps to 0.
  EXPECT_NEAR(canvas->ScreenToCanvas({540, 2340}).y, 0, 1e-3f);
  EXPECT_NEAR(canvas->CanvasToScreen({360, 1560}).x, 540, 1e-3f);
}
