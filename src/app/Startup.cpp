#include "app/Startup.h"

#include "board/Boosters.h"
#include "board/GameConfiguration.h"
#include "board/PuzzleMatchManager.h"
#include "economy/CommonPrefsMgr.h"
#include "economy/LivesSystem.h"
#include "economy/NetworkAppFace.h"
#include "economy/ProtectedSettings.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Store.h"
#include "engine/Template.h"
#include "flow/NoMoveDialog.h"
#include "framework/AppFace.h"
#include "framework/ConfigMgr.h"
#include "framework/FrameworkComponents.h"
#include "host/AppFaceMgr.h"
#include "host/GameToPlatform.h"
#include "host/PlatformToGame.h"
#include "host/Statistic.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/DesktopHostPages.h"
#include "network/AppFace.h"
#include "network/NetPrefs.h"
#include "network/ServerPrefixCfg.h"

namespace App {
namespace {

// The network layer's two stored values live in the protected store, under the player keys.
class ProtectedNetPrefs final : public Network::IPrefs {
 public:
  std::string GetString(const std::string& key) override {
    auto& prefs = Common::CommonPrefsMgr::Instance();
    if (key == Network::kWebConfigsCache) return prefs.WebConfigsCache();
    if (key == Network::kLotteryServiceUserId) return prefs.LotteryServiceUserId();
    return prefs.GetString(key);
  }
  void SetString(const std::string& key, const std::string& value) override {
    auto& prefs = Common::CommonPrefsMgr::Instance();
    if (key == Network::kWebConfigsCache)
      prefs.SetWebConfigsCache(value);
    else if (key == Network::kLotteryServiceUserId)
      prefs.SetLotteryServiceUserId(value);
    else
      prefs.SetString(key, value);
  }
};

// Service endpoints from the packaged (scrambled) table.
void InstallServerPrefixes() {
  using Common::GameCore::ConfigMgr;
  auto text = ConfigMgr::LoadFile("ServerPrefixCfg");
  auto plain = text ? ConfigMgr::DecryptJson(*text) : std::nullopt;
  auto rows = plain ? Network::Config::ServerPrefixes::ReadJson(*plain, "Data/ServerPrefixCfg") : std::nullopt;
  if (rows)
    Network::Config::ServerPrefixes::SetRows(std::move(*rows));
  else
    Engine::Log::Error("Data/ServerPrefixCfg could not be read; the services use the local default address");
}

}  // namespace

bool InstallPlatform(Engine::Runtime& rt, const AppOptions& options, std::string& error) {
  // Game templates use the framework's behaviours and the UI kit's 9-slice borders.
  Common::GameCore::RegisterFrameworkComponents(Engine::TemplateRegistry::Instance());
  Common::GameCore::RegisterUiKitBorders();
  Brightvale::Game::RegisterFlowComponents(Engine::TemplateRegistry::Instance());
  Brightvale::Desktop::DesktopHostOptions hostOptions;
  if (!Brightvale::Desktop::OptionsFromCommandLine(options.abFile, options.ads, options.giftcard, hostOptions, error))
    return false;
  Brightvale::Desktop::DesktopHost::Install(hostOptions, &rt);
  if (!rt.Backend().IsHeadless()) Brightvale::Desktop::DesktopHostPages::Create(rt);

  Brightvale::PlatformToGame::Instance().Install();
  Common::AppFace::AssembleAppFace(Brightvale::AppFaceMgr::Instance());
  Network::AppFace::AssembleAppFace(Brightvale::NetworkAppFace::Instance());
  Common::InstallProtectedSettings();
  Network::NetPrefs::Install(std::make_shared<ProtectedNetPrefs>());
  InstallServerPrefixes();
  Brightvale::Statistic::Upload(Brightvale::Statistic::Enter(), "", "");
  // The board's booster uses reach the host's analytics upload.
  Tilecraft::Game::Common::SetBoosterEventSink([](const Tilecraft::Game::Common::AnalyticsEvent& e) {
    Brightvale::GameToPlatform::Upload103(e.code, e.object, e.entrance, e.tab, e.remark);
  });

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
  rt.AddFocusListener([](bool focused) {
    if (focused) Brightvale::LivesSystem::Instance().CheckLives();
  });
  return true;
}

void UninstallPlatform() {
  Brightvale::LivesSystem::Instance().Detach();
  Brightvale::Desktop::DesktopHost::Uninstall();
}

}  // namespace App
