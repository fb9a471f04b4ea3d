// The start-up against the real services stand-in: the whole road into the map with the server
// time, the remote configuration (a remote layout that level 15 then plays) and the gift-card
// path; and a stand-in that is down at first, which the loading view waits for without a restart.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/StartupServices.h"
#include "board/Level.h"
#include "board/Utils.h"
#include "economy/CashRewardControl.h"
#include "economy/CommonPrefsMgr.h"
#include "economy/LevelWebConfig.h"
#include "economy/LuckyDogControl.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/UserModel.h"
#include "economy/ViewControl.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "network/NetPrefs.h"

using StartupTest::Start;

TEST(StartupWithServices, TheMapOpensWithServerTimeRemoteDocumentsAndTheWallet) {
  NetTest::ServicesProcess services;
  auto profile = StartupTest::FreshProfile("services");
  App::AppOptions options;
  options.giftcard = "on";
  Start start(profile, options);
  StartupTest::ServiceClients clients(services.Origin());
  int failuresBefore = Brightvale::ViewControl::Instance().TimeFailures();
  start.afterFrame = [] { Engine::Http::Wait(1); };
  ASSERT_TRUE(start.RunUntilScene("LevelScene", 60)) << services.LogText();
  EXPECT_TRUE(start.stepsAtActivation);
  EXPECT_EQ(Brightvale::ViewControl::Instance().TimeFailures(), failuresBefore);
  EXPECT_FLOAT_EQ(Brightvale::UserModel::Instance().CurrencyRate, 1.0f);

  // The stand-in's full set was adopted, level 15's remote layout among it.
  std::ifstream versionFile(std::filesystem::path(BV_TEST_SOURCE_DIR) / "services" / "data" / "config_version.json");
  const auto version = nlohmann::json::parse(versionFile, nullptr, false);
  ASSERT_TRUE(version.is_object());
  EXPECT_EQ(Brightvale::PlayerPrefsMgr::Instance().ConfigVersion(), version.value("Version", int64_t{-1}));
  std::string error;
  auto remote = Tilecraft::Game::Common::Utils::LoadLevel(15, error);
  ASSERT_TRUE(remote) << error;
  EXPECT_EQ(remote->limit, 24);
  EXPECT_EQ(remote->availableColors.size(), 5u);
  EXPECT_EQ(remote->id, 15);

  // Levels 51-96 are the generated ones the stand-in serves: 51 plays a layout of its own, not a
  // replay of level 21.
  auto fiftyOne = Tilecraft::Game::Common::Utils::LoadLevel(51, error);
  ASSERT_TRUE(fiftyOne) << error;
  auto twentyOne = Tilecraft::Game::Common::Utils::LoadLevel(21, error);
  ASSERT_TRUE(twentyOne) << error;
  EXPECT_EQ(fiftyOne->id, 51);
  auto layout = [](const Tilecraft::Game::Common::Level& l) {
    std::string s = std::to_string(l.width) + "x" + std::to_string(l.height) + " " + std::to_string(l.limit);
    for (auto& g : l.goals) s += "; " + g->ToString();
    return s;
  };
  EXPECT_NE(layout(*fiftyOne), layout(*twentyOne));
  EXPECT_TRUE(Brightvale::LevelWebConfig::GetLevel(51)) << "level 51 comes from the remote configuration";

  // A layout that does not decode plays the packaged file, with a log line.
  Brightvale::WebConfigControl::Instance().m_datas["level15"] = R"({"width": 8, "height": 8, "tiles": []})";
  Engine::Log::Capture log;
  auto fallback = Tilecraft::Game::Common::Utils::LoadLevel(15, error);
  ASSERT_TRUE(fallback) << error;
  EXPECT_EQ(fallback->limit, 20);
  EXPECT_TRUE(log.Contains("remote level ignored"));
}

TEST(StartupWithServices, WithTheStandInDownTheLoadingViewWaitsAndEntersTheMapOnceItAnswers) {
  NetTest::ReservedPort reserved;  // refused until the stand-in comes up on it
  const int port = reserved.Port();
  auto profile = StartupTest::FreshProfile("down");
  App::AppOptions options;
  options.giftcard = "off";
  Start start(profile, options);
  StartupTest::ServiceClients clients("http://127.0.0.1:" + std::to_string(port));
  start.afterFrame = [] { Engine::Http::Wait(1); };
  int failuresBefore = Brightvale::ViewControl::Instance().TimeFailures();
  start.RunFor(10);
  EXPECT_EQ(start.rt->ActiveSceneName(), "Splash");
  EXPECT_EQ(start.labels.back(), "99%");
  EXPECT_GE(Brightvale::ViewControl::Instance().TimeFailures() - failuresBefore, 5) << "asked again every second";

  reserved.Release();
  NetTest::ServicesProcess services({}, {}, port);
  ASSERT_TRUE(services.Running());
  ASSERT_TRUE(start.RunUntilScene("LevelScene", 60)) << services.LogText();
  EXPECT_TRUE(start.stepsAtActivation);
  for (auto& l : start.labels) ASSERT_NE(l, "100%");
}

// A host that could not ask the service answers with the wallet it kept, which can be older than a
// win the game was paid since. Once the game synced the wallet with the service, those figures
// must not replace it: the win would be gone from the wallet while the ledger holds it.
TEST(StartupWithServices, TheHostsKeptWalletDoesNotReplaceTheWalletTheServiceSyncedBeforeItAnswered) {
  // Two stand-ins, each client its own: the address the tests point every client at is set aside.
  struct OwnOrigins {
    std::string was = std::getenv("BRIGHTVALE_SERVICES_URL") ? std::getenv("BRIGHTVALE_SERVICES_URL") : "";
    OwnOrigins() { ::setenv("BRIGHTVALE_SERVICES_URL", "", 1); }
    ~OwnOrigins() { ::setenv("BRIGHTVALE_SERVICES_URL", was.c_str(), 1); }
  } own;
  NetTest::ServicesProcess services;
  // The host's own wallet query fails against this one (it registers nobody and answers nobody).
  NetTest::ServicesProcess refusing({"--fault", "/api/v2/user:code=9999", "--fault", "/api/v2/user/sync:code=9999"});
  const std::string user = "stale_host_user";
  auto profile = StartupTest::FreshProfile("stale-host");
  // Kept before the player's last win.
  std::ofstream(profile / "host_user.json")
      << R"({"point": 0, "cash": 0.0, "currency": "$", "user_id": ")" << user << R"("})";
  std::ofstream(profile / "ab_override.json") << R"({"842": [{"switch_norm": "0"}]})";
  Start start(profile);
  // The service's time is the true one: the stand-ins check every stamp against it.
  Brightvale::ViewControl::Instance().SetTimeRequest(
      [](std::function<void(bool, int64_t)> cb) { cb(true, Engine::DeviceClock::UtcMs()); });
  StartupTest::OfflineConfigService();
  Brightvale::LoadingView::currencyRequest = [](std::function<void(const std::string&, double)> h) { h("$", 1.0); };
  Network::MemoryPrefs prefs;
  prefs.SetString(Network::kLotteryServiceUserId, user);
  Network::Lottery::LotteryV1HttpClient bank(NetTest::Row(3, services.Origin()), prefs);
  Network::Lottery::LotteryV1HttpClient refused(NetTest::Row(3, refusing.Origin()), prefs);

  // The ledger holds the win's 500 coins.
  bool registered = false, paid = false;
  bank.UserSync([&](auto) { registered = true; });
  ASSERT_TRUE(NetTest::Pump(*start.rt, [&] { return registered; }));
  bank.StartLotteryById(
      Brightvale::CashRewardControl::LotteryIds(0, 500), [&](int, auto) { paid = true; },
      Network::HttpClient::RetryPrompt::Report, "level-win-1");
  ASSERT_TRUE(NetTest::Pump(*start.rt, [&] { return paid; }));

  start.RunFor(3);
  auto* view = start.Loading();
  ASSERT_NE(view, nullptr);
  ASSERT_FALSE(view->hasTryGetUserInfo);
  auto& cash = Brightvale::CashRewardControl::Instance();
  auto giftCardSwitch = cash.giftCardSwitch;
  cash.giftCardSwitch = [] { return true; };
  Common::CommonPrefsMgr::Instance().SetLotteryServiceUserId(user);
  auto& dog = Brightvale::LuckyDogControl::Instance();

  // The wallet sync answers first: the wallet is the ledger.
  dog.SetClient(&bank);
  bool synced = false;
  dog.GetUserInfo([&] { synced = true; });
  EXPECT_TRUE(NetTest::Pump(*start.rt, [&] { return synced; }));
  EXPECT_EQ(Brightvale::UserModel::Instance().CoinCount(), 500);

  // Then the loading view asks the host, whose query fails: it answers with what it kept.
  dog.SetClient(&refused);
  view->TryGetUserInfo();
  EXPECT_TRUE(NetTest::Pump(*start.rt, [&] { return start.Loading() == nullptr || start.Loading()->bUserInfo; }));
  EXPECT_EQ(Brightvale::UserModel::Instance().CoinCount(), 500) << "the host's older figures replaced the wallet";
  EXPECT_EQ(Common::CommonPrefsMgr::Instance().LotteryServiceUserId(), user);

  dog.SetClient(nullptr);
  cash.giftCardSwitch = giftCardSwitch;
}
