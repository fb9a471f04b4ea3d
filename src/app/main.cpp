// Brightvale: command line, backends and clock, scenes, and the frame loop.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "app/AppOptions.h"
#include "app/Autopilot.h"
#include "app/DesktopSettings.h"
#include "app/KeyboardNav.h"
#include "app/LocalServices.h"
#include "app/ReplaySummary.h"
#include "app/Scenes.h"
#include "app/Startup.h"
#include "app/WindowSettingsKeeper.h"
#include "board/FileUtils.h"
#include "board/Level.h"
#include "board/Utils.h"
#include "economy/RewardDialogs.h"
#include "engine/Audio.h"
#include "engine/Device.h"
#include "engine/FramePacer.h"
#include "engine/HeadlessBackend.h"
#include "engine/Http.h"
#include "engine/InstallLayout.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Recording.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "flow/GameScene.h"

namespace {

// A variable that is set but empty counts as absent, so either one must hold some text.
bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// Rasterised SVGs are kept under the profile given on the command line, else in the user's cache.
std::string RasterCacheDir(const std::string& profileDir) {
  // Unset or empty variables fall through to the next choice; when none applies the result is an
  // empty path.
  if (!profileDir.empty()) return profileDir + "/cache/raster";
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::string(xdg) + "/brightvale/raster";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache/brightvale/raster";
  return "";
}

// Joins the runtime's own summary with percentiles of the frame work computed here from a sorted
// copy of the samples.
void PrintStats(const Engine::Runtime& rt) {
  auto st = rt.Stats();
  std::vector<float> work = rt.FrameWorkMs();
  std::sort(work.begin(), work.end());
  // Takes the sample at the truncated index p * size, held to the last element. With 7 samples, p
  // 0.5 gives 3.5, so index 3, the fourth smallest. An empty list gives 0.
  auto pct = [&](double p) {
    return work.empty() ? 0.0
                        : static_cast<double>(work[std::min(work.size() - 1, static_cast<size_t>(p * work.size()))]);
  };
  std::printf(
      "frames %lld, %.1f fps; frame interval p50 %.2f ms, p95 %.2f ms, p99 %.2f ms, max %.2f ms; "
      "frame work p50 %.2f ms, p95 %.2f ms, p99 %.2f ms\n",
      static_cast<long long>(st.frames), st.fps, st.p50Ms, st.p95Ms, st.p99Ms, st.maxMs, pct(0.5), pct(0.95),
      pct(0.99));
  std::printf(
      "per frame (median): main thread CPU %.2f ms apart from present, present %.2f ms, "
      "process CPU %.2f ms, %.2f screens drawn; %lld of the last %zu frames drew, %.2f screens each\n",
      st.cpuMs, st.presentMs, st.processCpuMs, st.screens, static_cast<long long>(st.drawnFrames), work.size(),
      st.screensWhenDrawn);
}

}  // namespace

int main(int argc, char** argv) {
  const auto processStart = std::chrono::steady_clock::now();
  int exitCode = -1;
  App::AppOptions options = App::ParseOptions(argc, argv, exitCode);
  if (exitCode >= 0) return exitCode;

  // A replay brings its own seed and level.
  Engine::Recording replay;
  if (!options.replay.empty()) {
    std::string error;
    if (!Engine::LoadRecording(options.replay, replay, error)) {
      std::fprintf(stderr, "brightvale: %s\n", error.c_str());
      return 1;
    }
    options.seed = replay.seed;
    options.level = replay.level;
    options.levelFile = replay.levelFile;
    if (options.level <= 0 && options.levelFile.empty()) options.level = 1;
  }

  // A level that does not load ends the program with the reason, before any window opens.
  if (!options.levelFile.empty() || options.level > 0) {
    std::string error;
    auto level = !options.levelFile.empty() ? Tilecraft::Game::Common::LoadLevelFile(options.levelFile, error)
                                            : Tilecraft::Game::Common::Utils::LoadLevel(options.level, error);
    if (!level) {
      std::fprintf(stderr, "brightvale: the level could not be opened: %s\n", error.c_str());
      return 1;
    }
  }

  if (!options.startBooster.empty()) {
    std::string error;
    if (!Tilecraft::Game::Scenes::SetStartBooster(options.startBooster, error)) {
      std::fprintf(stderr, "brightvale: %s\n", error.c_str());
      return 2;
    }
  }

  // The service clients read their base URL override from the environment.
  if (auto level = Engine::Log::ParseLevel(options.logLevel)) Engine::Log::SetConsoleLevel(*level);
  if (!options.servicesUrl.empty()) setenv("BRIGHTVALE_SERVICES_URL", options.servicesUrl.c_str(), 1);

  if (!options.profileDir.empty()) Engine::Device::SetProfileDirectory(options.profileDir);
  if (!options.lang.empty()) Engine::Device::SetLanguageOverride(options.lang);
  // Logs live in the XDG state folder; a profile given on the command line keeps its own.
  const std::filesystem::path logDir =
      options.profileDir.empty() ? Engine::InstallLayout::StateDirectory() : std::filesystem::path(options.profileDir);
  if (!options.headless) Engine::Log::AddRotatingFile((logDir / "brightvale.log").string());
  App::DesktopSettings::CurrentFile() = App::DesktopSettings::File(options.profileDir);
  App::DesktopSettings::Current() = App::DesktopSettings::Load(App::DesktopSettings::CurrentFile());
  {
    std::string roots;
    for (const auto& root : Engine::Resources::Roots()) roots += (roots.empty() ? "" : ", ") + root.string();
    Engine::Log::Info("Content from " + roots);
  }
  // An installed copy brings up its services stand-in as ./play does, unless the game opens a
  // door that never asks the services (a level, a replay, the gallery, the editor).
  App::LocalServices services;
  if (options.level <= 0 && options.levelFile.empty() && options.replay.empty() && !options.gallery && !options.editor)
    services.StartInstalledIfNeeded(logDir);
  uint64_t seed =
      options.seed ? *options.seed : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  Engine::Random::SeedShared(seed);
  options.seed = seed;  // what a recording names is what the run used
  if (!replay.tutorial) Tilecraft::Game::Scenes::NextGameSceneOptions().tutorial = false;

  Engine::RuntimeOptions ro;
  if (options.headless) {
    ro.backend = std::make_unique<Engine::HeadlessBackend>();
  } else {
    if (!HasDisplay()) {
      std::fprintf(stderr,
                   "brightvale: no display found (DISPLAY is not set). Run it from a desktop session, or use "
                   "--headless for a run without a window.\n");
      return 2;
    }
    Engine::SdlBackendOptions so;
    so.width = options.windowWidth;
    so.height = options.windowHeight;
    const App::DesktopSettings& saved = App::DesktopSettings::Current();
    if (!options.windowGiven && saved.windowWidth > 0) {
      so.width = saved.windowWidth;
      so.height = saved.windowHeight;
    }
    so.fitToDisplay = !options.windowGiven && saved.windowWidth == 0;
    so.fullscreen = options.fullscreen || saved.fullscreen;
    // OpenGL without a graphics device is a rasteriser on the CPU: the software renderer draws
    // the same frames for about a third of its CPU time and memory.
    so.softwareRenderer = options.softwareRenderer || options.renderer == "software" ||
                          (options.renderer == "auto" && !Engine::SdlBackend::GraphicsDevicePresent());
    if (options.renderer == "auto" && !options.softwareRenderer && so.softwareRenderer)
      Engine::Log::Info(
          "No graphics device (/dev/dri, /dev/nvidia0): drawing with the software renderer "
          "(--renderer gl for OpenGL)");
    so.rasterCacheDir = RasterCacheDir(options.profileDir);
    auto backend = Engine::SdlBackend::Create(so);
    if (!backend) {
      std::fprintf(stderr, "brightvale: could not open the game window (see the log above).\n");
      return 2;
    }
    ro.backend = std::move(backend);
    ro.clock = std::make_unique<Engine::WallClock>();
  }

  const bool replaying = !options.replay.empty();
  if (replaying) ro.clock = std::make_unique<Engine::VirtualClock>();  // the recorded steps drive the game

  Engine::Runtime rt(std::move(ro));
  rt.SetTargetFrameRate(60);
  Engine::Audio::Open(options.headless);  // silent (null mixer) without a sound device
  // The sound levels the player set, and kept when the settings popup changes them.
  Engine::Audio::SetGroupVolume(Engine::AudioGroup::Music, App::DesktopSettings::Current().musicVolume);
  Engine::Audio::SetGroupVolume(Engine::AudioGroup::Sound, App::DesktopSettings::Current().soundVolume);
  Engine::Audio::SetGroupVolumeListener([](Engine::AudioGroup group, float volume) {
    auto& settings = App::DesktopSettings::Current();
    (group == Engine::AudioGroup::Music ? settings.musicVolume : settings.soundVolume) = volume;
    App::DesktopSettings::SaveCurrent();
  });
  {
    std::string error;
    if (!App::InstallPlatform(rt, options, error)) {
      std::fprintf(stderr, "brightvale: %s\n", error.c_str());
      return 2;
    }
  }
  std::string first = App::RegisterScenes(rt, options);
  rt.LoadScene(first);
  App::OpenViewWhenReady(rt, options);
  // The keyboard (and a gamepad) plays too in the window (the editor reads its own keys).
  if (!options.headless && !options.editor && !options.gallery) App::StartKeyboardNav(rt);
  if (options.autopilot)
    App::StartAutopilot(rt, seed,
                        options.autopilotHand == "gamepad" ? App::AutopilotHand::Gamepad : App::AutopilotHand::Touch);

  Engine::Recorder recorder;
  if (!options.record.empty()) {
    std::string error;
    Engine::Recording header;
    header.seed = seed;
    header.level = options.level;
    header.levelFile = options.levelFile;
    if (!recorder.Open(options.record, header, error)) {
      std::fprintf(stderr, "brightvale: %s\n", error.c_str());
      return 1;
    }
  }

  // A bot's game was recorded from the start of play: the level's scene is put in place and
  // started (two frames that take no time) before its first recorded frame.
  if (replaying && replay.fromLevelStart) {
    rt.Frame(0);
    rt.Frame(0);
  }
  const bool wall = rt.Virtual() == nullptr || (replaying && !rt.Backend().IsHeadless());
  // Seconds since the start, the pacer's clock.
  auto steadySeconds = [processStart] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart).count();
  };
  Engine::FramePacer pacer(steadySeconds());
  Engine::SdlBackend* sdl = rt.Backend().IsHeadless() ? nullptr : static_cast<Engine::SdlBackend*>(&rt.Backend());
  size_t replayFrame = 0;
  // The window's mode, and its size unless --window set it for this run only, for the next start:
  // kept as they change, so a killed game loses nothing.
  std::optional<App::WindowSettingsKeeper> windowKeeper;
  if (sdl) windowKeeper.emplace(rt, *sdl, !options.windowGiven);
  while (!rt.QuitRequested()) {
    if (replaying) {
      if (replayFrame >= replay.frames.size()) break;
      const Engine::RecordedFrame& f = replay.frames[replayFrame++];
      rt.GetInput().SetLiveInput(false);
      for (auto& e : f.events) rt.GetInput().Queue(e);
      rt.Frame(f.dt);
    } else {
      rt.Frame();
    }
    if (rt.Time().frameCount == 1)
      Engine::Log::Info("first frame after " +
                        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - processStart)
                                           .count()) +
                        " ms");
    if (!options.record.empty()) recorder.AddFrame(rt.Time().clockStep, rt.GetInput().AppliedThisFrame());
    if (options.frames >= 0 && rt.Time().frameCount >= options.frames) break;
    if (options.seconds >= 0 && rt.Time().time + 1e-9 >= options.seconds) break;
    if (!wall && !replaying && Engine::Http::ActiveTransfers() > 0) {
      // A headless run steps its clock as fast as the machine, but the services answer on wall
      // time: while a request is out, each frame waits up to a millisecond for it, so a slow or
      // loaded machine costs game seconds, not game minutes, per answer.
      Engine::Http::Wait(1);
    }
    if (wall) {
      // Frame pacing at the target rate while something moves or the player acts; vsync, where
      // it works, paces the same. Otherwise the loop sleeps until input, the next sample or the
      // next thing due (FramePacer): a still map or an open dialog costs next to nothing.
      const double now = steadySeconds();
      Engine::FramePacer::Frame done;
      done.input = !rt.GetInput().AppliedThisFrame().empty();
      done.drew = rt.Backend().LastPresentCost().screens > 0;
      done.minimised = sdl && sdl->Minimized();
      done.playback = replaying;
      done.nextDue = rt.NextDue();
      done.targetFps = rt.Time().targetFrameRate;
      const Engine::FramePacer::Wait wait = pacer.After(now, done);
      if (!wait.idle) {
        std::this_thread::sleep_until(processStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                         std::chrono::duration<double>(wait.until)));
      } else if (rt.Backend().WaitForEvents(wait.until - now)) {
        pacer.Woken(steadySeconds());
      }
    }
  }

  int status = 0;
  if (!options.screenshot.empty()) {
    if (rt.Backend().IsHeadless()) {
      std::fprintf(stderr, "brightvale: --screenshot needs the window (not --headless)\n");
      status = 1;
    } else if (!rt.Backend().Screenshot(options.screenshot)) {
      status = 1;
    } else {
      std::printf("screenshot saved to %s\n", options.screenshot.c_str());
    }
  }
  if (options.stats) PrintStats(rt);
  if (windowKeeper) windowKeeper->Flush();
  if (replaying) std::printf("%s\n", App::ReplaySummary(rt).c_str());
  if (options.autopilot) std::printf("%s\n", App::AutopilotSummary(rt.Time().time).c_str());
  if (!recorder.Close()) {
    std::fprintf(stderr, "brightvale: %s\n", recorder.Error().c_str());
    status = 1;
  }
  App::UninstallPlatform();
  return status;
}
