// The view gallery in the real window under a private Xvfb: every page renders, the sample dialog
// opens over its mask and closes on the back key. Screenshots land in <build>/screenshots/.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "framework/ConfigMgr.h"
#include "framework/Gallery.h"
#include "framework/UIMgr.h"
#include "framework/WaitingView.h"
#include "support/Need.h"
#include "support/Xvfb.h"

using namespace Common::GameCore;

namespace {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// The pixel of a screenshot at a logical screen position (window pixels through the letterbox).
Rgb PixelAt(const std::string& file, float logicalX, float logicalY, const Engine::SdlBackend& sdl) {
  SDL_Surface* raw = IMG_Load(file.c_str());
  if (!raw) return {};
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  Engine::Vec2 w = sdl.LogicalToWindow({logicalX, logicalY});
  int x = static_cast<int>(w.x), y = static_cast<int>(w.y);
  Uint32 v = static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
  Uint8 r, g, b, a;
  SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
  SDL_FreeSurface(s);
  return {r, g, b};
}

int Brightness(Rgb c) { return (c.r + c.g + c.b) / 3; }

}  // namespace

TEST(Gallery, PagesRenderAndTheSampleDialogClosesOnBack) {
  TestSupport::Xvfb xvfb;
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());

  Engine::SdlBackendOptions opt;
  opt.width = 540;
  opt.height = 960;
  // BV_GALLERY_SIZE=WxH looks at the kit at another window size.
  if (const char* size = std::getenv("BV_GALLERY_SIZE")) std::sscanf(size, "%dx%d", &opt.width, &opt.height);
  // The default renderer: the software one draws a full-window textured quad with one triangle
  // missing (SDL 2.26); BV_GALLERY_SOFTWARE=1 pins it anyway for byte-stable images.
  opt.softwareRenderer = std::getenv("BV_GALLERY_SOFTWARE") != nullptr;
  auto backend = Engine::SdlBackend::Create(opt);
  ASSERT_NE(backend, nullptr);
  Engine::SdlBackend* sdl = backend.get();
  Engine::RuntimeOptions ro;
  ro.backend = std::move(backend);
  Engine::Runtime rt(std::move(ro));

  ConfigMgr::ResetInstance();
  std::string scene = Framework::RegisterGalleryScene(rt);
  rt.LoadScene(scene);
  rt.RunFor(0.5);

  auto dir = std::filesystem::path(BV_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  auto shot = [&](const std::string& name) {
    std::string file = (dir / ("gallery-" + name + ".png")).string();
    rt.Frame();
    EXPECT_TRUE(sdl->Screenshot(file)) << file;
    return file;
  };

  auto* controller = rt.FindNode("Gallery")->GetComponent<Framework::GalleryController>();
  ASSERT_NE(controller, nullptr);
  const char* names[] = {"1-buttons", "2-icons", "3-titles", "4-dialog", "5-toast", "6-waiting"};
  std::string dialogShot;
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(controller->Current(), i);
    rt.RunFor(0.6);  // open animations have settled
    std::string file = shot(names[i]);
    if (i == 3) dialogShot = file;
    if (i == 3) break;
    rt.GetInput().KeyDown(Engine::Key::Right);
    rt.Frame();
  }

  // The dialog is open over its mask: the frame's cream body in the middle, a dimmed backdrop at
  // the top corner.
  UIMgr* ui = UIMgr::Existing();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->GetState<Framework::SampleDialog>(), EViewState::Open);
  Rgb body = PixelAt(dialogShot, 360, 330, *sdl);
  EXPECT_GT(Brightness(body), 200) << body.r << "," << body.g << "," << body.b;

  rt.GetInput().KeyDown(Engine::Key::Back);
  rt.Frame();
  rt.RunFor(0.4);
  EXPECT_EQ(ui->GetState<Framework::SampleDialog>(), EViewState::Close);
  EXPECT_FALSE(rt.QuitRequested()) << "the back key closed the dialog; it must not leave the gallery too";
  std::string closed = shot("4-dialog-closed");
  Rgb corner = PixelAt(dialogShot, 20, 200, *sdl);
  Rgb cornerAfter = PixelAt(closed, 20, 200, *sdl);
  EXPECT_GT(Brightness(cornerAfter), Brightness(corner) + 20) << "the mask should have gone with the dialog";

  for (int i = 4; i < 6; ++i) {
    rt.GetInput().KeyDown(Engine::Key::Right);
    rt.Frame();
    EXPECT_EQ(controller->Current(), i);
    rt.RunFor(0.3);
    shot(names[i]);
  }
  // Left wraps back through the pages.
  rt.GetInput().KeyDown(Engine::Key::Left);
  rt.Frame();
  EXPECT_EQ(controller->Current(), 4);
  EXPECT_EQ(ui->GetState<Brightvale::WaitingView>(), EViewState::Close);
  // With nothing open, the back key (Escape) leaves the gallery.
  EXPECT_FALSE(rt.QuitRequested());
  rt.RunFor(2.5);  // the toast page's message has gone
  rt.GetInput().KeyDown(Engine::Key::Back);
  rt.Frame();
  EXPECT_TRUE(rt.QuitRequested());
}
