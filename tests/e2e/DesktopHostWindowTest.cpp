// The desktop host's rewarded-video page in the real window: visible while it counts down, it
// answers "103:1" when watched to the end and "103:0" when closed early with a click.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/Device.h"
#include "engine/HostBridge.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "engine/Template.h"
#include "framework/AppFace.h"
#include "framework/ConfigMgr.h"
#include "framework/FrameworkComponents.h"
#include "host/AppFaceMgr.h"
#include "host/GameToPlatform.h"
#include "host/PlatformToGame.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/DesktopHostPages.h"
#include "support/Need.h"
#include "support/Pixels.h"
#include "support/Xvfb.h"

using namespace Brightvale;
using namespace Brightvale::Desktop;

// Runs two desktop hosts, one after the other, on a single runtime and a single pages object. The
// first host gets two video requests through GameToPlatform, whose answers collect in order in one
// list; the second gets canned wallet, goods and order callbacks, so its pages can be opened
// without a live service. The language, message table, app face, bridge and hooks are
// process-wide, so they are set up before the window exists and put back after the inner block has
// destroyed the runtime.
TEST(DesktopHostWindow, VideoPageIsVisibleAndRepliesWatchedOrClosed) {
  TestSupport::Xvfb xvfb;
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
  // The process id keeps the directories of test processes running side by side apart.
  auto dir = std::filesystem::temp_directory_path() / ("bv-host-window-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Engine::HostBridge::ResetForTests();
  GameToPlatform::ResetForTests();
  PlatformToGame::Instance().ResetForTests();
  PlatformToGame::Instance().Install();
  // The pages speak through the message table (checked in English whatever the locale).
  Engine::Device::SetLanguageOverride(std::getenv("BV_PAGES_LANG") ? std::getenv("BV_PAGES_LANG") : "en");
  // Reset after the language override, so no message table built under an earlier language is
  // carried over.
  Common::GameCore::ConfigMgr::ResetInstance();
  Common::AppFace::AssembleAppFace(Brightvale::AppFaceMgr::Instance());
  // The pages are templates of the game's UI kit.
  Common::GameCore::RegisterFrameworkComponents(Engine::TemplateRegistry::Instance());
  Common::GameCore::RegisterUiKitBorders();
  GameToPlatform::SetHooks({[](bool) {}, [](const std::string&) {}, [] { return true; }});
  {
    Engine::SdlBackendOptions opt;
    opt.width = 360;
    opt.height = 640;
    opt.softwareRenderer = true;
    auto backend = Engine::SdlBackend::Create(opt);
    ASSERT_NE(backend, nullptr);
    Engine::RuntimeOptions ro;
    // The backend moves into the runtime here, so from now on it is reached only through
    // rt.Backend().
    ro.backend = std::move(backend);
    Engine::Runtime rt(std::move(ro));
    DesktopHostOptions options;
    options.profileDirectory = dir;
    DesktopHost::Install(options, &rt);
    auto* pages = DesktopHostPages::Create(rt);
    rt.Frame();
    // This picture is only a baseline for the comparison and goes with the temporary directory.
    std::string before = (dir / "before.png").string();
    // Kept after the test in this checkout's build tree, for a look by eye.
    std::filesystem::create_directories(std::filesystem::path(BV_BINARY_DIR) / "screenshots");
    std::string during = (std::filesystem::path(BV_BINARY_DIR) / "screenshots" / "host-video-page.png").string();
    ASSERT_TRUE(rt.Backend().Screenshot(before));

    std::vector<bool> results;
    // Each answer is appended, so a repeated reply would lengthen the list and fail the exact
    // comparisons below.
    GameToPlatform::WatchVideo([&](bool ok) { results.push_back(ok); });
    rt.RunFor(2.0);
    ASSERT_TRUE(rt.Backend().Screenshot(during));
    EXPECT_TRUE(pages->PageVisible());
    EXPECT_GT(TestSupport::ChangedShare(before, during), 0.5) << "the video page covers the window";
    // Together with the 2.0 s above this makes 5.2 s, by which time the countdown must have ended
    // and answered.
    rt.RunFor(3.2);
    EXPECT_EQ(results, std::vector<bool>{true});  // "103:1"
    EXPECT_FALSE(pages->PageVisible());

    // Closed early, with a click on its close button.
    GameToPlatform::WatchVideo([&](bool ok) { results.push_back(ok); });
    // The first video was still showing after 2 s, so 1 s is well inside the countdown.
    rt.RunFor(1.0);
    Engine::Node* close = rt.PersistentRoot().Find("DesktopHostPages");
    close = close ? close->FindDeep("Close") : nullptr;
    ASSERT_NE(close, nullptr);
    Engine::Rect r = close->GetComponent<Engine::RectTransform>()->GetScreenRect();
    // The middle of the button: a rect at x 300 with width 40 is pressed at x 320.
    Engine::Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
    rt.GetInput().PointerDown(c);
    // A frame between press and release lets the input handle them as two separate events.
    rt.Frame();
    rt.GetInput().PointerUp(c);
    rt.RunFor(0.2);
    // The first video's answer is still in the list, so the early close must have added exactly
    // one false.
    EXPECT_EQ(results, (std::vector<bool>{true, false}));  // "103:0"
    EXPECT_FALSE(pages->PageVisible());
    DesktopHost::Uninstall();

    // The bonus and redeem pages over a service that answers at once, kept for a look by eye.
    options.wallet = [](auto done) { done(HostWallet{1234567, 12.5}); };
    options.assets.goods = [](auto done) {
      done(std::vector<HostGoods>{{"Gift card 10", 10, 0}, {"Gift card 25", 25, 0}, {"Gift card 100", 100, 0}});
    };
    // Both order callbacks finish within the call, so a redeem needs no waiting on a service.
    options.assets.newOrder = [](double price) { return HostOrder{"1", price, ""}; };
    options.assets.consume = [](const HostOrder&, auto done) { done(HostOrderOutcome::Done, 10000); };
    DesktopHost::Install(options, &rt);
    GameToPlatform::ResetForTests();  // the game asks the new host object
    GameToPlatform::SetHooks({[](bool) {}, [](const std::string&) {}, [] { return true; }});
    // The braced list needs one common pair type, so a page added here must have an opener with
    // the same signature.
    for (auto [open, file] : {std::pair{&GameToPlatform::OpenDetail, "bv_host_bonus_page.png"},
                              std::pair{&GameToPlatform::OpenPointView, "bv_host_points_page.png"},
                              std::pair{&GameToPlatform::OpenCheckView, "bv_host_redeem_page.png"}}) {
      open();
      rt.RunFor(0.5);
      EXPECT_TRUE(pages->PageVisible());
      ASSERT_TRUE(rt.Backend().Screenshot((std::filesystem::path(BV_BINARY_DIR) / "screenshots" / file).string()));
    }
    DesktopHost::Current()->Redeem().Redeem(0);
    rt.RunFor(0.2);
    // The expected text comes from the same message table as the page, so the check also holds
    // when BV_PAGES_LANG selects another language.
    EXPECT_EQ(
        pages->StatusText(),
        Common::GameCore::ConfigMgr::Instance().GetMessageFormat(
            "host_redeem_done", {Common::GameCore::ConfigMgr::Instance().GetMessage("host_gift_card"), "$10.00"}));
    DesktopHost::Uninstall();
  }
  Common::AppFace::AssembleAppFace(nullptr);
  Engine::Device::SetLanguageOverride("");
  Common::GameCore::ConfigMgr::ResetInstance();
  PlatformToGame::Instance().ResetForTests();
  GameToPlatform::ResetForTests();
  Engine::HostBridge::ResetForTests();
  std::filesystem::remove_all(dir);
}
