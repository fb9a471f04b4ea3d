#include "host/desktop/DesktopHostPages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/Device.h"
#include "engine/HostBridge.h"
#include "engine/Runtime.h"
#include "engine/Template.h"
#include "framework/AppFace.h"
#include "framework/ConfigMgr.h"
#include "framework/FrameworkComponents.h"
#include "host/AppFaceMgr.h"
#include "host/GameToPlatform.h"
#include "host/PlatformToGame.h"
#include "host/desktop/DesktopHost.h"

using namespace Brightvale;
using namespace Brightvale::Desktop;

TEST(DesktopHostPages, ReflectTheHostStateAndCloseEarly) {
  // The process id in the name keeps parallel runs out of each other's profile.
  auto dir = std::filesystem::temp_directory_path() / ("bv-host-pages-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Engine::HostBridge::ResetForTests();
  GameToPlatform::ResetForTests();
  PlatformToGame::Instance().ResetForTests();
  PlatformToGame::Instance().Install();
  // The pages are templates of the game's UI kit.
  Common::GameCore::RegisterFrameworkComponents(Engine::TemplateRegistry::Instance());
  Common::GameCore::RegisterUiKitBorders();
  GameToPlatform::SetHooks({[](bool) {}, [](const std::string&) {}, [] { return true; }});
  // The pages speak the player's language through the message table.
  Engine::Device::SetLanguageOverride("de");
  // Dropped after the language override, so that the instance made next reads its messages under
  // "de".
  Common::GameCore::ConfigMgr::ResetInstance();
  Common::AppFace::AssembleAppFace(Brightvale::AppFaceMgr::Instance());
  {
    // The block ends the runtime's life before the global resets below.
    Engine::Runtime rt;
    DesktopHostOptions options;
    options.profileDirectory = dir;
    DesktopHost::Install(options, &rt);
    auto* pages = DesktopHostPages::Create(rt);
    // A second Create on the same runtime hands back the existing pages.
    EXPECT_EQ(DesktopHostPages::Create(rt), pages);
    rt.Frame();
    EXPECT_FALSE(pages->PageVisible());
    GameToPlatform::ShowBanner(true);
    rt.Frame();
    EXPECT_TRUE(pages->BannerVisible());

    std::vector<bool> results;
    GameToPlatform::WatchVideo([&](bool ok) { results.push_back(ok); });
    rt.RunFor(1.0);
    EXPECT_TRUE(pages->PageVisible());
    EXPECT_FALSE(pages->BannerVisible());  // the page covers it
    EXPECT_EQ(pages->TitleText(), "Video mit Belohnung");
    // One second has run and 4 s remain, so the close below comes before the reward is due.
    EXPECT_EQ(pages->DetailText(), "Belohnung in 4 s");
    pages->PressClose();
    rt.Frame();
    // Comparing the whole vector also proves that the handler ran just once.
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_FALSE(pages->PageVisible());

    GameToPlatform::OpenCheckView();
    rt.Frame();
    EXPECT_EQ(pages->TitleText(), "Geld einlösen");
    // Without the user-asset service the page says so instead of offering anything.
    EXPECT_EQ(pages->StatusText(), Common::GameCore::ConfigMgr::Instance().GetMessage("host_redeem_unavailable"));
    pages->PressClose();
    EXPECT_FALSE(pages->PageVisible());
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
