// The reward road in the real window with the services stand-in and the desktop host (gift-card
// switch on, videos watched at once): the star reward's free box and a video box, the balance
// dialog with the new balance, the redeem button opening the host's page, a level chest paid for
// a video, and a refusing service that closes the waiting view with the toast and pays nothing.
// Screenshots land in <build>/screenshots/reward-*.png.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "app/AppOptions.h"
#include "app/LoadingView.h"
#include "app/Scenes.h"
#include "app/Startup.h"
#include "economy/CashRewardControl.h"
#include "economy/CommonPrefsMgr.h"
#include "economy/LuckyDogControl.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/RewardDialogs.h"
#include "economy/SmallDialogs.h"
#include "economy/StarsRewardControl.h"
#include "economy/UserModel.h"
#include "engine/Device.h"
#include "engine/Http.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "framework/Toast.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"
#include "framework/WaitingView.h"
#include "host/desktop/DesktopHost.h"
#include "network/LotteryV1HttpClient.h"
#include "network/NetPrefs.h"
#include "network/ServicesProcess.h"
#include "support/Need.h"
#include "support/Xvfb.h"

using namespace Brightvale;
using Common::GameCore::EViewState;
using Common::GameCore::UIMgr;

namespace {

class RewardWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
    profile = std::filesystem::temp_directory_path() / ("bv-reward-window-" + std::to_string(::getpid()));
    std::filesystem::remove_all(profile);
    std::filesystem::create_directories(profile);
    services = std::make_unique<NetTest::ServicesProcess>();
    setenv("BRIGHTVALE_SERVICES_URL", services->Origin().c_str(), 1);
    Engine::Device::SetProfileDirectory(profile);
    Engine::SdlBackendOptions opt;
    opt.width = 450;
    opt.height = 800;
    auto backend = Engine::SdlBackend::Create(opt);
    ASSERT_NE(backend, nullptr);
    sdl = backend.get();
    Engine::RuntimeOptions ro;
    ro.backend = std::move(backend);
    rt = std::make_unique<Engine::Runtime>(std::move(ro));
    App::AppOptions options;
    options.ads = "instant";
    options.giftcard = "on";
    std::string error;
    ASSERT_TRUE(App::InstallPlatform(*rt, options, error)) << error;
    rt->LoadScene(App::RegisterScenes(*rt, options));
    RewardFlow::BackToMap() = [this] { ++backToMap; };
    // The loading view takes the wallet and the player's service id from the host, then the
    // service registers the player.
    auto walletTaken = [] {
      auto* view = UIMgr::Existing() ? dynamic_cast<LoadingView*>(UIMgr::Existing()->FindView("LoadingView")) : nullptr;
      return view && view->bUserInfo;
    };
    for (int i = 0; i < 300 && !walletTaken(); ++i) Run(0.1);
    Run(1.0);
    shots = std::filesystem::path(BV_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
  }
  void TearDown() override {
    RewardFlow::BackToMap() = nullptr;
    if (rt) App::UninstallPlatform();
    rt.reset();
    unsetenv("BRIGHTVALE_SERVICES_URL");
    std::error_code ec;
    std::filesystem::remove_all(profile, ec);
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 30) {
      rt->Frame(1.0 / 30);
      Engine::Http::Wait(1);
    }
  }
  // Lets the autopilot press through the reward dialogs until done holds.
  bool Autopilot(const std::function<bool()>& done, double seconds = 30) {
    for (double t = 0; t < seconds; t += 0.2) {
      if (done()) return true;
      PressNextRewardButton();
      Run(0.2);
    }
    return done();
  }
  // The device's wallet holds exactly the service's figures for this player.
  void ExpectWalletIsTheLedger() {
    Network::MemoryPrefs prefs;
    prefs.SetString(Network::kLotteryServiceUserId, Common::CommonPrefsMgr::Instance().LotteryServiceUserId());
    Network::Lottery::LotteryV1HttpClient probe(NetTest::Row(3, services->Origin()), prefs);
    std::optional<Network::Lottery::UserInfoV1Response> info;
    bool done = false;
    probe.GetUserInfo([&](auto i) {
      info = i;
      done = true;
    });
    for (int i = 0; i < 200 && !done; ++i) Run(0.02);
    ASSERT_TRUE(info);
    auto& user = UserModel::Instance();
    EXPECT_EQ(user.CoinCount(), info->point);
    EXPECT_EQ(FormatF2(user.CashValue()), info->cash);
  }
  void Shot(const std::string& name) {
    rt->Frame(0);
    EXPECT_TRUE(sdl->Screenshot((shots / ("reward-" + name + ".png")).string()));
  }
  template <class T>
  bool IsOpen() {
    return UIMgr::Instance()->GetState<T>() == EViewState::Open;
  }

  TestSupport::Xvfb xvfb;
  std::filesystem::path profile, shots;
  std::unique_ptr<NetTest::ServicesProcess> services;
  std::unique_ptr<Engine::Runtime> rt;
  Engine::SdlBackend* sdl = nullptr;
  int backToMap = 0;
};

}  // namespace

TEST_F(RewardWindow, StarRewardBoxesBalanceRedeemAndALevelChest) {
  ASSERT_TRUE(CashRewardControl::Instance().CanRewardCash());
  auto& prefs = PlayerPrefsMgr::Instance();
  auto& user = UserModel::Instance();
  // The first star reward (3 stars, boxes, the first box opened pays cash): two stars already in.
  prefs.SetCurrentStars(2);
  ASSERT_TRUE(StarsRewardControl::Instance().OpenAfterWin(3));
  auto& star = UIMgr::Instance()->GetView<StarRewardDialog>();
  Run(1.0);
  Shot("1-star-bar");
  Run(1.8);
  ASSERT_TRUE(star.Box(0)->IsVisible());
  Shot("2-star-boxes");

  // The free box (cash on this record), then its balance dialog.
  ASSERT_TRUE(Autopilot([&] { return star.Box(0)->IsOpened(); }));
  for (int i = 0; i < 40 && !IsOpen<BalanceDialog>(); ++i) Run(0.1);
  ASSERT_TRUE(IsOpen<BalanceDialog>());
  Run(0.6);
  Shot("3-balance");
  float balance = user.CashValue();
  EXPECT_GT(balance, 0);
  auto* total = UIMgr::Instance()->GetView<BalanceDialog>().Find<Engine::Text>("Panel/Total");
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->text, "Balance: $" + FormatF2(balance));
  ASSERT_TRUE(Autopilot([&] { return !IsOpen<BalanceDialog>(); }));
  // The video box (watched at once), then continue back to the map.
  ASSERT_TRUE(Autopilot([&] { return star.openCount == 3; }));
  Run(0.8);
  Shot("4-star-video-box");
  ASSERT_TRUE(Autopilot([&] { return backToMap == 1; }));
  // One cash box paid (the step moved once) and the wallet holds the service's figures exactly.
  EXPECT_EQ(prefs.CashRewardCount(), 2);
  ExpectWalletIsTheLedger();

  // The balance dialog leads on to the redeem dialog, whose cash button opens the host's page.
  BalanceDialog::Open(0, {}, true);
  Run(0.6);
  UIMgr::Instance()->GetView<BalanceDialog>().Find<UIButton>("Panel/btn_ok")->Click();
  Run(0.8);
  ASSERT_TRUE(IsOpen<RedeemDialog>());
  Shot("5-redeem");
  UIMgr::Instance()->GetView<RedeemDialog>().Find<UIButton>("Panel/Cash/btn_redeem")->Click();
  Run(0.3);
  ASSERT_NE(Desktop::DesktopHost::Current(), nullptr);
  EXPECT_EQ(Desktop::DesktopHost::Current()->Page(), Desktop::HostPage::RedeemCash);
  Shot("6-host-redeem-page");
  Desktop::DesktopHost::Current()->ClosePage();
  UIMgr::Instance()->GetView<RedeemDialog>().Close();
  Run(0.5);

  // Level 5 carries a gift chest: the gift button's press pays it for a video.
  ASSERT_EQ(LevelChest::Kind(5), 1);
  prefs.SetLevelBoxRewardCount(2);  // the second level box pays coins
  int coins = user.CoinCount();
  bool hidden = false;
  LevelChest::Press(5, [&] { hidden = true; });
  Run(0.6);
  Shot("7-level-chest-offer");
  ASSERT_TRUE(Autopilot([&] {
    return IsOpen<LevelRewardBoxDialog>() && UIMgr::Instance()->GetView<LevelRewardBoxDialog>().ClaimShown();
  }));
  Shot("8-level-chest-boxes");
  EXPECT_TRUE(hidden);
  auto& boxes = UIMgr::Instance()->GetView<LevelRewardBoxDialog>();
  EXPECT_EQ(user.CoinCount() - coins, static_cast<int>(boxes.Box(boxes.mainBox)->ShownValue()));
  ExpectWalletIsTheLedger();
  EXPECT_EQ(LevelChest::Kind(5), 0);  // taken for good
  ASSERT_TRUE(Autopilot([&] { return !IsOpen<LevelRewardBoxDialog>(); }));
}

// A refusal (a service code) is final: the waiting view closes with the toast, nothing is paid
// or counted, and the dialog can be left. A failure that says nothing (status 500, three
// automatic retries) asks through the network-error dialog above the waiting view instead.
TEST_F(RewardWindow, ARefusingServiceClosesTheWaitingViewWithTheToastAndPaysNothing) {
  for (const char* fault : {"/api/v1/lottery:code=10002", "/api/v1/lottery:status=500"}) {
    SCOPED_TRACE(fault);
    bool refusal = std::string(fault).find("code=") != std::string::npos;
    // The draws go to a stand-in that fails them; everything else (the time, the wallet) keeps
    // talking to the fixture's, which answers. The client takes its origin when it is made.
    NetTest::ServicesProcess failing({"--fault", fault});
    Network::MemoryPrefs prefs;
    setenv("BRIGHTVALE_SERVICES_URL", failing.Origin().c_str(), 1);
    Network::Lottery::LotteryV1HttpClient client(NetTest::Row(3, failing.Origin()), prefs);
    setenv("BRIGHTVALE_SERVICES_URL", services->Origin().c_str(), 1);
    LuckyDogControl::Instance().SetClient(&client);
    auto& user = UserModel::Instance();
    int coins = user.CoinCount();
    float cash = user.CashValue();
    PlayerPrefsMgr::Instance().SetLevelBoxRewardCount(1);  // a cash box
    UIMgr::Instance()->GetView<LevelRewardBoxDialog>().Open();
    EXPECT_TRUE(UIMgr::Instance()->GetView<WaitingView>().IsShowing);
    auto settled = [&] { return !UIMgr::Instance()->GetView<WaitingView>().IsShowing || IsOpen<NetworkErrorDialog>(); };
    for (int i = 0; i < 100 && !settled(); ++i) Run(0.1);
    Run(0.5);
    EXPECT_EQ(user.CoinCount(), coins);
    EXPECT_EQ(user.CashValue(), cash);
    EXPECT_EQ(PlayerPrefsMgr::Instance().LevelBoxRewardCount(), 1);
    if (refusal) {
      Shot("9-refused");
      EXPECT_FALSE(UIMgr::Instance()->GetView<WaitingView>().IsShowing);
      EXPECT_TRUE(IsOpen<Toast>());
      EXPECT_EQ(UIMgr::Instance()->GetView<Toast>().Message(), "Network error");
      EXPECT_TRUE(UIMgr::Instance()->GetView<LevelRewardBoxDialog>().ClaimShown());  // the player can leave
      EXPECT_FALSE(CashRewardControl::Instance().HasPendingReward());
    } else {
      Run(1.0);  // the dialog's opening animation
      Shot("9-network-error");
      EXPECT_TRUE(IsOpen<NetworkErrorDialog>());
      EXPECT_TRUE(UIMgr::Instance()->GetView<WaitingView>().IsShowing);  // the payment is still on its way
      EXPECT_TRUE(CashRewardControl::Instance().HasPendingReward());
    }
    UIMgr::Instance()->GetView<LevelRewardBoxDialog>().CloseImmediately();
    LuckyDogControl::Instance().SetClient(nullptr);
  }
}
