#include "app/Startup.h"

#include "app/Scenes.h"
#include "app/StartupScenes.h"
#include "board/Utils.h"
#include "economy/CashRewardControl.h"
#include "economy/GiftCardABConfig.h"
#include "economy/GlobalABConfig.h"
#include "economy/LevelWebConfig.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/ViewControl.h"
#include "economy/WatchVideoControl.h"
#include "host/AdvertisementManager.h"

#include "board/Boosters.h"
#include "board/GameConfiguration.h"
#include "board/PuzzleMatchManager.h"
#include "economy/CashRewardControl.h"
#include "economy/CommonPrefsMgr.h"
#include "economy/DailyRewardControl.h"
#include "economy/HostAssetLink.h"
#include "economy/LivesSystem.h"
#include "economy/LuckyDogControl.h"
#include "economy/NetworkAppFace.h"
#include "economy/ProtectedSettings.h"
#include "economy/RewardDialogs.h"
#include "economy/SmallDialogs.h"
#include "economy/StarsRewardControl.h"
#include "economy/TimedTaskMgr.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Store.h"
#include "engine/Template.h"
#include "flow/FlowRoads.h"
#include "flow/LevelStart.h"
#include "flow/NoMoveDialog.h"
#include "flow/ScenePopups.h"
#include "framework/AppFace.h"
#include "framework/ConfigMgr.h"
#include "framework/FrameworkComponents.h"
#include "framework/UIMgr.h"
#include "guide/GuideView.h"
#include "host/AppFaceMgr.h"
#include "host/GameToPlatform.h"
#include "host/PlatformToGame.h"
#include "host/Statistic.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/DesktopHostPages.h"
#include "network/AppFace.h"
#include "network/LotteryV1HttpClient.h"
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

// The A/B records reach the rules that read them: lives, interstitials, the cash cap, the daily
// video allowances the midnight task refills and the gift-card switch (host pages, cash rewards,
// a re-read while the splash runs); remote level layouts reach the level loader.
void InstallRemoteRecords() {
  using Brightvale::GiftCardABTest;
  using Brightvale::GlobalABTest;
  Tilecraft::Game::Common::PuzzleMatchManager::SetLivesRecordSource([] {
    const GlobalABTest& ab = GlobalABTest::Instance();
    return Tilecraft::Game::Common::LivesRecord{ab.live_init, ab.live_full, ab.live_cd};
  });
  Brightvale::AdvertisementManager::interstitialLevel = [] { return GlobalABTest::Instance().interstitial_level; };
  auto& video = Brightvale::WatchVideoControl::Instance();
  video.itemMax = [] { return GlobalABTest::Instance().item_max; };
  video.liveTimes = [] { return GlobalABTest::Instance().live_times; };
  auto giftCard = [] { return GiftCardABTest::Instance().bSwitch; };
  Brightvale::CashRewardControl::Instance().giftCardSwitch = giftCard;
  Brightvale::CashRewardControl::Instance().balanceMax = [] { return GlobalABTest::Instance().balance_max; };
  auto& rate = Brightvale::ViewControl::Sources();
  rate.giftCardSwitch = giftCard;
  rate.rateLevel1 = [] { return GlobalABTest::Instance().rate_level_1; };
  rate.rateLevel2 = [] { return GlobalABTest::Instance().rate_level_2; };
  Brightvale::GameToPlatform::Hooks hostHooks;
  hostHooks.giftCardSwitch = giftCard;
  Brightvale::GameToPlatform::SetHooks(hostHooks);
  Brightvale::PlatformToGame::Hooks receiverHooks;
  receiverHooks.resetGiftCardABTest = [] {
    GiftCardABTest::Instance().Reset();
    return GiftCardABTest::Instance().ABJson();
  };
  Brightvale::PlatformToGame::Instance().SetHooks(receiverHooks);
  Tilecraft::Game::Common::LevelWebConfig::SetProvider(&Brightvale::LevelWebConfig::GetLevel);
}

void InstallHostInterfaces() {
  Common::AppFace::AssembleAppFace(Brightvale::AppFaceMgr::Instance());
  Network::AppFace::AssembleAppFace(Brightvale::NetworkAppFace::Instance());
}

}  // namespace

void ApplyFirstRunDefaults() {
  // Lives: limits from the game configuration (with the A/B figures), the first-run stock, and a
  // countdown rebuilt from the stored refill time, so time passes while the game is closed.
  using Tilecraft::Game::Common::PuzzleMatchManager;
  Engine::Store& store = Engine::Store::Shared();
  bool firstRun = !store.HasKey(Brightvale::PlainKeys::NumLives);
  PuzzleMatchManager::WriteFirstRunDefaults(store);
  std::string configError;
  auto config = PuzzleMatchManager::LoadGameConfiguration(configError);
  Brightvale::LivesSystem& lives = Brightvale::LivesSystem::Instance();
  if (config) {
    lives.SetLimits({config->maxLives, config->timeToNextLife, config->livesRefillCost});
    // A new player's starting purse, credited once with the other first-run values. It is not
    // an earning, so the coin milestones start above it.
    if (firstRun && config->initialCoins > 0) {
      auto& prefs = Brightvale::PlayerPrefsMgr::Instance();
      prefs.SetCoinCount(prefs.CoinCount() + config->initialCoins);
      prefs.SetLastUpdatedCoinCount(prefs.CoinCount());
    }
  } else {
    Engine::Log::Error("game configuration: " + configError);
  }
  lives.EnsureInitialLives(PuzzleMatchManager::CurrentLivesRecord().live_init);
  lives.CheckLives();
}

bool InstallPlatform(Engine::Runtime& rt, const AppOptions& options, std::string& error) {
  // A level that ended (the next level reached, a level's stars, score or goal) is progress: the
  // store's last good copy is taken then, so even a first session can be put back.
  Engine::Store::SetProgressKeys({"next_level", "level_"});
  // Game templates use the framework's behaviours and the UI kit's 9-slice borders.
  Common::GameCore::RegisterFrameworkComponents(Engine::TemplateRegistry::Instance());
  Common::GameCore::RegisterUiKitBorders();
  Brightvale::Desktop::DesktopHostOptions hostOptions;
  if (!Brightvale::Desktop::OptionsFromCommandLine(options.abFile, options.ads, options.giftcard, hostOptions, error))
    return false;
  // The host's wallet is the one the user-asset service keeps, once the service knows the player
  // (the id the host gave an earlier run); a new player starts from the host's own record. Its
  // redeem page spends through the same service.
  hostOptions.wallet = Brightvale::HostWalletOf(Brightvale::LuckyDogControl::Instance());
  hostOptions.assets = Brightvale::HostAssetsOf(Brightvale::LuckyDogControl::Instance());
  Brightvale::Desktop::DesktopHost::Install(hostOptions, &rt);
  // Also headless: the autopilot goes through the host's pages as through the game's.
  Brightvale::Desktop::DesktopHostPages::Create(rt);

  Brightvale::PlatformToGame::Instance().Install();
  Common::InstallProtectedSettings();
  Network::NetPrefs::Install(std::make_shared<ProtectedNetPrefs>());
  InstallServerPrefixes();
  InstallRemoteRecords();
  // The wallet follows the service at launch and on every return, once the host has named the
  // player: the service client keeps the user id it was made with, so made any earlier it would
  // book this player's rewards under a throwaway id that the next start no longer uses.
  // A redemption on the host's page whose answer was lost is settled at the same moments.
  auto syncWallet = [] {
    if (Common::CommonPrefsMgr::Instance().LotteryServiceUserId().empty()) return;
    Brightvale::LuckyDogControl::Instance().GetUserInfo();
    if (auto* host = Brightvale::Desktop::DesktopHost::Current()) host->Redeem().Settle();
  };
  // What talks to the services waits for the host interfaces: a service client reads the host's
  // device information once, when it is made, and made before would send the built-in sample's
  // for the whole run. So: a reward left unsettled by a stopped run, then the wallet.
  auto withInterfaces = [syncWallet] {
    InstallHostInterfaces();
    Brightvale::CashRewardControl::Instance().RecoverPendingReward();
    syncWallet();
  };
  // A normal start installs the host interfaces and reports the launch in the splash scene; the
  // direct doors (a level, a level file, a replay, the gallery, the map, the calendar) have no splash.
  Brightvale::Splash::SplashMgr::installInterfaces = withInterfaces;
  Brightvale::Splash::SplashMgr::seedFromClock = !options.seed.has_value();
  Common::GameCore::InitMgr::afterRecordClean = ApplyFirstRunDefaults;
  if (OpensDirectly(options)) {
    withInterfaces();
    Brightvale::Statistic::Upload(Brightvale::Statistic::Enter(), "", "");
    Brightvale::ViewControl::Instance();  // dialog sounds, as the splash would install them
  }
  // After a reward the rating prompt may be offered; a finished reward flow leads back to the map.
  Brightvale::RewardFlow::OfferRating() = [] { Brightvale::ViewControl::ShowRateDialog(); };
  Brightvale::RewardFlow::BackToMap() = [] { Tilecraft::Game::Scenes::ReturnToMap(true); };
  // The tutorial's balance step (its start-booster step is the level start dialog's own road).
  Brightvale::RewardFlow::OfferBalanceGuide() = [] {
    auto* ui = Common::GameCore::UIMgr::Existing();
    Brightvale::Game::GuideView::Show(Tilecraft::Game::Common::GuideStep::Balance,
                                      ui ? ui->FindView("BalanceDialog") : nullptr);
  };
  rt.AddFocusListener([syncWallet](bool focused) {
    if (focused) syncWallet();
  });
  // The network layer's retry prompt: closing the dialog in any way sends the request again.
  Brightvale::NetworkAppFace::Instance()->SetRetryDialog(
      [](std::function<void()> onRetry) { Brightvale::NetworkErrorDialog::Open(std::move(onRetry)); });
  // The board's booster uses reach the host's analytics upload.
  Tilecraft::Game::Common::SetBoosterEventSink([](const Tilecraft::Game::Common::AnalyticsEvent& e) {
    Brightvale::GameToPlatform::Upload103(e.code, e.object, e.entrance, e.tab, e.remark);
  });

  ApplyFirstRunDefaults();
  Brightvale::LivesSystem::Instance().Attach(rt);
  // The midnight task and online time; they start once the game clock is synchronised.
  Brightvale::TimedTaskMgr::Create(rt);
  rt.AddFocusListener([](bool focused) {
    if (focused) Brightvale::LivesSystem::Instance().CheckLives();
  });
  // The window in the background is quiet until it comes back (a headless run has no window).
  if (!rt.Backend().IsHeadless()) rt.AddFocusListener([](bool focused) { Engine::Audio::SetPaused(!focused); });
  return true;
}

void OpenViewWhenReady(Engine::Runtime& rt, const AppOptions& options) {
  if (options.view.empty()) return;
  auto open = [&rt, name = options.view] { rt.Post([name] { Brightvale::OpenRewardView(name); }); };
  if (OpensDirectly(options)) {
    open();
    return;
  }
  auto& install = Brightvale::Splash::SplashMgr::installInterfaces;
  install = [then = install, open] {
    if (then) then();
    open();
  };
}

void UninstallPlatform() {
  Brightvale::LivesSystem::Instance().Detach();
  // A wallet sync of this run ends with its runtime; the next run starts its own.
  Brightvale::LuckyDogControl::Instance().SetClient(nullptr);
  Brightvale::LuckyDogControl::Instance().ResetSyncs();
  Brightvale::Desktop::DesktopHost::Uninstall();
}

}  // namespace App
