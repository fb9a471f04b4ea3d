#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/DrawList.h"
#include "engine/Image.h"
#include "engine/Physics2D.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/SpriteRenderer.h"
#include "engine/UI.h"

using namespace Engine;

namespace {

struct WorldScene : ::testing::Test {
  Runtime rt;  // headless, 720 x 1280
  Camera* cam = nullptr;
  void SetUp() override {
    Node* n = rt.CreateNode("Main Camera");
    n->SetTag("MainCamera");
    cam = n->AddComponent<Camera>();
    // Half the screen height over half the view height: 640 / 6.4 = 100.
    cam->orthographicSize = 6.4f;  // 100 screen pixels per world unit
  }
  Node* Tile(const char* name, Vec3 pos, int order, const char* tag = "Tile") {
    Node* n = rt.CreateNode(name);
    n->localPosition = pos;
    n->SetTag(tag);
    // The touch area decides whether a point is on the tile, and the renderer's sortingOrder below
    // decides which of several overlapping tiles wins.
    n->AddComponent<TouchArea>(Vec2{1, 1});
    auto* r = n->AddComponent<SpriteRenderer>();
    r->size = {1, 1};
    r->sortingOrder = order;
    return n;
  }
};

}  // namespace

// Screen x is 360 + 100 * (x - camera x) and screen y is 640 - 100 * (y - camera y). World (0,
// 6.4) therefore lands on pixel row 0, the top edge.
TEST_F(WorldScene, CameraMapsHalfHeightToHalfTheScreen) {
  EXPECT_FLOAT_EQ(cam->PixelsPerUnit(), 100);
  EXPECT_EQ(cam->WorldToScreen(Vec2{0, 0}), (Vec2{360, 640}));
  EXPECT_EQ(cam->WorldToScreen(Vec2{0, 6.4f}), (Vec2{360, 0}));  // y up in the world, down on screen
  // The camera's own position must map to the middle of the screen, wherever the camera stands.
  cam->GetNode()->localPosition = {1, -2, -10};
  EXPECT_EQ(cam->WorldToScreen(Vec2{1, -2}), (Vec2{360, 640}));
  for (Vec2 p : {Vec2{0, 0}, Vec2{13.5f, 700}, Vec2{719, 1279}}) {
    Vec2 back = cam->WorldToScreen(cam->ScreenToWorld(p));
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
  }
  // 1280 / 100 = 12.8 units high and 720 / 100 = 7.2 wide.
  Rect view = cam->WorldViewRect();
  EXPECT_NEAR(view.h, 12.8f, 1e-4f);
  EXPECT_NEAR(view.w, 7.2f, 1e-4f);
  EXPECT_EQ(Camera::Main(), cam);
}

TEST_F(WorldScene, OverlapPointFindsTheTopMostTaggedNode) {
  Node* low = Tile("Low", {0, 0, 0}, 1);
  // High covers x -0.1 to 0.9 and Low -0.5 to 0.5. Points at 0.2 are on both, and -0.3 is on Low
  // only.
  Node* high = Tile("High", {0.4f, 0, 0}, 3);
  Node* other = Tile("Effect", {0, 0, 0}, 9, "Untagged");
  EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 0}, "Tile"), high);
  // Without a tag all nodes compete, so the untagged node with order 9 wins.
  EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 0}), other);
  EXPECT_EQ(Physics2D::OverlapPoint({-0.3f, 0}, "Tile"), low);
  EXPECT_EQ(Physics2D::OverlapPoint({3, 3}, "Tile"), nullptr);
  high->GetComponent<SpriteRenderer>()->sortingOrder = 0;
  EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 0}, "Tile"), low);
  // Equal orders: the later node in the tree (drawn on top) wins.
  high->GetComponent<SpriteRenderer>()->sortingOrder = 1;
  EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 0}, "Tile"), high);
  high->SetActive(false);
  EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 0}, "Tile"), low);
  high->SetActive(true);
  rt.Frame();
  high->Destroy();  // gone for hit tests at once, though freed only at the end of the frame
  EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 0}, "Tile"), low);
  EXPECT_EQ(Physics2D::OverlapPointAll({0.2f, 0}).size(), 2u);  // low and the untagged effect
}

TEST_F(WorldScene, TouchAreasTurnAndScaleWithTheirNode) {
  Node* parent = rt.CreateNode("Board");
  parent->localPosition = {2, 1, 0};
  parent->localScale = {2, 2, 1};
  Node* n = parent->CreateChild("Piece");
  n->SetTag("Tile");
  n->localRotation = 90;
  // Size first, then the offset of the centre: local x 0 to 1, local y -0.1 to 0.1.
  n->AddComponent<TouchArea>(Vec2{1, 0.2f}, Vec2{0.5f, 0});
  // The box runs along local x from 0 to 1; turned 90 degrees and doubled, it covers world
  // x 1.8..2.2, y 1..3.
  EXPECT_EQ(Physics2D::OverlapPoint({2, 2.5f}, "Tile"), n);
  // This point would be inside if the rotation were ignored, since the box would then cover x 2 to
  // 4 and y 0.8 to 1.2.
  EXPECT_EQ(Physics2D::OverlapPoint({2.5f, 1.1f}, "Tile"), nullptr);
  // This one would be inside if the offset were ignored, since the box would then reach from y 0
  // to 2.
  EXPECT_EQ(Physics2D::OverlapPoint({2, 0.5f}, "Tile"), nullptr);
}

TEST_F(WorldScene, HitTestsFindWhatTheFullBoxTestFindsWhateverTheScalesAndTurns) {
  // Areas far from the point are passed over by a quick test; the hits must be exactly those of
  // the full test of every area, also on the boxes' edges and for odd nodes: turned, squeezed to
  // nothing, tiny, huge, under a flattened parent, and more parents than a test keeps apart.
  struct Parent {
    Vec3 position, scale;
    float rotation;
  } parents[] = {{{0, 0, 0}, {1, 1, 1}, 0}, {{0.5f, -1, 0}, {0.8f, 0.8f, 1}, 0},     {{-2, 3, 0}, {2, 0.5f, 1}, 30},
                 {{1, 1, 0}, {0, 1, 1}, 0}, {{0.3f, 0.1f, 0}, {1e-5f, 1e-5f, 1}, 0}, {{-1, -1, 0}, {1e4f, 1e4f, 1}, 0}};
  std::vector<Node*> nodes;
  uint32_t draw = 12345;
  auto next = [&](float lo, float hi) {
    draw = draw * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(draw >> 8) / 16777216.f;
  };
  int made = 0;
  for (int copy = 0; copy < 4; ++copy)  // 24 parents
    for (const Parent& p : parents) {
      Node* parent = rt.CreateNode("Pool");
      parent->localPosition = p.position + Vec3{0.25f * copy, 0, 0};
      parent->localScale = p.scale;
      parent->localRotation = p.rotation;
      for (int i = 0; i < 6; ++i, ++made) {
        Node* n = parent->CreateChild("Piece");
        n->SetTag("Tile");
        // Cells of a grid, as a board lays them out, and odd ones between them.
        n->localPosition = {static_cast<float>(i % 3) * 0.7f - 0.7f, static_cast<float>(i / 3) * 0.7f, 0};
        const int odd = made % 7;
        if (odd == 1) n->localRotation = next(-180, 180);
        if (odd == 2) n->localScale = {0, 0, 1};
        if (odd == 3) n->localScale = {next(1e-6f, 1e-4f), next(0.5f, 2), 1};
        if (odd == 4) n->localScale = {next(1e3f, 1e5f), 1, 1};
        if (odd == 5) n->localScale = {-1, next(0.2f, 3), 1};
        n->AddComponent<TouchArea>(Vec2{next(0.3f, 1.2f), next(0.3f, 1.2f)}, Vec2{next(-0.3f, 0.3f), 0});
        nodes.push_back(n);
      }
    }
  auto inside = [](const Node* n, Vec2 world) {
    const auto* area = n->GetComponent<TouchArea>();
    const Affine parent = n->Parent() ? n->Parent()->WorldMatrix() : Affine{};
    const Vec2 local = (parent * n->LocalMatrix()).Inverse().Apply(world);
    return std::abs(local.x - area->offset.x) <= area->size.x * 0.5f &&
           std::abs(local.y - area->offset.y) <= area->size.y * 0.5f;
  };
  std::vector<Vec2> points;
  for (int i = 0; i < 400; ++i) points.push_back({next(-4, 4), next(-3, 5)});
  // Points on the edges of boxes, where rounding decides.
  for (Node* n : nodes) {
    const auto* area = n->GetComponent<TouchArea>();
    const Affine m = n->WorldMatrix();
    for (float sx : {-0.5f, 0.5f}) points.push_back(m.Apply({area->offset.x + sx * area->size.x, area->offset.y}));
    points.push_back(m.Apply({area->offset.x, area->offset.y + 0.5f * area->size.y}));
  }
  int hits = 0;
  for (Vec2 p : points) {
    std::vector<Node*> want;
    for (Node* n : nodes)
      if (inside(n, p)) want.push_back(n);
    std::vector<Node*> got = Physics2D::OverlapPointAll(p, "Tile");
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got, want) << p.x << ", " << p.y;
    hits += static_cast<int>(got.size());
  }
  EXPECT_GT(hits, 200);  // the points do reach the boxes
}

TEST_F(WorldScene, WorldDrawsBySortingOrderThenNodeOrderBeforeTheUi) {
  auto sprite = std::make_shared<Sprite>();
  sprite->path = "Test/Square";
  sprite->size = {100, 100};
  Node* a = rt.CreateNode("A");
  a->AddComponent<SpriteRenderer>(sprite)->sortingOrder = 5;
  // A separate Sprite object with equal contents, so b does not share a sprite with a and c.
  auto other = std::make_shared<Sprite>(*sprite);
  Node* b = rt.CreateNode("B");
  // Created after a, yet drawn first: the order value counts before the place in the tree.
  b->AddComponent<SpriteRenderer>(other)->sortingOrder = -1;
  Node* c = rt.CreateNode("C");
  c->localPosition = {1, 1, 0};
  c->AddComponent<SpriteRenderer>(sprite)->sortingOrder = 5;
  // Mirrors the texture coordinates and leaves the corner positions alone, so c can still join a's
  // batch.
  c->GetComponent<SpriteRenderer>()->flipX = true;
  DrawList list;
  BuildDrawList(rt, list);
  ASSERT_EQ(list.items.size(), 2u);  // b, then a and c in one batch (same sprite and size)
  EXPECT_EQ(list.items[0].node, b);
  EXPECT_EQ(list.items[1].node, a);
  ASSERT_EQ(list.items[1].vertices.size(), 12u);
  // c's first vertex is its lower-left corner: world (0.5, 0.5) -> screen (410, 590), u flipped.
  const DrawVertex& v = list.items[1].vertices[6];
  EXPECT_NEAR(v.position.x, 410, 1e-3f);
  EXPECT_NEAR(v.position.y, 590, 1e-3f);
  EXPECT_NEAR(v.uv.x, 1, 1e-6f);
  // One world unit wide at 100 pixels per unit.
  EXPECT_NEAR(list.items[1].rasterSize.x, 100, 1e-3f);
  EXPECT_EQ(list.clearColor, cam->backgroundColor);
}

TEST_F(WorldScene, ACanvasSortedWithTheWorldLetsHigherSpritesRiseAboveIt) {
  auto sprite = std::make_shared<Sprite>();
  sprite->path = "Test/Piece";
  sprite->size = {100, 100};
  Node* lowered = rt.CreateNode("Lowered");
  lowered->AddComponent<SpriteRenderer>(sprite)->sortingOrder = 5;
  auto raisedSprite = std::make_shared<Sprite>(*sprite);
  Node* raised = rt.CreateNode("Raised");
  raised->AddComponent<SpriteRenderer>(raisedSprite)->sortingOrder = 20;

  Node* guideNode = rt.CreateNode("Guide");
  auto* guide = guideNode->AddComponent<Canvas>();
  // Puts this canvas among the sprites by its order: 5, then the canvas at 10, then 20.
  guide->sortWithWorld = true;
  guide->sortingOrder = 10;
  Node* dim = guideNode->CreateChild("Mask");
  dim->AddComponent<RectTransform>()->Stretch();
  dim->AddComponent<Image>()->color = {0, 0, 0, 0.6f};
  Node* hudNode = rt.CreateNode("Hud");
  hudNode->AddComponent<Canvas>()->sortingOrder = -5;  // overlay: after the world whatever its order
  Node* hud = hudNode->CreateChild("Bar");
  hud->AddComponent<RectTransform>()->SetAnchoredBox({0.5f, 1}, {720, 100});
  hud->AddComponent<Image>();

  DrawList list;
  BuildDrawList(rt, list);
  ASSERT_EQ(list.items.size(), 4u);
  EXPECT_EQ(list.items[0].node, lowered);
  EXPECT_EQ(list.items[1].node, dim);
  EXPECT_EQ(list.items[2].node, raised);
  EXPECT_EQ(list.items[3].node, hud);
  // Hits follow the drawing: the overlay first, then the guide layer.
  EXPECT_EQ(UI::Raycast({360, 20})->GetNode(), hud);
  // The raised sprite is drawn over this point, but it is not a UI graphic, so the ray cast
  // returns the dim image beneath it.
  EXPECT_EQ(UI::Raycast({360, 640})->GetNode(), dim);
}
