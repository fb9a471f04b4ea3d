/*
 * Builds node trees from JSON through the shared template registry and checks that the engine's
 * own components hold the values the JSON gave them. The fixture keeps a Runtime alive and puts
 * one small sprite in a temporary content folder, which has to be in place before Instantiate so
 * that sprite names resolve. The tests capture the log around the build: good documents must raise
 * no complaint, while bad fields must be named and still leave a usable node.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Mask.h"
#include "engine/ParticleEmitter.h"
#include "engine/Physics2D.h"
#include "engine/ProceduralAnimation.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Template.h"
#include "engine/Text.h"

using namespace Engine;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The sprite roots are global, so TearDown clears them before it deletes the folder they point to.
// As a member, the Runtime lives from before SetUp until after TearDown.
struct SpriteDir : ::testing::Test {
  fs::path dir;
  Runtime rt;
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/bv-tc-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    fs::create_directories(dir / "UI/Atlas/Common");
    // The stream is a temporary that closes at the end of the statement, so the SVG is fully
    // written before a test loads it.
    std::ofstream(dir / "UI/Atlas/Common/panel.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="48" viewBox="0 0 64 48"></svg>)";
    Sprites::SetContentRoots({dir.string()});
  }
  void TearDown() override {
    Sprites::SetContentRoots({});
    fs::remove_all(dir);
  }
};

}  // namespace

TEST_F(SpriteDir, UiComponentsReadTheirFields) {
  json doc = json::parse(R"({
    "name": "Root",
    "components": [{"type": "Canvas", "sortingOrder": 5, "referenceResolution": [720, 1280], "matchWidthOrHeight": 1},
                   {"type": "CanvasGroup", "alpha": 0.5, "interactable": false, "blocksRaycasts": false}],
    "children": [
      {"name": "Panel",
       "components": [
         {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0.5], "pivot": [0.5, 0],
          "sizeDelta": [-20, 100], "anchoredPosition": [0, 30]},
         {"type": "Image", "sprite": "UI/Atlas/Common/panel", "color": "#336699", "imageType": "Sliced",
          "raycastTarget": false, "fillAmount": 0.25},
         {"type": "Mask", "showMaskGraphic": false}],
       "children": [
         {"name": "Label",
          "components": [{"type": "Text", "text": "Level 1", "fontSize": 40, "alignment": "MiddleCenter",
                          "color": [1, 1, 0], "bold": false, "outlineWidth": 2, "outlineColor": "#000000"}]},
         {"name": "Play",
          "components": [{"type": "Image", "sprite": "UI/Atlas/Common/panel", "nativeSize": true},
                         {"type": "Button", "pressedScale": 0.9, "interactable": false}]}
       ]}
    ]
  })");
  Log::Capture cap;
  Node* root = TemplateRegistry::Instance().Instantiate(doc, nullptr, "UI/Test");
  ASSERT_NE(root, nullptr);
  EXPECT_FALSE(cap.Contains("UI/Test")) << (cap.Lines().empty() ? "" : cap.Lines()[0]);

  auto* canvas = root->GetComponent<Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->sortingOrder, 5);
  EXPECT_EQ(canvas->matchWidthOrHeight, 1);
  auto* group = root->GetComponent<CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->alpha, 0.5f);
  EXPECT_FALSE(group->interactable);
  EXPECT_FALSE(group->blocksRaycasts);

  Node* panel = root->Find("Panel");
  auto* rect = panel->GetComponent<RectTransform>();
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->anchorMax, (Vec2{1, 0.5f}));
  EXPECT_EQ(rect->pivot, (Vec2{0.5f, 0}));
  EXPECT_EQ(rect->sizeDelta, (Vec2{-20, 100}));
  EXPECT_EQ(rect->anchoredPosition, (Vec2{0, 30}));
  int rects = 0;
  // A match adds 1 as the bool becomes an int. GetComponent returns a single pointer and could not
  // reveal a second rect.
  for (auto& c : panel->Components()) rects += dynamic_cast<RectTransform*>(c.get()) != nullptr;
  EXPECT_EQ(rects, 1);  // the image used the rect the template made
  auto* img = panel->GetComponent<Image>();
  ASSERT_NE(img, nullptr);
  ASSERT_NE(img->sprite, nullptr);
  EXPECT_EQ(img->sprite->size, (Vec2{64, 48}));
  EXPECT_EQ(img->type, Image::Type::Sliced);
  EXPECT_FALSE(img->raycastTarget);
  EXPECT_EQ(img->fillAmount, 0.25f);
  // The blue byte 0x99 is 153, and 153 / 255 is 0.6.
  EXPECT_NEAR(img->color.b, 0x99 / 255.f, 1e-6);
  EXPECT_FALSE(panel->GetComponent<Mask>()->showMaskGraphic);

  auto* text = root->Find("Panel/Label")->GetComponent<Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Level 1");
  EXPECT_EQ(text->fontSize, 40);
  EXPECT_EQ(text->alignment, TextAnchor::MiddleCenter);
  EXPECT_FALSE(text->bold);
  EXPECT_EQ(text->color, (Color{1, 1, 0, 1}));
  EXPECT_EQ(text->outlineWidth, 2);

  Node* play = root->Find("Panel/Play");
  // Play lists no RectTransform and no size, so the rect must come with the image, and nativeSize
  // must set it to the sprite's 64 by 48.
  EXPECT_EQ(play->GetComponent<RectTransform>()->Size(), (Vec2{64, 48}));
  auto* button = play->GetComponent<Button>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->pressedScale, 0.9f);
  EXPECT_FALSE(button->interactable);
}

TEST_F(SpriteDir, WorldComponentsReadTheirFields) {
  json doc = json::parse(R"({
    "name": "Candy", "tag": "Tile",
    "components": [
      {"type": "SpriteRenderer", "sprite": "UI/Atlas/Common/panel", "sortingOrder": 3, "flipX": true,
       "color": [1, 1, 1, 0.5]},
      {"type": "TouchArea", "size": [0.9, 0.9], "offset": [0, 0.1]},
      {"type": "ProceduralAnimation"},
      {"type": "ParticleEmitter", "burstCount": 4, "rate": 0, "lifetime": [0.2, 0.4], "speed": 2,
       "playOnStart": false, "seed": 7, "gravity": [0, -1]}
    ]
  })");
  Log::Capture cap;
  Node* n = TemplateRegistry::Instance().Instantiate(doc, nullptr, "Pieces/Candy");
  ASSERT_NE(n, nullptr);
  // The streamed part is evaluated only when the check fails, and then there is a first line to
  // index.
  EXPECT_TRUE(cap.Lines().empty()) << cap.Lines()[0];
  auto* sr = n->GetComponent<SpriteRenderer>();
  ASSERT_NE(sr, nullptr);
  EXPECT_NE(sr->sprite, nullptr);
  EXPECT_EQ(sr->sortingOrder, 3);
  EXPECT_TRUE(sr->flipX);
  EXPECT_EQ(sr->color.a, 0.5f);
  auto* touch = n->GetComponent<TouchArea>();
  ASSERT_NE(touch, nullptr);
  EXPECT_EQ(touch->size, (Vec2{0.9f, 0.9f}));
  // The area is 0.9 high and centred at y 0.1, so it reaches from -0.35 to 0.55. The point at 0.5
  // is inside only because of the offset: without it the top edge would be at 0.45.
  EXPECT_TRUE(touch->OverlapPoint({0, 0.5f}));
  // The physics query has to find the same area under the tag from the JSON, and it returns the
  // node, not the component.
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0.2f}, "Tile"), n);
  EXPECT_NE(n->GetComponent<ProceduralAnimation>(), nullptr);
  auto* em = n->GetComponent<ParticleEmitter>();
  ASSERT_NE(em, nullptr);
  EXPECT_EQ(em->burstCount, 4);
  EXPECT_EQ(em->lifetime.min, 0.2f);
  // A plain number is accepted where a range is expected, and the upper end becomes 2.
  EXPECT_EQ(em->speed.max, 2);
  EXPECT_FALSE(em->playOnStart);
}

TEST_F(SpriteDir, BadEngineFieldsAreNamed) {
  json doc = json::parse(R"({"name": "X", "components": [
      {"type": "Text", "alignment": "Centre", "fontSize": "big"},
      {"type": "Image", "imageType": "Tiled"}]})");
  Log::Capture cap;
  Node* n = TemplateRegistry::Instance().Instantiate(doc, nullptr, "UI/X");
  ASSERT_NE(n, nullptr);
  // A message gives the template name, then the JSON path of the field, then the reason.
  EXPECT_TRUE(cap.Contains("UI/X: /components/0/alignment: unknown value \"Centre\""));
  EXPECT_TRUE(cap.Contains("UI/X: /components/0/fontSize: expected a whole number, got a string"));
  EXPECT_TRUE(cap.Contains("UI/X: /components/1/imageType: unknown value \"Tiled\" (known: Simple, Sliced)"));
  // The string was refused, so the component's default size stays.
  EXPECT_EQ(n->GetComponent<Text>()->fontSize, 32);
}
