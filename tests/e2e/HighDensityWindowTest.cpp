// A window on a high-density screen: a Wayland compositor whose screen has 2 pixels per point
// (Weston in a private Xvfb). The 450x800-point window's drawable is 900x1600 pixels; with the
// OpenGL renderer the game draws at that pixel size (viewport, rasters, the screenshot), and a
// pointer in points still lands where it points. With the software renderer SDL gives a
// framebuffer in points, which the compositor scales up: the pointer must still be right.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Scenes.h"
#include "app/Startup.h"
#include "engine/SdlBackend.h"
#include "support/Weston.h"
#include "support/WindowGame.h"

using namespace Engine;

namespace {

TEST(HighDensityWindow, TheGameDrawsAtTheDrawablesPixelSize) {
  struct Case {
    const char* name;
    int scale;
    bool software;
    Vec2 output;  // what the game draws into, in pixels
  };
  const Case cases[] = {
      {"scale 1, OpenGL", 1, false, {450, 800}},
      {"scale 2, OpenGL", 2, false, {900, 1600}},
      {"scale 2, software: a framebuffer in points", 2, true, {450, 800}},
  };
  const auto dir = std::filesystem::path(BV_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::Weston weston;
    if (!weston.Start(c.scale)) GTEST_SKIP() << weston.Error();
    TestSupport::FreshWindowProfile("high-density", 5);
    SdlBackendOptions opt;
    opt.width = 450;
    opt.height = 800;
    opt.softwareRenderer = c.software;
    auto backend = SdlBackend::Create(opt);
    ASSERT_NE(backend, nullptr);
    SdlBackend* sdl = backend.get();
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "wayland");
    RuntimeOptions ro;
    ro.backend = std::move(backend);
    auto rt = std::make_unique<Runtime>(std::move(ro));
    App::AppOptions options;
    options.level = 2;
    std::string error;
    ASSERT_TRUE(App::InstallPlatform(*rt, options, error)) << error;
    rt->LoadScene(App::RegisterScenes(*rt, options));
    rt->RunFor(1.0);

    EXPECT_EQ(sdl->WindowPixelSize().x, c.output.x);
    EXPECT_EQ(sdl->WindowPixelSize().y, c.output.y);
    // 9:16 fills the 9:16 window: the picture is the whole drawable, 720 logical pixels across it.
    const Rect vp = sdl->Viewport();
    EXPECT_EQ(vp.w, c.output.x);
    EXPECT_EQ(vp.h, c.output.y);
    EXPECT_FLOAT_EQ(sdl->PixelScale(), c.output.x / 720);
    // The pointer comes in points: the window's centre and corner in points are the screen's.
    const Vec2 centre = sdl->WindowToLogical({225, 400});
    EXPECT_NEAR(centre.x, 360, 1);
    EXPECT_NEAR(centre.y, 640, 1);
    const Vec2 corner = sdl->WindowToLogical({450, 800});
    EXPECT_NEAR(corner.x, 720, 1);
    EXPECT_NEAR(corner.y, 1280, 1);

    // What the game drew is read back at that pixel size.
    const std::string png =
        (dir / ("high-density-x" + std::to_string(c.scale) + (c.software ? "-software" : "") + ".png")).string();
    ASSERT_TRUE(sdl->Screenshot(png));
    SDL_Surface* shot = IMG_Load(png.c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, c.output.x);
    EXPECT_EQ(shot->h, c.output.y);
    SDL_FreeSurface(shot);

    App::UninstallPlatform();
    rt.reset();
  }
}

}  // namespace
