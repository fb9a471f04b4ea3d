// What a frame costs in the real window under a private Xvfb: a frame that changes nothing on
// screen draws nothing, a window nobody sees draws nothing, and the SVG raster cache gives the
// same pixels as rasterising.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "engine/SpriteRenderer.h"
#include "support/Need.h"
#include "support/Xvfb.h"

using namespace Engine;

namespace {

// Two tests measure frames in a real window. Window builds a backend, hands it to a Runtime and
// adds a camera and one candy sprite. The first test reads the present cost and drawn-frame count
// from it; the second opens it three times on one cache directory and compares the screenshots
// byte for byte. The display has to be up before a Window is built.
struct Window {
  explicit Window(const std::string& cacheDir = "") {
    SdlBackendOptions opt;
    opt.width = 360;
    opt.height = 640;
    opt.softwareRenderer = true;
    opt.rasterCacheDir = cacheDir;
    auto backend = SdlBackend::Create(opt);
    // Taken before the move below, after which the runtime owns the backend. If creation fails,
    // sdl, rt and candy stay null, so the tests check sdl first.
    sdl = backend.get();
    if (!backend) return;
    RuntimeOptions ro;
    ro.backend = std::move(backend);
    rt = std::make_unique<Runtime>(std::move(ro));
    Node* camNode = rt->CreateNode("Main Camera");
    camNode->SetTag("MainCamera");
    camNode->AddComponent<Camera>()->orthographicSize = 6.4f;
    candy = rt->CreateNode("Candy");
    candy->AddComponent<SpriteRenderer>(LoadSprite("Sprites/Game/RedCandy"));
  }
  SdlBackend* sdl = nullptr;
  std::unique_ptr<Runtime> rt;
  Node* candy = nullptr;
};

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(FrameCostWindow, AnUnchangedFrameDrawsNothingAndAChangeDrawsAgain) {
  TestSupport::Xvfb xvfb;
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
  Window w;
  ASSERT_NE(w.sdl, nullptr);
  w.rt->Frame();
  EXPECT_GT(w.sdl->LastPresentCost().screens, 0.9);  // the clear and the candy
  w.rt->Frame();
  EXPECT_EQ(w.sdl->LastPresentCost().screens, 0);
  w.candy->localPosition = {1, 0, 0};
  w.rt->Frame();
  EXPECT_GT(w.sdl->LastPresentCost().screens, 0.9);
  w.rt->Frame();
  EXPECT_EQ(w.rt->Stats().drawnFrames, 2);
}

void PushWindowEvent(uint32_t window, SDL_WindowEventID event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = window;
  e.window.event = static_cast<Uint8>(event);
  SDL_PushEvent(&e);
}

// Xvfb has no window manager to minimise with: the window's own events are delivered as a
// manager would send them, and hiding it is the real thing.
TEST(FrameCostWindow, AWindowNobodySeesDrawsNothingAndComesBackWithTheCurrentPicture) {
  TestSupport::Xvfb xvfb;
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
  struct Case {
    const char* name;
    std::function<void(uint32_t)> away, back;
  };
  const Case cases[] = {
      {"minimised and restored", [](uint32_t id) { PushWindowEvent(id, SDL_WINDOWEVENT_MINIMIZED); },
       [](uint32_t id) { PushWindowEvent(id, SDL_WINDOWEVENT_RESTORED); }},
      {"hidden and shown", [](uint32_t id) { SDL_HideWindow(SDL_GetWindowFromID(id)); },
       [](uint32_t id) { SDL_ShowWindow(SDL_GetWindowFromID(id)); }},
  };
  for (const Case& c : cases) {
    Window w;
    ASSERT_NE(w.sdl, nullptr);
    w.rt->Frame();
    w.rt->Frame();
    ASSERT_EQ(w.sdl->LastPresentCost().screens, 0) << c.name;
    c.away(w.sdl->WindowId());
    for (int i = 0; i < 5; ++i) {
      w.candy->localPosition.x += 0.5f;  // moving: a seen window would draw every one of these
      w.rt->Frame();
      EXPECT_TRUE(w.sdl->Minimized()) << c.name;
      EXPECT_EQ(w.sdl->LastPresentCost().screens, 0) << c.name;
      EXPECT_EQ(w.sdl->LastPresentCost().presentMs, 0) << c.name;  // nothing presented either
    }
    EXPECT_EQ(w.rt->Stats().drawnFrames, 1) << c.name;
    // Back: the first frame draws at once, though nothing changed since the last hidden one,
    // and what it drew is the current picture (the frame after it has nothing new to draw).
    c.back(w.sdl->WindowId());
    w.rt->Frame();
    EXPECT_FALSE(w.sdl->Minimized()) << c.name;
    EXPECT_GT(w.sdl->LastPresentCost().screens, 0.9) << c.name;
    w.rt->Frame();
    EXPECT_EQ(w.sdl->LastPresentCost().screens, 0) << c.name;
  }
}

// A still panel joins the pre-drawn layer while nothing drawn before it lies under it: the same
// pixels as drawing it every frame, and fewer pixels drawn per frame.
TEST(FrameCostWindow, AStillPanelJoinsThePreDrawnLayerWithTheSamePixels) {
  TestSupport::Xvfb xvfb;
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
  const auto dir = std::filesystem::path(BV_BINARY_DIR) / "still-panel-test";
  std::filesystem::create_directories(dir);
  struct Frame {
    std::string png;
    double screens = 0;  // the last frame
  };
  auto run = [&](bool still, float candyY, const std::string& name) {
    Window w;
    Frame f;
    EXPECT_NE(w.sdl, nullptr);
    if (!w.sdl) return f;
    Camera* cam = Camera::Main();
    cam->stillUpToOrder = -1;
    Node* backdrop = w.rt->CreateNode("Backdrop");
    backdrop->localScale = {8, 8, 1};
    backdrop->AddComponent<SpriteRenderer>(LoadSprite("Sprites/Game/GreenCandy"))->sortingOrder = -10;
    Node* canvasNode = w.rt->CreateNode("Canvas");
    canvasNode->AddComponent<Canvas>();
    Node* panel = canvasNode->CreateChild("Panel");
    panel->AddComponent<RectTransform>()->SetAnchoredBox({0.5f, 1}, {600, 300}, {0, -160});
    auto* frame = panel->AddComponent<Image>();
    frame->SetSprite("Sprites/UI/DialogFrame");
    frame->type = Image::Type::Sliced;
    frame->still = still;
    w.candy->localPosition = {0, candyY, 0};
    // The panel joins after it has stayed the same for a while; the candy moves every frame.
    for (int i = 0; i < 40; ++i) {
      w.candy->localPosition.x = 0.05f * static_cast<float>(i);
      w.rt->Frame();
    }
    f.screens = w.sdl->LastPresentCost().screens;
    const auto file = dir / name;
    EXPECT_TRUE(w.sdl->Screenshot(file.string()));
    f.png = Bytes(file);
    return f;
  };
  struct Case {
    const char* what;
    float candyY;  // world units; the panel spans 1.7 to 4.7
    bool joins;
  };
  for (const Case& c : {Case{"candy below the panel", -3, true}, Case{"candy under the panel", 3, false}}) {
    SCOPED_TRACE(c.what);
    const Frame drawn = run(false, c.candyY, std::string("drawn-") + (c.joins ? "1" : "0") + ".png");
    const Frame joined = run(true, c.candyY, std::string("joined-") + (c.joins ? "1" : "0") + ".png");
    ASSERT_FALSE(drawn.png.empty());
    EXPECT_TRUE(joined.png == drawn.png) << "the pictures differ";
    if (c.joins)
      EXPECT_LT(joined.screens, drawn.screens - 0.1);
    else
      EXPECT_DOUBLE_EQ(joined.screens, drawn.screens);
  }
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

TEST(FrameCostWindow, TheRasterCacheGivesTheSamePixelsAndSurvivesABrokenFile) {
  TestSupport::Xvfb xvfb;
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
  const auto dir = std::filesystem::path(BV_BINARY_DIR) / "raster-cache-test";
  std::filesystem::remove_all(dir);
  auto shot = [&](const std::string& name) {
    Window w(dir.string());
    EXPECT_NE(w.sdl, nullptr);
    if (!w.sdl) return std::string();
    w.rt->Frame();
    const auto file = dir.parent_path() / name;
    EXPECT_TRUE(w.sdl->Screenshot(file.string()));
    return Bytes(file);
  };
  const std::string rasterised = shot("raster-cache-cold.png");
  ASSERT_FALSE(rasterised.empty());
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) {
    ++files;
    EXPECT_EQ(e.path().extension(), ".argb");
  }
  EXPECT_GE(files, 1);
  EXPECT_EQ(shot("raster-cache-warm.png"), rasterised);
  // A cut file is not trusted: the art is rasterised again.
  for (auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::resize_file(e.path(), 20);
  EXPECT_EQ(shot("raster-cache-broken.png"), rasterised);
}
