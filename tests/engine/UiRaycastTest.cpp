/*
 * Builds small canvas trees and checks that touches and drawing agree on what lies on top, what is
 * clipped and what is see-through. Tests place images by screen pixel through Box, then ask
 * UI::Raycast for the graphic under a point or BuildDrawList for the resulting batches. Button
 * tests feed presses and releases through the runtime's input, which take effect when a frame
 * runs. Screen y grows downwards while rect y grows upwards, and the helpers do that conversion.
 */
#include <gtest/gtest.h>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/DrawList.h"
#include "engine/Image.h"
#include "engine/Mask.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/UI.h"

using namespace Engine;

namespace {

// The test framework builds a new fixture for each test, so the runtime starts without nodes or
// canvases from another test.
struct UiHits : ::testing::Test {
  Runtime rt;

  Canvas* MakeCanvas(const char* name, int order) {
    auto* c = rt.CreateNode(name)->AddComponent<Canvas>();
    c->sortingOrder = order;
    return c;
  }
  // An image box centred at a screen pixel (canvas = screen at 720 x 1280), anchored to the
  // lower-left corner of its parent's rect.
  Image* Box(Node* parent, const char* name, Vec2 screenCentre, Vec2 size) {
    Rect pr = RectTransform::NodeRect(parent);
    // The parent's lower-left corner in canvas space, read once at this moment. The parent must
    // therefore have its final place and size before a box is put into it.
    Vec2 corner = RectTransform::NodeToCanvas(parent).Apply({pr.x, pr.y});
    Node* n = parent->CreateChild(name);
    auto* box = n->AddComponent<RectTransform>();
    // Flips y and makes the point relative to the parent's corner. For Content inside the 200 x
    // 200 Viewport, the corner is (260, 540), so screen (360, 640) becomes the offset (100, 100).
    box->SetAnchoredBox({0, 0}, size, Vec2{screenCentre.x, 1280 - screenCentre.y} - corner);
    box->pivot = {0.5f, 0.5f};
    return n->AddComponent<Image>();
  }
  // Runs a frame after the press and another after the release, so the two are handled separately.
  void Click(Vec2 down, Vec2 up) {
    rt.GetInput().PointerDown(down);
    rt.Frame();
    rt.GetInput().PointerUp(up);
    rt.Frame();
  }
};

}  // namespace

// At y 640, Back spans x 160 to 560, Front 310 to 410 and LaterSibling 450 to 550. So 360 and 500
// each lie on two graphics, 250 on Back alone, and (50, 50) on nothing.
TEST_F(UiHits, RaycastTakesTheTopMostHitTestableGraphic) {
  Canvas* low = MakeCanvas("Low", 0);
  Canvas* high = MakeCanvas("High", 5);
  Image* back = Box(low->GetNode(), "Back", {360, 640}, {400, 400});
  Image* front = Box(back->GetNode(), "Front", {360, 640}, {100, 100});
  Image* later = Box(low->GetNode(), "LaterSibling", {500, 640}, {100, 100});
  EXPECT_EQ(UI::Raycast({360, 640}), front);  // a child draws over its parent
  EXPECT_EQ(UI::Raycast({500, 640}), later);  // a later sibling over an earlier one
  EXPECT_EQ(UI::Raycast({250, 640}), back);
  EXPECT_EQ(UI::Raycast({50, 50}), nullptr);

  Image* overlay = Box(high->GetNode(), "Overlay", {360, 640}, {60, 60});
  EXPECT_EQ(UI::Raycast({360, 640}), overlay);  // a higher canvas order wins over tree order
  // Still drawn, but skipped by the ray cast, so the hit falls through to the lower canvas.
  overlay->raycastTarget = false;
  EXPECT_EQ(UI::Raycast({360, 640}), front);
  front->GetNode()->SetActive(false);
  EXPECT_EQ(UI::Raycast({360, 640}), back);
  // Lists the hits from top to bottom, with the parent behind the box that covers it.
  auto all = UI::RaycastAll({500, 640});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], later);
  EXPECT_EQ(all[1], back);
}

TEST_F(UiHits, AGraphicScaledToNothingTakesNoHits) {
  Canvas* canvas = MakeCanvas("Canvas", 0);
  Image* back = Box(canvas->GetNode(), "Back", {360, 640}, {400, 400});
  // Covers the whole screen and comes after Back, so it would take both touches below if its zero
  // scale were overlooked. A zero scale cannot be inverted to bring a point into local space,
  // which makes this a case of its own.
  Image* blocker = Box(canvas->GetNode(), "Blocker", {360, 640}, {2000, 2000});
  blocker->GetNode()->localScale = {0, 0, 0};
  EXPECT_EQ(UI::Raycast({360, 640}), back);
  EXPECT_EQ(UI::Raycast({10, 10}), nullptr);
  blocker->GetNode()->localScale = {1, 1, 1};
  // At full size the same box does take the touch, so the null above came from the scale and not
  // from the setup.
  EXPECT_EQ(UI::Raycast({10, 10}), blocker);
}

TEST_F(UiHits, MasksClipHitsAndDrawingToTheirRect) {
  Canvas* c = MakeCanvas("Canvas", 0);
  Image* viewport = Box(c->GetNode(), "Viewport", {360, 640}, {200, 200});
  viewport->GetNode()->AddComponent<Mask>()->showMaskGraphic = false;
  // Keeps the viewport's own image from answering, so hits below can only come from Content.
  viewport->raycastTarget = false;
  // Spans x 60 to 660 while the mask spans 260 to 460, so x 600 is on the content but clipped
  // away.
  Image* content = Box(viewport->GetNode(), "Content", {360, 640}, {600, 100});
  EXPECT_EQ(UI::Raycast({360, 640}), content);
  EXPECT_EQ(UI::Raycast({600, 640}), nullptr);  // outside the mask, though inside the content

  DrawList list;
  BuildDrawList(rt, list);
  ASSERT_EQ(list.items.size(), 1u);  // the mask's own graphic is hidden
  EXPECT_TRUE(list.items[0].clipped);
  // The clip is the mask's rect in pixels: 360 - 100 = 260 and 640 - 100 = 540.
  EXPECT_EQ(list.items[0].clip, (Rect{260, 540, 200, 200}));
  EXPECT_EQ(list.items[0].node, content->GetNode());
}

TEST_F(UiHits, GroupsMultiplyAlphaAndCanLetHitsThrough) {
  Canvas* c = MakeCanvas("Canvas", 0);
  Image* under = Box(c->GetNode(), "Under", {360, 640}, {300, 300});
  Node* dialog = c->GetNode()->CreateChild("Dialog");
  auto* outer = dialog->AddComponent<CanvasGroup>();
  Node* inner = dialog->CreateChild("Inner");
  auto* innerGroup = inner->AddComponent<CanvasGroup>();
  Image* top = Box(inner, "Top", {360, 640}, {100, 100});
  top->color.a = 0.8f;
  outer->alpha = 0.5f;
  innerGroup->alpha = 0.5f;

  DrawList list;
  BuildDrawList(rt, list);
  ASSERT_EQ(list.items.size(), 1u);  // two solid quads batch together
  // Six vertices to a quad, so index 0 belongs to Under and index 6 to Top. Alpha is carried in
  // the vertex colours, which lets quads of different opacity share a batch.
  ASSERT_EQ(list.items[0].vertices.size(), 12u);
  EXPECT_NEAR(list.items[0].vertices[0].color.a, 1.0f, 1e-5f);
  // Image alpha times both groups: 0.8 * 0.5 * 0.5 = 0.2. Under lies outside the groups and keeps
  // 1.
  EXPECT_NEAR(list.items[0].vertices[6].color.a, 0.2f, 1e-5f);

  EXPECT_EQ(UI::Raycast({360, 640}), top);
  // The outer group's refusal reaches Top through the inner group, although the inner one has not
  // changed.
  outer->blocksRaycasts = false;
  EXPECT_EQ(UI::Raycast({360, 640}), under);
  // Cuts the inner group off from the outer one, so only its own setting decides and Top is hit
  // again.
  innerGroup->ignoreParentGroups = true;
  EXPECT_EQ(UI::Raycast({360, 640}), top);
  innerGroup->ignoreParentGroups = false;
  outer->alpha = 0;  // a fully transparent group still blocks when asked to: alpha is not hit-testing
  outer->blocksRaycasts = true;
  EXPECT_EQ(UI::Raycast({360, 640}), top);
}

TEST_F(UiHits, ButtonClicksOnPressAndReleaseOverTheSameButton) {
  Canvas* c = MakeCanvas("Canvas", 0);
  Image* aImage = Box(c->GetNode(), "A", {200, 640}, {150, 100});
  Image* bImage = Box(c->GetNode(), "B", {500, 640}, {150, 100});
  auto* a = aImage->GetNode()->AddComponent<Button>();
  auto* b = bImage->GetNode()->AddComponent<Button>();
  Image* label = Box(aImage->GetNode(), "Icon", {200, 640}, {40, 40});  // a child graphic passes clicks up
  int aClicks = 0, bClicks = 0;
  a->onClick.AddListener([&] { ++aClicks; });
  b->onClick.AddListener([&] { ++bClicks; });

  rt.GetInput().PointerDown({200, 640});
  rt.Frame();
  EXPECT_TRUE(a->IsPressed());
  EXPECT_NEAR(a->GetNode()->localScale.x, a->pressedScale, 1e-5f);
  EXPECT_EQ(aImage->stateTint, a->pressedColor);
  // Not the point of the press, but still on A, which spans x 125 to 275 and y 590 to 690. The
  // click depends on the button, not on the exact pixel.
  rt.GetInput().PointerUp({210, 650});
  rt.Frame();
  EXPECT_EQ(aClicks, 1);
  EXPECT_FALSE(a->IsPressed());
  EXPECT_NEAR(a->GetNode()->localScale.x, 1, 1e-5f);

  Click({200, 640}, {500, 640});  // dragged off onto another button: no click anywhere
  EXPECT_EQ(aClicks, 1);
  EXPECT_EQ(bClicks, 0);
  // Confirms that the icon, not the button's own image, is what the next click lands on.
  ASSERT_EQ(UI::Raycast({200, 640}), label);
  Click({200, 640}, {200, 640});  // the icon is hit; the button above it takes the click
  EXPECT_EQ(aClicks, 2);

  // The group's flag and the button's own flag are switched off one at a time, so each is shown to
  // block clicks alone. Only with both on does the count reach 1.
  b->GetNode()->AddComponent<CanvasGroup>()->interactable = false;
  Click({500, 640}, {500, 640});
  EXPECT_EQ(bClicks, 0);
  EXPECT_FALSE(b->IsInteractable());
  b->GetNode()->GetComponent<CanvasGroup>()->interactable = true;
  b->interactable = false;
  Click({500, 640}, {500, 640});
  EXPECT_EQ(bClicks, 0);
  b->interactable = true;
  Click({500, 640}, {500, 640});
  EXPECT_EQ(bClicks, 1);
}

TEST_F(UiHits, NestedCanvasWithOverrideSortingDrawsAndHitsAtItsOwnOrder) {
  Canvas* base = MakeCanvas("Base", 0);
  Canvas* middle = MakeCanvas("Middle", 5);
  Image* cover = Box(middle->GetNode(), "Cover", {360, 640}, {300, 300});
  Node* popupNode = base->GetNode()->CreateChild("Popup");
  // Box measures its parent's rect, so the popup has to fill the base canvas before the button is
  // placed in it.
  popupNode->AddComponent<RectTransform>()->Stretch();
  auto* popup = popupNode->AddComponent<Canvas>();
  Image* button = Box(popupNode, "Button", {360, 640}, {100, 100});
  EXPECT_EQ(UI::Raycast({360, 640}), cover);  // part of Base at order 0
  popup->overrideSorting = true;
  popup->sortingOrder = 10;
  EXPECT_EQ(UI::Raycast({360, 640}), button);
  DrawList list;
  BuildDrawList(rt, list);
  // Both are plain quads, so they share one batch; the popup's comes second.
  ASSERT_EQ(list.items.size(), 1u);
  ASSERT_EQ(list.items[0].vertices.size(), 12u);
  // Left edges tell the quads apart: Cover starts at 360 - 150 = 210 and Button at 360 - 50 = 310.
  EXPECT_NEAR(list.items[0].vertices[0].position.x, 210, 1e-3f);
  EXPECT_NEAR(list.items[0].vertices[6].position.x, 310, 1e-3f);
}

TEST_F(UiHits, ARectScaledToNothingTakesNoTouch) {
  Canvas* canvas = MakeCanvas("Canvas", 0);
  Image* under = Box(canvas->GetNode(), "Under", {200, 1000}, {200, 200});
  // Larger than the screen on all sides and a later sibling of Under, so it wins at any screen
  // point unless its zero scale takes it out. The test point (200, 1000) is the middle of Under.
  Image* blocker = Box(canvas->GetNode(), "Blocker", {360, 640}, {1100, 1700});
  blocker->GetNode()->localScale = {0, 0, 0};
  EXPECT_EQ(UI::Raycast({200, 1000}), under);
  blocker->GetNode()->localScale = {1, 1, 1};
  EXPECT_EQ(UI::Raycast({200, 1000}), blocker);
}
