// The real window under a private Xvfb: world sprites through the camera, a 9-slice image and a
// text label, drawn by the software renderer and read back from a screenshot.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "support/Need.h"
#include "support/Pixels.h"
#include "support/Xvfb.h"

using namespace Engine;

using Pixel = TestSupport::Rgb;
using TestSupport::PixelAt;

TEST(RenderWindow, SpritesNineSliceAndTextReachTheScreenshot) {
  TestSupport::Xvfb xvfb;
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());

  SdlBackendOptions opt;
  opt.width = 360;
  opt.height = 640;
  opt.softwareRenderer = true;
  auto backend = SdlBackend::Create(opt);
  ASSERT_NE(backend, nullptr);
  SdlBackend* sdl = backend.get();
  RuntimeOptions ro;
  ro.backend = std::move(backend);
  Runtime rt(std::move(ro));
  EXPECT_FLOAT_EQ(sdl->PixelScale(), 0.5f);

  // 6.4 world units of half-height over 640 logical pixels: 100 logical pixels per unit.
  Node* camNode = rt.CreateNode("Main Camera");
  camNode->SetTag("MainCamera");
  auto* cam = camNode->AddComponent<Camera>();
  cam->orthographicSize = 6.4f;
  cam->backgroundColor = {0.1f, 0.1f, 0.3f, 1};

  Node* red = rt.CreateNode("Red");
  red->localPosition = {-2, 3, 0};
  red->AddComponent<SpriteRenderer>(LoadSprite("Sprites/Game/RedCandy"));
  Node* green = rt.CreateNode("Green");
  green->localPosition = {2, 3, 0};
  green->localScale = {1.5f, 1.5f, 1};
  green->AddComponent<SpriteRenderer>(LoadSprite("Sprites/Game/GreenCandy"))->sortingOrder = 2;

  Node* canvasNode = rt.CreateNode("Canvas");
  canvasNode->AddComponent<Canvas>();
  Node* panel = canvasNode->CreateChild("Panel");
  auto* prt = panel->AddComponent<RectTransform>();
  prt->SetAnchoredBox({0.5f, 0.5f}, {560, 420}, {0, -200});
  auto* frame = panel->AddComponent<Image>();
  frame->SetSprite("Sprites/UI/DialogFrame");
  ASSERT_NE(frame->sprite, nullptr);
  Sprites::SetBorder("Sprites/UI/DialogFrame", {48, 48, 48, 48});
  frame->type = Image::Type::Sliced;

  Node* label = panel->CreateChild("Label");
  auto* lrt = label->AddComponent<RectTransform>();
  lrt->Stretch(40, 40, 40, 40);
  auto* text = label->AddComponent<Text>("Sweet! <color=#ff3080>Level 12</color> cleared");
  text->fontSize = 48;
  text->color = {0.48f, 0.23f, 0.12f, 1};
  text->alignment = TextAnchor::MiddleCenter;

  rt.Frame();
  std::filesystem::path out = std::filesystem::path(BV_BINARY_DIR) / "render-window.png";
  ASSERT_TRUE(sdl->Screenshot(out.string()));
  SDL_Surface* shot = IMG_Load(out.string().c_str());
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->w, 360);
  EXPECT_EQ(shot->h, 640);

  // World (-2, 3) -> logical (160, 340) -> window (80, 170): the red candy's body.
  Pixel r = PixelAt(shot, 80, 170);
  EXPECT_GT(r.r, 150);
  EXPECT_LT(r.g, 110);
  Pixel g = PixelAt(shot, 280, 170);
  EXPECT_GT(g.g, 120);
  EXPECT_LT(g.r, 120);
  // Background between them is the camera's clear colour.
  Pixel bg = PixelAt(shot, 180, 30);
  EXPECT_NEAR(bg.b, 77, 2);

  // Panel: logical x 80..640, y 630..1050 -> window x 40..320, y 315..525. The corner outside the
  // rounded border shows the background; the left border band is pink (its 48 px border drawn at
  // 24 window px, not stretched); inside it the cream body.
  Pixel corner = PixelAt(shot, 41, 316);
  EXPECT_NEAR(corner.b, 77, 3);
  Pixel border = PixelAt(shot, 46, 420);
  EXPECT_GT(border.r, 230);
  EXPECT_LT(border.g, 180);
  Pixel body = PixelAt(shot, 70, 420);
  EXPECT_GT(body.r, 240);
  EXPECT_GT(body.g, 220);
  EXPECT_GT(body.b, 190);

  // Text: some pixels in the text band are clearly darker than the cream body.
  int dark = 0;
  for (int y = 395; y < 445; ++y)
    for (int x = 60; x < 300; ++x) {
      Pixel p = PixelAt(shot, x, y);
      if (p.r < 180 && p.g < 140) ++dark;
    }
  EXPECT_GT(dark, 100);
  SDL_FreeSurface(shot);

  // A wider window letterboxes: the 9:16 view is centred with black bars, and the candy is
  // rasterised again at the new size (here 1.5 times larger) rather than stretched.
  sdl->SetWindowSize(900, 960);
  rt.Frame();
  ASSERT_TRUE(sdl->Screenshot(out.string()));
  EXPECT_FLOAT_EQ(sdl->PixelScale(), 0.75f);
  EXPECT_EQ(sdl->Viewport(), (Rect{180, 0, 540, 960}));
  shot = IMG_Load(out.string().c_str());
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->w, 900);
  Pixel bar = PixelAt(shot, 90, 480);
  EXPECT_EQ(bar.r + bar.g + bar.b, 0);
  Pixel red2 = PixelAt(shot, 180 + 120, 255);  // logical (160, 340) * 0.75
  EXPECT_GT(red2.r, 150);
  EXPECT_LT(red2.g, 110);
  // Mouse positions map back through the letterbox.
  Vec2 logical = sdl->WindowToLogical({180 + 270, 480});
  EXPECT_NEAR(logical.x, 360, 1e-3f);
  EXPECT_NEAR(logical.y, 640, 1e-3f);
  SDL_FreeSurface(shot);

  // A real mouse click on the panel reaches its button: window (450, 630) = logical (360, 840).
  int clicks = 0;
  panel->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  auto mouse = [](Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  };
  mouse(SDL_MOUSEBUTTONDOWN, 450, 630);
  rt.Frame();
  EXPECT_EQ(rt.GetInput().MousePosition(), (Vec2{360, 840}));
  mouse(SDL_MOUSEBUTTONUP, 452, 633);
  rt.Frame();
  EXPECT_EQ(clicks, 1);
  // A click in the letterbox bar hits nothing.
  mouse(SDL_MOUSEBUTTONDOWN, 20, 630);
  rt.Frame();
  mouse(SDL_MOUSEBUTTONUP, 20, 630);
  rt.Frame();
  EXPECT_EQ(clicks, 1);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  rt.Frame();
  EXPECT_TRUE(rt.QuitRequested());
}

// What a frame draws, in window areas: an opaque backdrop that hides the view replaces the clear,
// and sprites outside the view are neither drawn nor counted.
TEST(RenderWindow, OpaqueBackdropReplacesTheClearAndOffScreenSpritesCostNothing) {
  TestSupport::Xvfb xvfb;
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
  SdlBackendOptions opt;
  opt.width = 360;
  opt.height = 640;
  opt.softwareRenderer = true;
  auto backend = SdlBackend::Create(opt);
  ASSERT_NE(backend, nullptr);
  SdlBackend* sdl = backend.get();
  RuntimeOptions ro;
  ro.backend = std::move(backend);
  Runtime rt(std::move(ro));
  Node* camNode = rt.CreateNode("Main Camera");
  camNode->SetTag("MainCamera");
  camNode->AddComponent<Camera>()->orthographicSize = 6.4f;

  // Far to the right of the view (it is 7.2 units wide): a strip of pieces of a long view.
  for (int i = 0; i < 12; ++i) {
    Node* piece = rt.CreateNode("Away" + std::to_string(i));
    piece->localPosition = {20.f + i, 0, 0};
    piece->AddComponent<SpriteRenderer>(LoadSprite("Sprites/Game/RedCandy"));
  }
  rt.Frame();
  EXPECT_NEAR(sdl->LastPresentCost().screens, 1.0, 1e-3) << "the clear alone";

  // The art is 720 x 1280 at 100 pixels per unit: it fills the view, rasterised at half size.
  Node* backdrop = rt.CreateNode("Backdrop");
  auto* art = backdrop->AddComponent<SpriteRenderer>(LoadSprite("Sprites/Backgrounds/Game"));
  ASSERT_NE(art->sprite, nullptr);
  art->sortingOrder = -10;
  rt.Frame();
  EXPECT_NEAR(sdl->LastPresentCost().screens, 1.0, 1e-3) << "the backdrop instead of the clear";

  // A half-transparent backdrop does not hide what is behind it: the clear comes back.
  art->color.a = 0.5f;
  rt.Frame();
  EXPECT_NEAR(sdl->LastPresentCost().screens, 2.0, 1e-3);
  art->color.a = 1;

  Node* seen = rt.CreateNode("Seen");
  seen->AddComponent<SpriteRenderer>(LoadSprite("Sprites/Game/RedCandy"));
  rt.Frame();
  const double screens = sdl->LastPresentCost().screens;
  EXPECT_GT(screens, 1.001);
  EXPECT_LT(screens, 1.05);
  std::filesystem::path out = std::filesystem::path(BV_BINARY_DIR) / "render-window-backdrop.png";
  ASSERT_TRUE(sdl->Screenshot(out.string()));
  SDL_Surface* shot = IMG_Load(out.string().c_str());
  ASSERT_NE(shot, nullptr);
  // The view's centre shows the piece; a corner shows the backdrop's art, not a clear colour.
  Pixel centre = PixelAt(shot, 180, 320);
  EXPECT_GT(centre.r, 150);
  EXPECT_LT(centre.g, 110);
  Pixel corner = PixelAt(shot, 5, 5);
  EXPECT_GT(corner.r + corner.g + corner.b, 200);
  SDL_FreeSurface(shot);
}
