#include "app/Startup.h"

#include "board/GameConfiguration.h"
#include "board/PuzzleMatchManager.h"
#include "economy/LivesSystem.h"
#include "economy/NetworkAppFace.h"
#include "economy/ProtectedSettings.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Store.h"
#include "engine/Template.h"
#include "framework/AppFace.h"
#include "framework/FrameworkComponents.h"
#include "host/AppFaceMgr.h"
#include "host/PlatformToGame.h"
#include "host/Statistic.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/DesktopHostPages.h"
#include "network/AppFace.h"

namespace App {

bool InstallPlatform(Engine::Runtime& rt, const AppOptions& options, std::string& error) {
  // Game templates use the framework's behaviours and the UI kit's 9-slice borders.
  Common::GameCore::RegisterFrameworkComponents(Engine::TemplateRegistry::Instance());
  Common::GameCore::RegisterUiKitBorders();
  Brightvale::Desktop::DesktopHostOptions hostOptions;
  if (!Brightvale::Desktop::OptionsFromCommandLine(options.abFile, options.ads, options.giftcard, hostOptions, error))
    return false;
  Brightvale::Desktop::DesktopHost::Install(hostOptions, &rt);
  if (!rt.Backend().IsHeadless()) Brightvale::Desktop::DesktopHostPages::Create(rt);

  Brightvale::PlatformToGame::Instance().Install();
  Common::AppFace::AssembleAppFace(Brightvale::AppFaceMgr::Instance());
  Network::AppFace::AssembleAppFace(Brightvale::NetworkAppFace::Instance());
  Common::InstallProtectedSettings();
  Brightvale::Statistic::Upload(Brightvale::Statistic::Enter(), "", "");

  // Lives: limits from the game configuration (with the A/B figures), the first-run stock, and a
  // countdown rebuilt from the stored refill time, so time passes while the game is closed.
  using Tilecraft::Game::Common::PuzzleMatchManager;
  PuzzleMatchManager::WriteFirstRunDefaults(Engine::Store::Shared());
  std::string configError;
  auto config = PuzzleMatchManager::LoadGameConfiguration(configError);
  Brightvale::LivesSystem& lives = Brightvale::LivesSystem::Instance();
  if (config) {
    lives.SetLimits({config->maxLives, config->timeToNextLife, config->livesRefillCost});
  } else {
    Engine::Log::Error("game configuration: " + configError);
  }
  lives.EnsureInitialLives(PuzzleMatchManager::CurrentLivesRecord().live_init);
  lives.CheckLives();
  lives.Attach(rt);
  return true;
}

void UninstallPlatform() {
  Brightvale::LivesSystem::Instance().Detach();
  Brightvale::Desktop::DesktopHost::Uninstall();
}

}  // namespace App
