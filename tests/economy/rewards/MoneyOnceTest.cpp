// Money and progress exactly once, against the services stand-in and its ledger: every payout is
// journalled before its draw, credited with its marks in one transaction, and settled with the
// service (never undone blind) after a kill, a time-out or a failure; one claim is one draw paid
// once however often it is sent or pressed; a store that cannot be written sends no draw. Each
// case checks the exact figure on the device, in the ledger and in the callback.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <set>

#include "RewardsFixture.h"
#include "economy/DailyRewardControl.h"
#include "economy/DailyRewardDialog.h"
#include "economy/GameModel.h"
#include "economy/HostAssetLink.h"
#include "economy/RewardConfigs.h"
#include "economy/RewardDialogs.h"
#include "economy/SigninRewardBoxDialog.h"
#include "engine/Store.h"
#include "framework/TimeMgr.h"
#include "framework/Toast.h"
#include "framework/UIButton.h"

using namespace Brightvale;
using RewardTest::RewardsTest;

namespace {

class MoneyOnce : public RewardsTest {
 protected:
  void SetUp() override {
    RewardsTest::SetUp();
    PlatformToGame::Instance().Install();
    Common::GameCore::TimeMgr::Instance().Reset();
    Common::GameCore::TimeMgr::Instance().SyncTime(Common::GameCore::DateTime::FromFields(2026, 3, 10, 20, 0, 0));
  }
  void TearDown() override {
    Common::GameCore::TimeMgr::Instance().Reset();
    RewardsTest::TearDown();
  }
  // A stand-in on a ledger file of this test's own, so that a second one can take it over.
  void StartOn(std::vector<std::string> extra, const std::string& userId) {
    LuckyDogControl::Instance().SetClient(nullptr);
    client.reset();
    services = std::make_unique<NetTest::ServicesProcess>(std::move(extra), ledger.Path() / "services.db");
    prefs.SetString(Network::kLotteryServiceUserId, userId);
    client = std::make_unique<RewardTest::DrawClient>(NetTest::Row(3, services->Origin()), prefs);
    LuckyDogControl::Instance().SetClient(client.get());
  }
  // Waits until the stand-in has answered every draw the client sent (late copies included): how
  // long that takes is the machine's business, so the wait is for the work, not for a time.
  void WaitForEveryDrawToBeAnswered() {
    auto answered = [this] {
      std::string log = services->LogText();
      size_t n = 0;
      for (size_t at = log.find("POST /api/v1/lottery "); at != std::string::npos;
           at = log.find("POST /api/v1/lottery ", at + 1))
        ++n;
      return n >= client->draws.size();
    };
    ASSERT_TRUE(PumpUntil(answered, 60)) << "the stand-in did not answer every draw";
  }
  // Runs body in a child process that is killed with SIGKILL by it (or after it); waits for it.
  template <class F>
  void InAKilledChild(F body) {
    pid_t pid = fork();
    if (pid == 0) {
      body();
      ::kill(::getpid(), SIGKILL);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  }
  int DailyReports() { return static_cast<int>(host->Uploads(Statistic::DailyReward()).size()); }
  // A claim of 300 coins ("win-3-1") whose draw got no answer: its entry stays unsettled.
  void LeaveUnsettled(const std::string& userId) {
    StartOn({"--fault", "/api/v1/lottery:drop"}, userId);
    Register();
    bool failed = false;
    CashRewardControl::Instance().ReceiveCoinReward(
        300, {}, false, [&] { failed = true; }, Claim{"win-3-1", {}, {}});
    ASSERT_TRUE(PumpUntil([&] { return failed; }));
    ASSERT_TRUE(CashRewardControl::Instance().HasPendingReward());
  }

  NetTest::TempDir ledger;
};

}  // namespace

// Case 1: day 3's $5, killed between the service's answer and the credit. The next start settles
// the entry, and the day is claimed with its credit, once; the wallet sync that runs at start
// waits for the settling (its figures already hold the $5, the settled credit must not come on
// top of them).
TEST_F(MoneyOnce, ADailyPayoutKilledBeforeItsCreditIsClaimedOnceAtTheNextStart) {
  StartOn({}, "daily_user");
  PlayerPrefsMgr::Instance().SetCheckInDay(3);
  InAKilledChild([&] {
    Register();
    CashRewardControl::Instance().beforeCredit = [] { ::kill(::getpid(), SIGKILL); };
    DailyRewardControl::Instance().GetDailyReward(3, {});
    PumpUntil([] { return false; }, 10);
  });
  Restart();
  auto& game = PlayerPrefsMgr::Instance();
  EXPECT_FALSE(game.IsTodayCheckIn());  // nothing is marked before the credit
  // The service answers the settling draw late: the wallet sync would answer first.
  StartOn({"--fault", "/api/v1/lottery:delay=400"}, "daily_user");
  std::optional<bool> paid;
  CashRewardControl::Instance().RecoverPendingReward([&](bool p) { paid = p; });
  bool synced = false;
  LuckyDogControl::Instance().GetUserInfo([&] { synced = true; });
  ASSERT_TRUE(PumpUntil([&] { return paid.has_value() && synced; }));
  EXPECT_TRUE(*paid);
  EXPECT_TRUE(game.IsTodayCheckIn());
  EXPECT_EQ(game.AllCheckInTime(), 1);
  EXPECT_NEAR(UserModel::Instance().CashValue(), 5.0f, 1e-4);
  ExpectWalletIsTheLedger();
  EXPECT_EQ(ServiceUser()->cash, "5.00");  // one day, one payment
  EXPECT_EQ(client->requestIds.size(), 1u);
}

// Case 2: an answer slower than the frames. Sixty seconds of virtual clock pass in a moment of
// wall time; the transport's time-out is wall time, so the one draw is answered and paid once.
TEST_F(MoneyOnce, ASlowAnswerUnderAFastVirtualClockIsOneDrawPaidOnce) {
  StartOn({"--fault", "/api/v1/lottery:delay=1200"}, "slow_user");
  Register();
  int got = -1;
  CashRewardControl::Instance().ReceiveCoinReward(
      1000, [&](int n) { got = n; }, true, {}, Claim{"chest-5", {{"_has_get_chest_5", 1}}, {}});
  Advance(60);
  ASSERT_TRUE(PumpUntil([&] { return got >= 0; }));
  EXPECT_EQ(got, 1000);
  EXPECT_EQ(client->draws.size(), 1u);
  EXPECT_EQ(UserModel::Instance().CoinCount(), 1000);
  EXPECT_TRUE(PlayerPrefsMgr::Instance().HasGetChest(5));
  ExpectWalletIsTheLedger();
}

// Case 2: the service pays, but every answer comes after the (wall-time) time-out. The four sends
// carry one identity, so the service pays once; the failure is not undone: the entry stays, and
// settling it later credits the service's answer once and takes the chest.
TEST_F(MoneyOnce, ATimedOutDrawIsSettledWithTheServiceNotUndone) {
  StartOn({"--fault", "/api/v1/lottery:delay=500"}, "timeout_user");
  Register();
  client->timeoutSeconds = 0.25f;
  bool failed = false;
  int got = -1;
  CashRewardControl::Instance().ReceiveCoinReward(
      1000, [&](int n) { got = n; }, true, [&] { failed = true; }, Claim{"chest-5", {{"_has_get_chest_5", 1}}, {}});
  ASSERT_TRUE(PumpUntil([&] { return failed; }));
  EXPECT_EQ(client->draws.size(), 4u);  // three automatic retries; the test face declines the dialog
  EXPECT_EQ(std::set<std::string>(client->requestIds.begin(), client->requestIds.end()).size(), 1u);
  EXPECT_TRUE(CashRewardControl::Instance().HasPendingReward());
  EXPECT_EQ(UserModel::Instance().CoinCount(), 0);
  EXPECT_FALSE(PlayerPrefsMgr::Instance().HasGetChest(5));
  WaitForEveryDrawToBeAnswered();  // the late copies reach the ledger: paid once
  client->timeoutSeconds = 5;
  EXPECT_EQ(ServiceUser()->point, 1000);  // paid once, for four sends

  std::optional<bool> paid;
  CashRewardControl::Instance().RecoverPendingReward([&](bool p) { paid = p; });
  ASSERT_TRUE(PumpUntil([&] { return paid.has_value(); }));
  EXPECT_TRUE(*paid);
  EXPECT_EQ(got, -1);  // that press already ended; the settling credits without it
  EXPECT_EQ(UserModel::Instance().CoinCount(), 1000);
  EXPECT_TRUE(PlayerPrefsMgr::Instance().HasGetChest(5));
  EXPECT_FALSE(CashRewardControl::Instance().HasPendingReward());
  ExpectWalletIsTheLedger();
}

// A draw the service paid, whose answer was lost, and whose later copies are refused 401 (after
// the time sync too): a 401 says nothing of the first copy, so the entry is not dropped but
// settled with the service, and the one payment is credited once.
TEST_F(MoneyOnce, ARefusedCopyOfAPaidDrawIsSettledWithTheServiceNotDropped) {
  StartOn({"--fault", "/api/v1/lottery:delay=500"}, "refused_copy_user");
  Register();
  client->timeoutSeconds = 0.25f;
  client->resyncTime = [](std::function<void(bool)> done) { done(true); };
  bool failed = false;
  CashRewardControl::Instance().ReceiveCoinReward(
      1000, {}, false, [&] { failed = true; }, Claim{"chest-7", {{"_has_get_chest_7", 1}}, {}});
  ASSERT_TRUE(PumpUntil([&] { return failed; }));
  WaitForEveryDrawToBeAnswered();  // the late copies reach the ledger: paid once
  client->timeoutSeconds = 5;
  ASSERT_EQ(ServiceUser()->point, 1000);

  // Every copy refused, also after the time sync: nothing is credited, and nothing given up.
  StartOn({"--fault", "/api/v1/lottery:status=401"}, "refused_copy_user");
  client->resyncTime = [](std::function<void(bool)> done) { done(true); };
  std::optional<bool> paid;
  CashRewardControl::Instance().RecoverPendingReward([&](bool p) { paid = p; });
  ASSERT_TRUE(PumpUntil([&] { return paid.has_value(); }));
  EXPECT_FALSE(*paid);
  EXPECT_GE(client->draws.size(), 2u);
  EXPECT_TRUE(CashRewardControl::Instance().IsClaimPending("chest-7"));
  EXPECT_EQ(UserModel::Instance().CoinCount(), 0);
  EXPECT_FALSE(PlayerPrefsMgr::Instance().HasGetChest(7));

  // The service answers again: the identity is settled, the one payment credited once.
  StartOn({}, "refused_copy_user");
  paid.reset();
  CashRewardControl::Instance().RecoverPendingReward([&](bool p) { paid = p; });
  ASSERT_TRUE(PumpUntil([&] { return paid.has_value(); }));
  EXPECT_TRUE(*paid);
  EXPECT_FALSE(CashRewardControl::Instance().HasPendingReward());
  EXPECT_EQ(UserModel::Instance().CoinCount(), 1000);
  EXPECT_TRUE(PlayerPrefsMgr::Instance().HasGetChest(7));
  EXPECT_EQ(ServiceUser()->point, 1000);
  ExpectWalletIsTheLedger();
}

// Coins spent on the device (a shop, extra moves: the service is never told) stay spent across
// wallet syncs and restarts, and coins credited while the gift-card switch was off stay; what the
// service pays later comes on top.
TEST_F(MoneyOnce, AWalletSyncNeitherGivesSpentCoinsBackNorTakesLocalCoinsAway) {
  StartOn({}, "spender");
  Register();
  auto& user = UserModel::Instance();
  auto sync = [&] {
    bool done = false;
    LuckyDogControl::Instance().GetUserInfo([&] { done = true; });
    return PumpUntil([&] { return done; });
  };
  auto pay = [&](int coins, const std::string& name) {
    int got = -1;
    CashRewardControl::Instance().ReceiveCoinReward(
        coins, [&](int n) { got = n; }, false, {}, Claim{name, {}, {}});
    return PumpUntil([&] { return got >= 0; });
  };
  ASSERT_TRUE(pay(2000, "win-1-1"));
  ASSERT_TRUE(user.SpendCoins(500));
  EXPECT_FALSE(user.SpendCoins(1501)) << "never below what the player has";
  ASSERT_TRUE(sync());
  EXPECT_EQ(user.CoinCount(), 1500) << "the sync gave spent coins back";

  giftCard = false;  // a run with the switch off: coins are credited on the device
  ASSERT_TRUE(pay(300, "win-2-1"));
  giftCard = true;
  ASSERT_TRUE(sync());
  EXPECT_EQ(user.CoinCount(), 1800) << "the sync took coins earned on the device";

  ASSERT_TRUE(pay(100, "win-3-1"));
  Restart();
  ASSERT_TRUE(sync());
  EXPECT_EQ(ServiceUser()->point, 2100);
  EXPECT_EQ(user.CoinCount(), 1900);
  EXPECT_EQ(PlayerPrefsMgr::Instance().LocalCoinMoves(), -200);
}

// Case 3: a second press of a reward still being paid joins it, and a draw that reaches the
// service twice with one identity (a transport re-sending it) is paid once and answered alike.
TEST_F(MoneyOnce, OneClaimIsOneDrawPaidOnceHoweverOftenItIsPressedOrSent) {
  StartOn({"--fault", "/api/v1/lottery:delay=200"}, "twice_user");
  Register();
  std::vector<int> got;
  for (int press = 0; press < 2; ++press)
    CashRewardControl::Instance().ReceiveReward(
        157, 0, [&](float cash, int) { got.push_back(static_cast<int>(std::lround(cash * 100))); }, {},
        Claim{"lbox-4", {{"_level_box_reward_count", 5}}, {}});
  ASSERT_TRUE(PumpUntil([&] { return got.size() == 2; }));
  EXPECT_EQ(got, (std::vector<int>{157, 157}));
  EXPECT_EQ(client->draws.size(), 1u);
  EXPECT_NEAR(UserModel::Instance().CashValue(), 1.57f, 1e-4);
  EXPECT_EQ(PlayerPrefsMgr::Instance().LevelBoxRewardCount(), 5);
  ExpectWalletIsTheLedger();

  std::vector<std::string> answers;
  for (int copy = 0; copy < 2; ++copy)
    client->StartLotteryById(
        {8021, 8015},
        [&](int code, std::optional<Network::Lottery::ActivityResult> r) {
          std::string text = std::to_string(code);
          if (r)
            for (auto& a : r->awards) text += " " + std::to_string(a.type) + ":" + a.content;
          answers.push_back(text);
        },
        Network::HttpClient::RetryPrompt::Report, "one-claim-sent-twice");
  ASSERT_TRUE(PumpUntil([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers[0], answers[1]);
  EXPECT_EQ(answers[0], "10003 5:1000 5:1");
  EXPECT_EQ(ServiceUser()->point, 1001);
}

// Case 4: a profile that cannot be written. No draw goes out that could not be recorded; the
// player is told once.
TEST_F(MoneyOnce, AStoreThatCannotBeWrittenSendsNoDrawAndSaysSoOnce) {
  StartOn({}, "readonly_user");
  Register();
  // A profile directory that cannot be made (under a file): the store lives in memory.
  std::filesystem::path file = ledger.Path() / "not-a-directory";
  std::ofstream(file) << "x";
  Engine::Store unwritable(file / "profile");
  ASSERT_FALSE(unwritable.CanWrite());
  Common::CommonPrefsMgr::Instance().SetStore(&unwritable);
  int failures = 0;
  for (int press = 0; press < 2; ++press)
    CashRewardControl::Instance().ReceiveReward(
        100, 500, {}, [&] { ++failures; }, Claim{"daily-1", {}, {}});
  EXPECT_EQ(failures, 2);
  EXPECT_TRUE(client->draws.empty());
  EXPECT_EQ(host->Uploads(std::string(Statistic::AllToastShow)).size(), 1u);
  EXPECT_EQ(Common::GameCore::UIMgr::Instance()->GetView<Toast>().Message(),
            Common::GameCore::ConfigMgr::Instance().GetMessage("store_readonly"));
  Common::CommonPrefsMgr::Instance().SetStore(nullptr);
  EXPECT_EQ(ServiceUser()->point, 0);
  EXPECT_EQ(ServiceUser()->cash, "0.00");
}

// The wallet takes what the service answered, not what was asked: the stand-in pays 7 coins more.
TEST_F(MoneyOnce, TheWalletTakesWhatTheServiceAnsweredNotWhatWasAsked) {
  StartOn({"--fault", "/api/v1/lottery:bonus=7"}, "bonus_user");
  Register();
  float gotCash = -1;
  int gotCoins = -1;
  CashRewardControl::Instance().ReceiveReward(123, 1500, [&](float c, int n) {
    gotCash = c;
    gotCoins = n;
  });
  ASSERT_TRUE(PumpUntil([&] { return gotCoins >= 0; }));
  EXPECT_EQ(gotCoins, 1507);
  EXPECT_NEAR(gotCash, 1.23f, 1e-4);
  EXPECT_EQ(UserModel::Instance().CoinCount(), 1507);
  EXPECT_NEAR(UserModel::Instance().CashValue(), 1.23f, 1e-4);
  ExpectWalletIsTheLedger();
}

// A second tap on the day while its payout is out is no second claim: one draw, one report.
TEST_F(MoneyOnce, ASecondTapWhileADayIsPaidClaimsAndReportsOnce) {
  StartOn({"--fault", "/api/v1/lottery:delay=300"}, "tap_user");
  Register();
  PlayerPrefsMgr::Instance().SetCheckInDay(3);
  auto& calendar = Common::GameCore::UIMgr::Instance()->GetView<DailyRewardDialog>();
  calendar.Open();
  Advance(0.6);
  auto* day3 = calendar.Find<UIButton>(DailyRewardDialog::ItemPath(3));
  ASSERT_NE(day3, nullptr);
  day3->OnPointerClick({});
  day3->OnPointerClick({});
  // Both presses end with the one settlement, in the same frame.
  ASSERT_TRUE(PumpUntil([&] { return PlayerPrefsMgr::Instance().IsTodayCheckIn(); }));
  EXPECT_EQ(client->draws.size(), 1u);
  EXPECT_EQ(DailyReports(), 1);
  EXPECT_EQ(PlayerPrefsMgr::Instance().AllCheckInTime(), 1);
  EXPECT_EQ(ServiceUser()->cash, "5.00");
  ExpectWalletIsTheLedger();
}

// Case 5: a reward asked for while an earlier one is still unsettled waits for it, and both are
// paid once, in order, instead of the new one being refused.
TEST_F(MoneyOnce, ARewardAskedWhileAnotherIsUnsettledWaitsAndBothArePaid) {
  LeaveUnsettled("queue_user");
  StartOn({}, "queue_user");  // the service answers again, same ledger
  int got = -1;
  CashRewardControl::Instance().ReceiveCoinReward(
      40, [&](int n) { got = n; }, false, {}, Claim{"win-4-1", {}, {}});
  ASSERT_TRUE(PumpUntil([&] { return got >= 0; }));
  EXPECT_EQ(got, 40);
  EXPECT_EQ(client->draws, (std::vector<std::string>{"8019,8019,8019", "8017,8017,8017,8017"}));
  EXPECT_EQ(UserModel::Instance().CoinCount(), 340);
  EXPECT_FALSE(CashRewardControl::Instance().HasPendingReward());
  ExpectWalletIsTheLedger();
}

// An entry left unsettled by a failure (no answer, the network-error dialog declined) must not
// hold the wallet's readers for the rest of the run: the host's wallet fetch answers that it
// cannot say (the loading view goes on), and a wallet sync asked later first settles the entry
// with the service, then syncs.
TEST_F(MoneyOnce, AWalletAskedWhileAnEntryIsUnsettledSettlesItFirstAndNeverWaitsForever) {
  LeaveUnsettled("stall_user");
  size_t sends = client->draws.size();
  Common::CommonPrefsMgr::Instance().SetLotteryServiceUserId("stall_user");  // a player the host knows
  std::optional<std::optional<Desktop::HostWallet>> wallet;
  HostWalletOf(LuckyDogControl::Instance())([&](std::optional<Desktop::HostWallet> w) { wallet = w; });
  ASSERT_TRUE(PumpUntil([&] { return wallet.has_value(); })) << "the host's wallet fetch waited for good";
  EXPECT_FALSE(*wallet) << "no figures while a credit may be on its way";
  EXPECT_GT(client->draws.size(), sends) << "the fetch tried to settle the entry first";

  StartOn({}, "stall_user");  // the service answers again; this client has nothing in flight
  bool synced = false;
  LuckyDogControl::Instance().GetUserInfo([&] { synced = true; });
  ASSERT_TRUE(PumpUntil([&] { return synced; })) << "the wallet sync waited for good";
  EXPECT_FALSE(CashRewardControl::Instance().HasPendingReward());
  EXPECT_EQ(UserModel::Instance().CoinCount(), 300);
  EXPECT_EQ(ServiceUser()->point, 300);
  ExpectWalletIsTheLedger();
}

// Case 5: killed after a level box was paid: its booster box comes with the credit at the next
// start, once, as does the box count.
TEST_F(MoneyOnce, ALevelBoxKilledAfterItsPaymentGetsItsBoosterOnceAtTheNextStart) {
  StartOn({}, "box_user");
  PlayerPrefsMgr::Instance().SetLevelBoxRewardCount(2);  // coins
  auto stock = [] {
    int n = 0;
    for (int t : {0, 2, 3}) n += static_cast<int>(Engine::Store::Shared().GetInt("num_boosters_" + std::to_string(t)));
    auto& game = GameModel::Instance();
    using Tilecraft::Game::Common::StartDashBoosterType;
    for (auto t : {StartDashBoosterType::ReplaceWithSpecial, StartDashBoosterType::ReplaceWithColorBomb,
                   StartDashBoosterType::AddMoves})
      n += game.GetOpenBoosterCount(t);
    return n;
  };
  int before = stock();
  InAKilledChild([&] {
    Register();
    CashRewardControl::Instance().beforeCredit = [] { ::kill(::getpid(), SIGKILL); };
    Common::GameCore::UIMgr::Instance()->GetView<LevelRewardBoxDialog>().Open();
    PumpUntil([] { return false; }, 10);
  });
  Restart();
  EXPECT_EQ(stock(), before);
  EXPECT_EQ(PlayerPrefsMgr::Instance().LevelBoxRewardCount(), 2);
  std::optional<bool> paid;
  CashRewardControl::Instance().RecoverPendingReward([&](bool p) { paid = p; });
  ASSERT_TRUE(PumpUntil([&] { return paid.has_value(); }));
  EXPECT_TRUE(*paid);
  EXPECT_EQ(PlayerPrefsMgr::Instance().LevelBoxRewardCount(), 3);
  int gained = stock() - before;
  EXPECT_TRUE(gained == 1 || gained == 2) << gained;  // one tool reward of the level table
  EXPECT_GE(UserModel::Instance().CoinCount(), 1000);
  ExpectWalletIsTheLedger();
}

// Case 5: refused payments consume nothing and always leave a button forward.
TEST_F(MoneyOnce, ARefusedFreeStarBoxStaysClosedAndIsOfferedAgain) {
  StartOn({"--fault", "/api/v1/lottery:code=10002"}, "star_user");
  Register();
  RewardRecordSources::Instance().starReward = [](int key) -> std::optional<StarRewardData> {
    StarRewardData d;
    d.key = key;
    d.request_stars = 9;
    d.reward_buy = 1;
    d.cash_index = 2;  // the free box pays cash
    return d;
  };
  PlayerPrefsMgr::Instance().SetCurrentStars(7);
  StarRewardDialog::Open(3);
  auto& d = Common::GameCore::UIMgr::Instance()->GetView<StarRewardDialog>();
  Advance(1.5 + 1.1 + 2.0);
  ASSERT_TRUE(d.Box(0)->IsVisible());
  d.OnBoxClick(*d.Box(0));
  ASSERT_TRUE(PumpUntil([&] { return !CashRewardControl::Instance().HasPendingReward(); }));
  Advance(0.3);  // the button scales in
  ASSERT_TRUE(d.ContinueShown());
  EXPECT_FALSE(d.Box(0)->IsOpened());
  EXPECT_EQ(d.openCount, 1);  // still the free one
  d.OnBoxClick(*d.Box(0));
  PumpUntil([&] { return client->draws.size() == 2; });
  EXPECT_EQ(client->draws.size(), 2u);
  EXPECT_EQ(host->Count("WatchVideoBridge"), 0);  // offered again for free, no video asked
  EXPECT_EQ(UserModel::Instance().CashValue(), 0);
  RewardRecordSources::Instance().starReward = nullptr;
  Common::GameCore::UIMgr::Instance()->DelView<StarRewardDialog>();
}

TEST_F(MoneyOnce, RefusedDayPayoutsLeaveTheDayOfferedWithAWayForward) {
  StartOn({"--fault", "/api/v1/lottery:code=10002"}, "refused_user");
  Register();
  auto& game = PlayerPrefsMgr::Instance();
  // Day 4: two sign-in boxes whose coins the service refuses. The boxes say so and can be left.
  std::vector<bool> results;
  DailyRewardControl::Instance().GetDailyReward(4, [&](bool ok) { results.push_back(ok); });
  ASSERT_TRUE(PumpUntil([&] { return !results.empty(); }));
  EXPECT_EQ(results, std::vector<bool>{false});
  auto& boxes = Common::GameCore::UIMgr::Instance()->GetView<SigninRewardBoxDialog>();
  Advance(0.3);
  auto* go = boxes.Find("Panel/btn_continue");
  ASSERT_TRUE(go);
  EXPECT_TRUE(go->ActiveInHierarchy() && go->localScale.x > 0.5f) << "a button forward";
  EXPECT_FALSE(game.IsTodayCheckIn());
  boxes.CloseImmediately();

  // Day 3's cash, refused: a second press asks again at once.
  game.SetCheckInDay(3);
  auto& calendar = Common::GameCore::UIMgr::Instance()->GetView<DailyRewardDialog>();
  calendar.Open();
  Advance(0.6);
  size_t before = client->draws.size();
  for (int press = 1; press <= 2; ++press) {
    calendar.Find<UIButton>(DailyRewardDialog::ItemPath(3))->OnPointerClick({});
    ASSERT_TRUE(PumpUntil([&] { return client->draws.size() == before + static_cast<size_t>(press); }));
    ASSERT_TRUE(PumpUntil([] { return !CashRewardControl::Instance().HasPendingReward(); }));
  }
  EXPECT_FALSE(game.IsTodayCheckIn());
  EXPECT_EQ(game.AllCheckInTime(), 0);
  EXPECT_EQ(UserModel::Instance().CashValue(), 0);
  EXPECT_FALSE(CashRewardControl::Instance().HasPendingReward());
}

// A stored journal that does not read (a member of the wrong type, an unknown form) never stops
// the start: it is logged and treated as absent.
TEST_F(MoneyOnce, AJournalThatDoesNotReadIsLoggedAndTreatedAsAbsent) {
  StartOn({}, "broken_user");
  Register();
  auto& p = Common::CommonPrefsMgr::Instance();
  for (const char* stored : {R"([{"rid":5,"name":"x","ids":[8015],"cash":0,"coins":1}])",
                             R"([{"rid":"r","name":"x","ids":["8015"],"cash":"0","coins":1}])", R"("just text")",
                             R"({"at":"soon","point":"many","cashValue":null,"coins":"1","claim":7})"}) {
    SCOPED_TRACE(stored);
    p.SetString(CashRewardControl::kJournalKey, stored);
    std::optional<bool> paid;
    CashRewardControl::Instance().RecoverPendingReward([&](bool v) { paid = v; });
    ASSERT_TRUE(PumpUntil([&] { return paid.has_value(); }));
    EXPECT_FALSE(*paid);
    EXPECT_FALSE(CashRewardControl::Instance().HasPendingReward());
  }
  EXPECT_TRUE(client->draws.empty());
  ExpectWalletIsTheLedger();
}
