// A normal start in the real window against the services stand-in: the first scene, the splash
// and the loading view, then the map; the bar fills from the left, never reads 100 % before every
// step has succeeded, and the map's home view replaces it. Screenshots land in <build>/screenshots/.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "app/StartupServices.h"
#include "engine/Http.h"
#include "engine/SdlBackend.h"
#include "support/Need.h"
#include "support/Pixels.h"
#include "support/Xvfb.h"

namespace {

int Brightness(TestSupport::Rgb c) { return c.r + c.g + c.b; }

}  // namespace

TEST(StartupWindow, SplashLoadingBarThenTheMapInThatOrder) {
  TestSupport::Xvfb xvfb;
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
  NetTest::ServicesProcess services;
  Engine::SdlBackendOptions so;
  so.width = 450;
  so.height = 800;
  so.softwareRenderer = true;
  auto backend = Engine::SdlBackend::Create(so);
  ASSERT_NE(backend, nullptr);
  Engine::SdlBackend* sdl = backend.get();

  App::AppOptions options;
  options.giftcard = "on";
  StartupTest::Start start(StartupTest::FreshProfile("window"), options, std::move(backend));
  StartupTest::ServiceClients clients(services.Origin());
  start.afterFrame = [] { Engine::Http::Wait(1); };
  auto dir = std::filesystem::path(BV_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);

  // Half-way: the loading view shows the title art and a bar filled from the left.
  start.RunFor(3.9);
  ASSERT_EQ(start.rt->ActiveSceneName(), "Splash");
  ASSERT_NE(start.Loading(), nullptr);
  int percent = std::atoi(start.labels.back().c_str());
  EXPECT_GE(percent, 48);
  EXPECT_LE(percent, 53);
  std::string loading = (dir / "startup-1-loading.png").string();
  ASSERT_TRUE(sdl->Screenshot(loading));
  SDL_Surface* img = IMG_Load(loading.c_str());
  ASSERT_NE(img, nullptr);
  auto at = [&](float x, float y) { return TestSupport::PixelAt(img, int(x * img->w / 720), int(y * img->h / 1280)); };
  // The bar's row (template: Panel at 18 % from the bottom, the bar 20 up): fill left, track right.
  float barY = 1280 * (1 - 0.18f) - 20;
  EXPECT_GT(Brightness(at(150, barY)), Brightness(at(600, barY)) + 60);
  SDL_FreeSurface(img);

  ASSERT_TRUE(start.RunUntilScene("LevelScene", 60)) << services.LogText();
  EXPECT_EQ(start.scenes, (std::vector<std::string>{"Init", "Splash", "LevelScene"}));
  EXPECT_TRUE(start.stepsAtActivation) << "the map waited for the time, the wallet and the rate";
  for (auto& l : start.labels) ASSERT_NE(l, "100%");
  start.RunFor(0.5);
  EXPECT_EQ(start.Loading(), nullptr) << "the map's home view closed the loading view";
  std::string map = (dir / "startup-2-map.png").string();
  ASSERT_TRUE(sdl->Screenshot(map));
  EXPECT_GT(TestSupport::ChangedShare(loading, map), 0.05);

  // The analytics record the same order: the launch, the loading view, the switch, the map.
  std::vector<std::string> names;
  for (auto& e : start.EventSequence())
    if (e.rfind("bright_enter", 0) == 0 || e.rfind("all_interface_show", 0) == 0 || e.rfind("bright_giftcard", 0) == 0)
      names.push_back(e);
  EXPECT_EQ(names, (std::vector<std::string>{"bright_enter ", "all_interface_show LoadingView",
                                             "bright_giftcard_switch ", "all_interface_show GameView"}));
}
