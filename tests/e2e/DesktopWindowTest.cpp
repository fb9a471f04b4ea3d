// The desktop window under a private Xvfb: resized to landscape and to fullscreen, the game keeps
// its 9:16 picture centred between black bars (checked in the screenshots), and leaving
// fullscreen brings back the size the player chose; the game started twice on one profile comes
// back in the mode it was left in. Screenshots land in <build>/screenshots/window-*.png.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/DesktopSettings.h"
#include "app/Scenes.h"
#include "app/Startup.h"
#include "app/WindowSettingsKeeper.h"
#include "engine/SdlBackend.h"
#include "support/Pixels.h"
#include "support/WindowGame.h"
#include "support/Xvfb.h"

using namespace Engine;

namespace {

struct Bars {
  int width = 0, height = 0;
  int left = 0, right = 0;  // black columns at the sides, on the middle row
};

// Black columns on the screenshot's middle row, from each side.
Bars MeasureBars(const std::string& png) {
  Bars b;
  SDL_Surface* s = IMG_Load(png.c_str());
  if (!s) return b;
  b.width = s->w, b.height = s->h;
  auto black = [&](int x) {
    TestSupport::Rgb p = TestSupport::PixelAt(s, x, s->h / 2);
    return p.r + p.g + p.b == 0;
  };
  while (b.left < s->w && black(b.left)) ++b.left;
  while (b.right < s->w && black(s->w - 1 - b.right)) ++b.right;
  SDL_FreeSurface(s);
  return b;
}

TEST(DesktopWindow, ResizedAndFullscreenKeepTheLetterbox) {
  TestSupport::Xvfb xvfb;
  if (!xvfb.Start("1280x1024x24")) GTEST_SKIP() << "no Xvfb: " << xvfb.Error();
  TestSupport::FreshWindowProfile("desktop-window", 5);
  SdlBackend* sdl = nullptr;
  auto rt = TestSupport::MakeWindowRuntime(&sdl);
  ASSERT_NE(rt, nullptr);
  App::AppOptions options;
  options.level = 2;
  std::string error;
  ASSERT_TRUE(App::InstallPlatform(*rt, options, error)) << error;
  rt->LoadScene(App::RegisterScenes(*rt, options));
  rt->RunFor(1.0);
  auto dir = std::filesystem::path(BV_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);

  // Landscape: a 9:16 picture the window's height tall, bars left and right of equal width.
  sdl->SetWindowSize(900, 640);
  rt->RunFor(0.3);
  const std::string wide = (dir / "window-900x640.png").string();
  ASSERT_TRUE(sdl->Screenshot(wide));
  Bars b = MeasureBars(wide);
  EXPECT_EQ(b.width, 900);
  EXPECT_EQ(b.height, 640);
  const int picture = static_cast<int>(std::lround(640 * 9.0 / 16));
  EXPECT_NEAR(900 - b.left - b.right, picture, 2) << "left " << b.left << ", right " << b.right;
  EXPECT_NEAR(b.left, b.right, 1);

  // Fullscreen fills the display, letterboxed the same way; a touch still lands on the picture.
  sdl->SetFullscreen(true);
  rt->RunFor(0.3);
  ASSERT_TRUE(sdl->Fullscreen());
  const std::string full = (dir / "window-fullscreen.png").string();
  ASSERT_TRUE(sdl->Screenshot(full));
  b = MeasureBars(full);
  EXPECT_EQ(b.width, 1280);
  EXPECT_EQ(b.height, 1024);
  EXPECT_NEAR(1280 - b.left - b.right, static_cast<int>(std::lround(1024 * 9.0 / 16)), 2);
  EXPECT_NEAR(b.left, b.right, 1);
  Vec2 centre = sdl->WindowToLogical({640, 512});
  EXPECT_NEAR(centre.x, 360, 1);
  EXPECT_NEAR(centre.y, 640, 1);

  // Back to the window the player had.
  sdl->SetFullscreen(false);
  rt->RunFor(0.3);
  EXPECT_FALSE(sdl->Fullscreen());
  EXPECT_EQ(sdl->WindowedSize().x, 900);
  EXPECT_EQ(sdl->WindowedSize().y, 640);
  EXPECT_EQ(sdl->WindowPixelSize().x, 900);

  App::UninstallPlatform();
  rt.reset();
}

// The size and mode a player sets are on disk about a second after the window holds still, so a
// killed game keeps them; a drag of the border writes once, at its end, and nothing is written
// again while nothing changes. All on the virtual clock.
TEST(DesktopWindow, AChangedSizeOrModeIsWrittenOnceItHoldsStill) {
  TestSupport::Xvfb xvfb;
  if (!xvfb.Start("1280x1024x24")) GTEST_SKIP() << "no Xvfb: " << xvfb.Error();
  const auto dir = std::filesystem::temp_directory_path() / ("bv-window-keep-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const auto file = dir / "settings.json";
  App::DesktopSettings::CurrentFile() = file;
  App::DesktopSettings::Current() = {};
  App::DesktopSettings::Current().windowWidth = 450;  // as the last run left it
  App::DesktopSettings::Current().windowHeight = 800;
  SdlBackend* sdl = nullptr;
  auto rt = TestSupport::MakeWindowRuntime(&sdl);
  ASSERT_NE(rt, nullptr);
  auto onDisk = [&] { return App::DesktopSettings::Load(file); };
  {
    App::WindowSettingsKeeper keeper(*rt, *sdl, true);
    rt->RunFor(2.0);
    EXPECT_EQ(keeper.Saves(), 0) << "nothing changed";
    EXPECT_FALSE(std::filesystem::exists(file));

    // A drag: two sizes half a second apart, then still.
    sdl->SetWindowSize(600, 900);
    rt->RunFor(0.5);
    sdl->SetWindowSize(640, 960);
    rt->RunFor(0.8);
    EXPECT_FALSE(std::filesystem::exists(file)) << "written while the border still moved";
    rt->RunFor(0.4);
    ASSERT_EQ(keeper.Saves(), 1);
    EXPECT_EQ(onDisk().windowWidth, 640);
    EXPECT_EQ(onDisk().windowHeight, 960);
    EXPECT_FALSE(onDisk().fullscreen);

    // Fullscreen keeps the windowed size beside the mode.
    sdl->SetFullscreen(true);
    rt->RunFor(App::WindowSettingsKeeper::kSettleSeconds + 0.2);
    EXPECT_EQ(keeper.Saves(), 2);
    EXPECT_TRUE(onDisk().fullscreen);
    EXPECT_EQ(onDisk().windowWidth, 640);
    rt->RunFor(3.0);
    EXPECT_EQ(keeper.Saves(), 2) << "written again with nothing new";

    // Leaving at once: what is still settling is written at exit.
    sdl->SetFullscreen(false);
    rt->Frame();
    keeper.Flush();
    EXPECT_EQ(keeper.Saves(), 3);
    EXPECT_FALSE(onDisk().fullscreen);

    // Minimised right after a change (as a window manager tells it): the change is still written.
    sdl->SetWindowSize(700, 1000);
    rt->Frame();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = sdl->WindowId();
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    SDL_PushEvent(&e);
    rt->RunFor(App::WindowSettingsKeeper::kSettleSeconds + 0.2);
    ASSERT_TRUE(sdl->Minimized());
    EXPECT_EQ(keeper.Saves(), 4);
    EXPECT_EQ(onDisk().windowWidth, 700);
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    SDL_PushEvent(&e);
    rt->Frame();
  }
  {
    // A size given for one run (--window) is not kept; the mode still is.
    App::WindowSettingsKeeper keeper(*rt, *sdl, false);
    sdl->SetWindowSize(300, 600);
    sdl->SetFullscreen(true);
    rt->RunFor(App::WindowSettingsKeeper::kSettleSeconds + 0.2);
    EXPECT_EQ(keeper.Saves(), 1);
    EXPECT_TRUE(onDisk().fullscreen);
    EXPECT_EQ(onDisk().windowWidth, 700);
    sdl->SetFullscreen(false);
    rt->Frame();
  }
  rt.reset();
  App::DesktopSettings::CurrentFile().clear();
  App::DesktopSettings::Current() = {};
  std::filesystem::remove_all(dir);
}

// The game itself with these arguments, and what it printed.
std::string RunGameWith(const std::string& args) {
  const std::string cmd = std::string(BV_BINARY_DIR) + "/brightvale --software " + args + " 2>&1";
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  char buf[4096];
  while (pipe && fgets(buf, sizeof buf, pipe.get())) out += buf;
  return out;
}

// Twenty frames of the game, twice on one profile: the mode and size a player leaves with come back.
std::string RunGame(const std::string& args) { return RunGameWith("--frames 20 " + args); }

TEST(DesktopWindow, TheModeAndSizeComeBackAtTheNextStart) {
  TestSupport::Xvfb xvfb;
  if (!xvfb.Start("1280x1024x24")) GTEST_SKIP() << "no Xvfb: " << xvfb.Error();
  auto profile = std::filesystem::temp_directory_path() / ("bv-window-mode-" + std::to_string(::getpid()));
  std::filesystem::remove_all(profile);
  const std::string p = " --profile " + profile.string() + " --level 1";

  std::string first = RunGame("--fullscreen" + p);
  EXPECT_NE(first.find("(fullscreen)"), std::string::npos) << first;
  std::string second = RunGame(p);
  EXPECT_NE(second.find("Window 450x800 (fullscreen)"), std::string::npos) << second;
  // --window is for one run: it neither comes back nor replaces the remembered size.
  std::string third = RunGame("--window 300x600" + p);
  EXPECT_NE(third.find("Window 300x600 (fullscreen)"), std::string::npos) << third;
  std::ifstream in(profile / "settings.json");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\"windowWidth\": 450"), std::string::npos) << text.str();
  std::filesystem::remove_all(profile);
}

// The real game started fullscreen and killed (no exit, no clean-up) once it has run a while:
// the next start still knows the mode, since it was written as soon as the window held still.
TEST(DesktopWindow, AKilledGameKeepsTheModeItWasIn) {
  TestSupport::Xvfb xvfb;
  if (!xvfb.Start("1280x1024x24")) GTEST_SKIP() << "no Xvfb: " << xvfb.Error();
  auto profile = std::filesystem::temp_directory_path() / ("bv-window-killed-" + std::to_string(::getpid()));
  std::filesystem::remove_all(profile);
  const std::string exe = std::string(BV_BINARY_DIR) + "/brightvale";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 1), dup2(devnull, 2);
    execl(exe.c_str(), exe.c_str(), "--software", "--fullscreen", "--level", "1", "--seconds", "60", "--profile",
          profile.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Waits on the file, not on a time: the game writes it a second after its window settled.
  const auto file = profile / "settings.json";
  bool written = false;
  for (int i = 0; i < 3000 && !written; ++i) {
    written = std::filesystem::exists(file) && App::DesktopSettings::Load(file).fullscreen;
    if (!written) usleep(10000);
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(written) << "no settings written within 30 s";
  std::string again = RunGame("--profile " + profile.string() + " --level 1");
  EXPECT_NE(again.find("(fullscreen)"), std::string::npos) << again;
  std::filesystem::remove_all(profile);
}

// The real loop on a map nobody touches: its avatar's bob redraws a few times a second, and in
// between the loop sleeps instead of running 60 frames a second. (A loaded machine only makes
// frames later, so the bound holds there too.)
TEST(DesktopWindow, AStillMapSleepsBetweenItsFrames) {
  TestSupport::Xvfb xvfb;
  if (!xvfb.Start("800x1000x24")) GTEST_SKIP() << "no Xvfb: " << xvfb.Error();
  auto profile = std::filesystem::temp_directory_path() / ("bv-still-map-" + std::to_string(::getpid()));
  std::filesystem::remove_all(profile);
  constexpr int kSeconds = 8;
  std::string out = RunGameWith("--window 450x800 --map --stats --seconds " + std::to_string(kSeconds) + " --profile " +
                                profile.string());
  long long frames = -1;
  const std::string line = "frames ";
  if (out.rfind(line, 0) == 0) out.insert(0, "\n");
  if (auto at = out.find("\n" + line); at != std::string::npos) frames = std::atoll(out.c_str() + at + 1 + line.size());
  ASSERT_GT(frames, 0) << out;
  // The full rate would be 480; the opening half second and the bob's redraws are well under half.
  EXPECT_LT(frames, kSeconds * 60 / 2) << out;
  std::filesystem::remove_all(profile);
}

}  // namespace
