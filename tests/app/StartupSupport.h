// A normal start of the app on the headless runtime and the virtual clock, in a fresh profile:
// the first scene, the splash and the loading view lead into "LevelScene". The scenes passed
// through, the percentages the loading view showed and the analytics lines are kept for checks.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/Autopilot.h"
#include "app/LoadingView.h"
#include "app/Scenes.h"
#include "app/Startup.h"
#include "app/StartupScenes.h"
#include "economy/CommonPrefsMgr.h"
#include "economy/GiftCardABConfig.h"
#include "economy/GlobalABConfig.h"
#include "economy/ViewControl.h"
#include "economy/WebConfigControl.h"
#include "engine/Device.h"
#include "engine/HostBridge.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "framework/AppFace.h"
#include "framework/TimeMgr.h"
#include "framework/UIMgr.h"
#include "host/GameToPlatform.h"
#include "host/PlatformToGame.h"
#include "network/AppFace.h"
#include "network/HttpHelper.h"

namespace StartupTest {

inline std::filesystem::path FreshProfile(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("bv-startup-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Everything one process start would have fresh.
inline void ResetProcessState() {
  Engine::Store::CloseShared();
  Common::CommonPrefsMgr::Instance().SetStore(nullptr);
  Engine::HostBridge::ResetForTests();
  Brightvale::GameToPlatform::ResetForTests();
  Brightvale::PlatformToGame::Instance().ResetForTests();
  Brightvale::Splash::SplashMgr::ResetForTests();
  Brightvale::WebConfigControl::Instance().ResetForTests();
  Brightvale::LoadingView::currencyRequest = nullptr;
  Brightvale::ViewControl::Instance().SetTimeRequest(nullptr);
  Common::GameCore::TimeMgr::Instance().Reset();
  Network::HttpClient::HttpHelper::SetTimeSource(nullptr);
  Common::AppFace::AssembleAppFace(nullptr);
  Network::AppFace::AssembleAppFace(nullptr);
}

class Start {
 public:
  // backend: null for the headless one; the clock is virtual either way.
  explicit Start(const std::filesystem::path& profile, App::AppOptions options = {},
                 std::unique_ptr<Engine::IBackend> backend = nullptr)
      : profile_(profile) {
    ResetProcessState();
    Engine::Device::SetProfileDirectory(profile);
    Engine::RuntimeOptions ro;
    ro.backend = std::move(backend);
    rt = std::make_unique<Engine::Runtime>(std::move(ro));
    std::string error;
    EXPECT_TRUE(App::InstallPlatform(*rt, options, error)) << error;
    Brightvale::GiftCardABTest::Instance().Reset();
    Brightvale::GlobalABTest::Instance().Reset();
    rt->AddSceneLoadedListener([this](const std::string& name) { scenes.push_back(name); });
    first = App::RegisterScenes(*rt, options);
    rt->LoadScene(first);
  }
  ~Start() {
    App::UninstallPlatform();
    rt.reset();
    Brightvale::PlatformToGame::Instance().ResetForTests();
    Engine::Store::CloseShared();
  }

  Brightvale::LoadingView* Loading() const {
    auto* ui = Common::GameCore::UIMgr::Existing();
    return ui ? dynamic_cast<Brightvale::LoadingView*>(ui->FindView("LoadingView")) : nullptr;
  }
  // One frame; the loading view's label is recorded while it shows. afterFrame runs HTTP waits.
  void Frame() {
    rt->Frame();
    if (afterFrame) afterFrame();
    if (auto* view = Loading(); view && view->lb_slider) {
      labels.push_back(view->lb_slider->text);
      if (view->activationAllowed && !sawActivation) {
        sawActivation = true;
        stepsAtActivation =
            view->bProgress && view->bGetTime && (!Brightvale::GiftCardABTest::Instance().bSwitch || view->bUserInfo);
      }
    }
  }
  bool RunUntilScene(const std::string& name, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && rt->ActiveSceneName() != name; ++i) Frame();
    return rt->ActiveSceneName() == name;
  }
  void RunFor(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) Frame();
  }
  // The analytics events uploaded so far (the desktop host's analytics.jsonl), by code.
  std::vector<nlohmann::json> Events(const std::string& code) const {
    std::vector<nlohmann::json> out;
    std::ifstream in(profile_ / "analytics.jsonl");
    std::string line;
    while (std::getline(in, line)) {
      auto e = nlohmann::json::parse(line, nullptr, false);
      if (e.is_object() && e.value("code", "") == code) out.push_back(e);
    }
    return out;
  }

  // "code entrance" of every analytics event so far, in upload order.
  std::vector<std::string> EventSequence() const {
    std::vector<std::string> out;
    std::ifstream in(profile_ / "analytics.jsonl");
    std::string line;
    while (std::getline(in, line)) {
      auto e = nlohmann::json::parse(line, nullptr, false);
      if (e.is_object()) out.push_back(e.value("code", "") + " " + e.value("entrance", ""));
    }
    return out;
  }

  std::unique_ptr<Engine::Runtime> rt;
  std::string first;
  std::vector<std::string> scenes;
  std::vector<std::string> labels;
  std::function<void()> afterFrame;
  bool sawActivation = false;
  bool stepsAtActivation = false;

 private:
  std::filesystem::path profile_;
};

// The server time answered at once (or failing while `up` is false).
inline void FakeTimeService(const bool& up, int& requests) {
  Brightvale::ViewControl::Instance().SetTimeRequest([&up, &requests](std::function<void(bool, int64_t)> cb) {
    ++requests;
    if (up)
      cb(true, 1766620800000);  // 2025-12-25 00:00 UTC
    else
      cb(false, 0);
  });
}

// A configuration service that is unreachable: the start-up must not wait for it.
inline void OfflineConfigService() {
  Brightvale::WebConfigControl::Client c;
  c.getConfigV4 = [](const std::string&, std::function<void(const std::string&)>) {};
  c.getConfigV4WithCache = [](const std::string&, std::function<void(int, const std::string&)> h) { h(0, ""); };
  Brightvale::WebConfigControl::Instance().SetClient(c);
}

// A start whose autopilot plays offline from a fresh profile: the gift-card switch off, the time
// service answering at once and the configuration never, the generator and the bot seeded alike.
class OfflineAutopilotStart {
 public:
  OfflineAutopilotStart(const std::filesystem::path& profile, uint64_t seed) : start(profile, Options(seed)) {
    FakeTimeService(timeUp_, timeRequests_);
    OfflineConfigService();
    App::StartAutopilot(*start.rt, seed);
  }

 private:
  static App::AppOptions Options(uint64_t seed) {
    Engine::Random::SeedShared(seed);  // before the start, which draws from it
    App::AppOptions options;
    options.giftcard = "off";
    return options;
  }
  bool timeUp_ = true;
  int timeRequests_ = 0;

 public:
  Start start;
};

}  // namespace StartupTest
