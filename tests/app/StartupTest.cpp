// The start-up on the virtual clock: first scene, splash, loading view, then the map; the bar
// never reads 100 %, the map waits for the server time (toast and retry every second) and, with
// the gift-card switch on, for the wallet and the currency rate; the record check wipes a store
// that belongs to another device.
#include <fstream>
#include <functional>

#include "app/StartupSupport.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/UserModel.h"
#include "engine/Text.h"
#include "framework/Toast.h"
#include "framework/UIMgr.h"
#include "host/desktop/DesktopHost.h"

using StartupTest::Start;

namespace {

bool NeverFull(const std::vector<std::string>& labels) {
  for (auto& l : labels)
    if (l == "100%") return false;
  return !labels.empty();
}

App::AppOptions GiftCard(const char* onOff) {
  App::AppOptions o;
  o.giftcard = onOff;
  return o;
}

}  // namespace

TEST(Startup, WithTheSwitchOffTheMapOpensOnceTheBarIsFullAndTheTimeSynced) {
  auto profile = StartupTest::FreshProfile("off");
  bool up = true;
  int requests = 0;
  {
    Start start(profile, GiftCard("off"));
    StartupTest::FakeTimeService(up, requests);
    StartupTest::OfflineConfigService();
    EXPECT_EQ(start.first, "Init");
    ASSERT_TRUE(start.RunUntilScene("LevelScene", 12));
    EXPECT_EQ(start.scenes, (std::vector<std::string>{"Init", "Splash", "LevelScene"}));
    // The bar takes 7.5 s; the map opens at its end, not before.
    EXPECT_GT(start.rt->Time().time, 7.5);
    EXPECT_LT(start.rt->Time().time, 7.7);
    EXPECT_TRUE(NeverFull(start.labels));
    EXPECT_EQ(start.labels.back(), "99%");
    EXPECT_TRUE(start.stepsAtActivation);
    EXPECT_EQ(requests, 1);
    start.RunFor(0.5);
    // The map's home view closed the loading view, which entered the game and was torn down.
    EXPECT_EQ(start.Loading(), nullptr);
    EXPECT_TRUE(Brightvale::Desktop::DesktopHost::Current()->EnteredMainScene());
    EXPECT_EQ(Brightvale::PlayerPrefsMgr::Instance().LoginInTimes(), 1);
    EXPECT_TRUE(Common::GameCore::TimeMgr::Instance().HasSynced());
    // Stamps follow the server's answer plus wall time, not the virtual 7.5 s of this run: the
    // service checks them against its own clock.
    EXPECT_NEAR(Network::HttpClient::HttpHelper::GetTimeStamp() / 1000, 1766620800, 3) << "requests use server time";
    auto switches = start.Events("bright_giftcard_switch");
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0]["tab"], "close");
    EXPECT_EQ(start.Events("bright_enter").size(), 1u);
  }
  {
    // The next start of the same installation reports the switch no more.
    Start again(profile, GiftCard("off"));
    StartupTest::FakeTimeService(up, requests);
    StartupTest::OfflineConfigService();
    ASSERT_TRUE(again.RunUntilScene("LevelScene", 12));
    again.RunFor(0.2);
    EXPECT_EQ(again.Events("bright_giftcard_switch").size(), 1u);
    EXPECT_EQ(Brightvale::PlayerPrefsMgr::Instance().LoginInTimes(), 2);
  }
}

TEST(Startup, WithoutServerTimeTheLoadingViewWaitsShowsTheToastAndRetriesEverySecond) {
  auto profile = StartupTest::FreshProfile("notime");
  bool up = false;
  int requests = 0;
  Start start(profile, GiftCard("off"));
  StartupTest::FakeTimeService(up, requests);
  StartupTest::OfflineConfigService();
  EXPECT_FALSE(start.RunUntilScene("LevelScene", 12));
  EXPECT_EQ(start.rt->ActiveSceneName(), "Splash");
  EXPECT_EQ(start.labels.back(), "99%");
  // First ask 1 s after the show, then once a second.
  EXPECT_GE(requests, 10);
  EXPECT_LE(requests, 12);
  auto* ui = Common::GameCore::UIMgr::Existing();
  auto* toast = dynamic_cast<Brightvale::Toast*>(ui->FindView("Toast"));
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->Message(), "Network Error");
  up = true;
  ASSERT_TRUE(start.RunUntilScene("LevelScene", 2));
  EXPECT_TRUE(NeverFull(start.labels));
  EXPECT_TRUE(start.stepsAtActivation);
}

TEST(Startup, WithTheSwitchOnTheMapWaitsForTheWalletAndARateThatIsNotMinusOne) {
  auto profile = StartupTest::FreshProfile("on");
  bool up = true;
  int requests = 0, rateAsks = 0;
  Start start(profile, GiftCard("on"));
  StartupTest::FakeTimeService(up, requests);
  StartupTest::OfflineConfigService();
  // The rate service fails until 10 s, then answers 0 (accepted).
  Brightvale::LoadingView::currencyRequest = [&](std::function<void(const std::string&, double)> h) {
    ++rateAsks;
    if (start.rt->Time().time < 10)
      h("", -1);
    else
      h("€", 0);
  };
  ASSERT_TRUE(start.RunUntilScene("LevelScene", 14));
  EXPECT_GT(start.rt->Time().time, 10);
  EXPECT_GE(rateAsks, 8);
  EXPECT_TRUE(start.stepsAtActivation);
  EXPECT_TRUE(NeverFull(start.labels));
  EXPECT_EQ(Brightvale::UserModel::Instance().Currency, "€");
  EXPECT_EQ(Brightvale::UserModel::Instance().CurrencyRate, 0.0f);
  EXPECT_FALSE(Common::CommonPrefsMgr::Instance().LotteryServiceUserId().empty()) << "the host's user id is stored";
  auto switches = start.Events("bright_giftcard_switch");
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0]["tab"], "open");
}

TEST(Startup, TheSwitchTurnedOnByTheHostDuringLoadingStartsTheWalletFetchThen) {
  auto profile = StartupTest::FreshProfile("notice");
  auto writeSwitch = [&](const char* value) {
    std::ofstream(profile / "ab_override.json") << R"({"842": [{"switch_norm": ")" << value << R"("}]})";
  };
  writeSwitch("0");
  bool up = true;
  int requests = 0, rateAsks = 0;
  Start start(profile);
  StartupTest::FakeTimeService(up, requests);
  StartupTest::OfflineConfigService();
  Brightvale::LoadingView::currencyRequest = [&](std::function<void(const std::string&, double)> h) {
    ++rateAsks;
    h("$", 1.5);
  };
  EXPECT_FALSE(Brightvale::GiftCardABTest::Instance().bSwitch);
  start.RunFor(3);
  EXPECT_EQ(rateAsks, 0) << "the switch is off: the host is not asked";
  auto* view = start.Loading();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->hasTryGetUserInfo);
  // The host changes its A/B data; it tells the game, which re-reads the switch while in "Splash".
  std::filesystem::last_write_time(
      profile / "ab_override.json",
      std::filesystem::last_write_time(profile / "ab_override.json") - std::chrono::seconds(5));
  writeSwitch("1");
  start.RunFor(1.5);
  EXPECT_TRUE(Brightvale::GiftCardABTest::Instance().bSwitch);
  EXPECT_TRUE(view->hasTryGetUserInfo);
  ASSERT_TRUE(start.RunUntilScene("LevelScene", 8));
  EXPECT_EQ(rateAsks, 1);
  EXPECT_FLOAT_EQ(Brightvale::UserModel::Instance().CurrencyRate, 1.5f);
}

TEST(Startup, AStoreOfAnotherDeviceIsWipedAndStartsAgainWithTheFirstRunValues) {
  auto profile = StartupTest::FreshProfile("device");
  int initialCoins = 0;
  {
    Start first(profile, GiftCard("off"));
    initialCoins = Brightvale::PlayerPrefsMgr::Instance().CoinCount();
    first.RunFor(0.1);
    EXPECT_EQ(Common::CommonPrefsMgr::Instance().DeviceUniqueIdentifier(), Engine::Device::DeviceId());
    EXPECT_NE(Common::CommonPrefsMgr::Instance().FirstRunLocalTimestamp(), -1);
    EXPECT_EQ(Common::CommonPrefsMgr::Instance().VersionCodeForFirstInstall(), 1) << "the default face answers 1";
    // Progress made on "another device".
    Brightvale::PlayerPrefsMgr::Instance().SetCoinCount(123456);
    Engine::Store::Shared().SetInt("next_level", 30);
    Common::CommonPrefsMgr::Instance().SetDeviceUniqueIdentifier("0f1e2d3c-4b5a-4697-8877-665544332211");
  }
  Start second(profile, GiftCard("off"));
  EXPECT_EQ(Brightvale::PlayerPrefsMgr::Instance().CoinCount(), 123456) << "nothing is wiped before the first scene";
  second.RunFor(0.1);
  EXPECT_EQ(second.rt->ActiveSceneName(), "Splash");
  EXPECT_EQ(Common::CommonPrefsMgr::Instance().DeviceUniqueIdentifier(), Engine::Device::DeviceId());
  EXPECT_FALSE(Engine::Store::Shared().HasKey("next_level"));
  EXPECT_EQ(Brightvale::PlayerPrefsMgr::Instance().CoinCount(), initialCoins);
  EXPECT_EQ(Engine::Store::Shared().GetInt("num_lives", -1), Brightvale::GlobalABTest::Instance().live_init);
  // Reported through the framework's host interface, which the splash has not installed yet.
  EXPECT_TRUE(second.Events("all_local_record_clean").empty());
}

// Damage is not another device: a broken device id file, or a stored identifier that is no id at
// all, erases nothing; the file is mended from the records' own copy of the id.
TEST(Startup, ADamagedDeviceIdErasesNoRecords) {
  const std::pair<const char*, std::function<void(const std::filesystem::path&)>> cases[] = {
      {"the file holds no id", [](const std::filesystem::path& p) { std::ofstream(p / "device_id") << "\xff junk\n"; }},
      {"the file is a directory",
       [](const std::filesystem::path& p) {
         std::filesystem::remove(p / "device_id");
         std::filesystem::create_directories(p / "device_id");
       }},
      {"the stored identifier is no id",
       [](const std::filesystem::path&) {
         Engine::Store store(Engine::Device::ProfileDirectory());
         Common::CommonPrefsMgr::Instance().SetStore(&store);
         Common::CommonPrefsMgr::Instance().SetDeviceUniqueIdentifier("-9223372036854775808");
         Common::CommonPrefsMgr::Instance().SetStore(nullptr);
       }},
  };
  for (const auto& [name, damage] : cases) {
    SCOPED_TRACE(name);
    auto profile = StartupTest::FreshProfile("damaged-id");
    std::string id;
    {
      Start first(profile, GiftCard("off"));
      first.RunFor(0.1);
      id = Engine::Device::DeviceId();
      Engine::Store::Shared().SetInt("next_level", 30);
    }
    damage(profile);
    Engine::Device::ResetForTests();
    Engine::Device::SetProfileDirectory(profile);
    Start second(profile, GiftCard("off"));
    second.RunFor(0.1);
    EXPECT_EQ(Engine::Store::Shared().GetInt("next_level", 0), 30) << "the records were erased";
    EXPECT_EQ(Common::CommonPrefsMgr::Instance().DeviceUniqueIdentifier(), Engine::Device::DeviceId());
    if (std::string(name) != "the stored identifier is no id") {
      EXPECT_EQ(Engine::Device::DeviceId(), id);
    }
    std::filesystem::remove_all(profile);
  }
}

TEST(Startup, TheLevelDoorsOpenTheLevelAtOnceWithoutTheStartUpScenes) {
  auto profile = StartupTest::FreshProfile("door");
  App::AppOptions options;
  options.level = 3;
  Start start(profile, options);
  EXPECT_EQ(start.first, "Game");
  start.RunFor(0.2);
  EXPECT_EQ(start.rt->ActiveSceneName(), "Game");
  EXPECT_EQ(start.Events("bright_enter").size(), 1u);
}

// --view opens its reward view over a normal start once the splash has installed the host
// interfaces, so the view built then reads its texts (the dialog's title among them).
TEST(Startup, AViewOpenedFromTheCommandLineReadsItsTexts) {
  auto profile = StartupTest::FreshProfile("view");
  App::AppOptions options;
  options.view = "StarRewardDialog";
  Start start(profile, options);
  App::OpenViewWhenReady(*start.rt, options);
  start.RunFor(2);
  auto* ui = Common::GameCore::UIMgr::Existing();
  ASSERT_NE(ui, nullptr);
  auto* view = dynamic_cast<Common::GameCore::BaseView*>(ui->FindView("StarRewardDialog"));
  ASSERT_NE(view, nullptr);
  auto* title = view->Find<Engine::Text>("Panel/Header/Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, "Star reward");
}
