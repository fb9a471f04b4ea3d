// The cash and coin reward rules against the services stand-in: the activity ids of an amount,
// one request for cash and coins, the cap, the gift-card switch, refusals, the step records, the
// wallet sync and a game process killed between the service's answer and the local credit.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "RewardsFixture.h"
#include "economy/RewardConfigs.h"
#include "framework/Toast.h"
#include "framework/WaitingView.h"

using namespace Brightvale;
using RewardTest::RewardsTest;

namespace {

std::vector<int> Repeated(std::initializer_list<std::pair<int, int>> parts) {
  std::vector<int> out;
  for (auto [id, n] : parts) out.insert(out.end(), static_cast<size_t>(n), id);
  return out;
}

std::string Joined(const std::vector<int>& ids) {
  std::string s;
  for (int id : ids) s += (s.empty() ? "" : ",") + std::to_string(id);
  return s;
}

}  // namespace

TEST(CashRewardIds, AmountsSplitIntoActivityUnits) {
  struct Case {
    int cents, coins;
    std::vector<int> ids;
  } cases[] = {
      {123, 0, Repeated({{7947, 1}, {7945, 2}, {7771, 3}})},
      {5, 0, Repeated({{7771, 5}})},
      {100, 0, {7947}},
      {0, 1500, Repeated({{8021, 1}, {8019, 5}})},
      {0, 2000, Repeated({{8021, 2}})},
      {0, 1234, Repeated({{8021, 1}, {8019, 2}, {8017, 3}, {8015, 4}})},
      {210, 11, Repeated({{7947, 2}, {7945, 1}, {8017, 1}, {8015, 1}})},
      {0, 0, {}},
  };
  for (auto& c : cases)
    EXPECT_EQ(CashRewardControl::LotteryIds(c.cents, c.coins), c.ids) << c.cents << " / " << c.coins;
}

TEST_F(RewardsTest, CashAndCoinsGoInOneRequestAndCreditWhatTheServiceAnswers) {
  Start();
  Register();
  auto& cash = CashRewardControl::Instance();
  float gotCash = -1;
  int gotCoins = -1;
  cash.ReceiveReward(123, 1500, [&](float c, int n) {
    gotCash = c;
    gotCoins = n;
  });
  ASSERT_TRUE(PumpUntil([&] { return gotCoins >= 0; }));
  EXPECT_EQ(client->draws, std::vector<std::string>{Joined(CashRewardControl::LotteryIds(123, 1500))});
  EXPECT_NEAR(gotCash, 1.23f, 1e-4);
  EXPECT_EQ(gotCoins, 1500);
  EXPECT_NEAR(UserModel::Instance().CashValue(), 1.23f, 1e-4);
  EXPECT_EQ(UserModel::Instance().CoinCount(), 1500);
  EXPECT_EQ(PlayerPrefsMgr::Instance().CashRewardCount(), 2);
  EXPECT_FALSE(cash.HasPendingReward());

  // Coins alone do not advance the cash step.
  gotCoins = -1;
  cash.ReceiveCoinReward(
      5, [&](int n) { gotCoins = n; }, true);
  ASSERT_TRUE(PumpUntil([&] { return gotCoins >= 0; }));
  EXPECT_EQ(client->draws.back(), Joined(Repeated({{8015, 5}})));
  EXPECT_EQ(UserModel::Instance().CoinCount(), 1505);
  EXPECT_EQ(PlayerPrefsMgr::Instance().CashRewardCount(), 2);
  auto* ui = Common::GameCore::UIMgr::Existing();
  ASSERT_TRUE(ui);
  EXPECT_FALSE(ui->GetView<WaitingView>().IsShowing);  // opened for the coins, closed on the answer
}

TEST_F(RewardsTest, TheCapRefusesCashOnceReachedButKeepsTheCoins) {
  Start();
  Register();
  auto& cash = CashRewardControl::Instance();
  UserModel::Instance().SetCashValue(90.0f);
  EXPECT_FALSE(cash.CanRewardCash());
  UserModel::Instance().SetCashValue(89.99f);
  EXPECT_TRUE(cash.CanRewardCash());
  UserModel::Instance().CurrencyRate = 2;  // the cap is in US cents: 180.00 local
  UserModel::Instance().SetCashValue(179.99f);
  EXPECT_TRUE(cash.CanRewardCash());
  UserModel::Instance().SetCashValue(180.0f);
  EXPECT_FALSE(cash.CanRewardCash());

  int coins = -1;
  float got = -1;
  cash.ReceiveReward(150, 20, [&](float c, int n) {
    got = c;
    coins = n;
  });
  ASSERT_TRUE(PumpUntil([&] { return coins >= 0; }));
  EXPECT_EQ(client->draws, std::vector<std::string>{Joined(Repeated({{8017, 2}}))});
  EXPECT_EQ(got, 0);
  EXPECT_EQ(PlayerPrefsMgr::Instance().CashRewardCount(), 1);
}

TEST_F(RewardsTest, GiftCardSwitchOffCreditsCoinsLocallyAndNoCash) {
  Start();
  giftCard = false;
  auto& cash = CashRewardControl::Instance();
  EXPECT_FALSE(cash.CanRewardCash());
  int calls = 0;
  cash.ReceiveReward(500, 0, [&](float c, int n) {
    ++calls;
    EXPECT_EQ(c, 0);
    EXPECT_EQ(n, 0);
  });
  cash.ReceiveCoinReward(
      1500,
      [&](int n) {
        ++calls;
        EXPECT_EQ(n, 1500);
      },
      true);
  EXPECT_EQ(calls, 2);  // both at once
  EXPECT_EQ(UserModel::Instance().CoinCount(), 1500);
  EXPECT_EQ(UserModel::Instance().CashValue(), 0);
  EXPECT_TRUE(client->draws.empty());
  // The wallet sync is a gift-card feature too: nothing is asked.
  bool synced = false;
  LuckyDogControl::Instance().GetUserInfo([&] { synced = true; });
  EXPECT_EQ(client->SentCount(), 0);
  EXPECT_FALSE(synced);
}

TEST_F(RewardsTest, ARefusalClosesTheWaitingViewCreditsAndMarksNothing) {
  Start({"--fault", "/api/v1/lottery:code=10002"});
  Register();
  auto& cash = CashRewardControl::Instance();
  PlayerPrefsMgr::Instance().SetLevelBoxRewardCount(3);
  bool failed = false, credited = false;
  cash.ReceiveCashReward(
      250, [&](float) { credited = true; }, [&] { failed = true; },
      Claim{"lbox-3", {{"_level_box_reward_count", 4}, {"_has_get_chest_20", 1}}, {}});
  auto* ui = Common::GameCore::UIMgr::Existing();
  ASSERT_TRUE(ui);
  EXPECT_TRUE(ui->GetView<WaitingView>().IsShowing);
  EXPECT_EQ(PlayerPrefsMgr::Instance().LevelBoxRewardCount(), 3);  // nothing is marked before the answer
  EXPECT_TRUE(cash.HasPendingReward());
  ASSERT_TRUE(PumpUntil([&] { return failed; }));
  EXPECT_FALSE(credited);
  EXPECT_FALSE(ui->GetView<WaitingView>().IsShowing);
  EXPECT_EQ(ui->GetView<Toast>().Message(), Common::GameCore::ConfigMgr::Instance().GetMessage("network_error_title"));
  EXPECT_EQ(UserModel::Instance().CashValue(), 0);
  EXPECT_EQ(PlayerPrefsMgr::Instance().LevelBoxRewardCount(), 3);
  EXPECT_FALSE(PlayerPrefsMgr::Instance().HasGetChest(20));
  EXPECT_EQ(PlayerPrefsMgr::Instance().CashRewardCount(), 1);
  EXPECT_FALSE(cash.HasPendingReward());
}

TEST_F(RewardsTest, StepRecordsStopAtTheLastAndBrokenRecordsFallBack) {
  auto& cash = CashRewardControl::Instance();
  PlayerPrefsMgr::Instance().SetCashRewardCount(70);
  EXPECT_EQ(cash.GetCashRewardCfg().key, 61);
  auto packaged = PackagedCashRewardRecord(61);
  ASSERT_TRUE(packaged);
  for (int i = 0; i < 50; ++i) {
    int v = cash.GetCashReward();
    EXPECT_GE(v, packaged->CashBase());
    EXPECT_LT(v, packaged->CashBase() + std::max(1, packaged->CashRange()));
  }
  // A live record with a negative range, or none at all, gives way to the packaged row.
  RewardRecordSources::Instance().cashReward = [](int step) -> std::optional<CashRewardData> {
    CashRewardData d;
    d.key = step;
    d.cash_base = 5;
    d.cash_range = step == 61 ? -1 : 0;
    return step == 2 ? std::nullopt : std::optional<CashRewardData>(d);
  };
  EXPECT_EQ(cash.GetCashRewardCfg().cash_base, packaged->cash_base);
  PlayerPrefsMgr::Instance().SetCashRewardCount(2);
  EXPECT_EQ(cash.GetCashRewardCfg().cash_base, PackagedCashRewardRecord(2)->cash_base);
  PlayerPrefsMgr::Instance().SetCashRewardCount(3);
  EXPECT_EQ(cash.GetCashReward(), 500);  // the live record: $5.00, no range
  RewardRecordSources::Instance().cashReward = nullptr;
}

TEST_F(RewardsTest, UserInformationSetsTheWalletAndUnreadableAnswersAreAskedAgain) {
  // Most answers are unreadable (seeded); the sync asks again every second of game clock until
  // one reads.
  Start({"--fault", "/api/v2/user:garbage,rate=0.75", "--seed", "3"});
  Register();
  int coins = -1;
  CashRewardControl::Instance().ReceiveReward(0, 120, [&](float, int n) { coins = n; });
  ASSERT_TRUE(PumpUntil([&] { return coins >= 0; }));
  UserModel::Instance().SetCoinCount(77);
  UserModel::Instance().SetCashValue(1.5f);
  int sentBefore = client->SentCount();
  bool done = false;
  LuckyDogControl::Instance().GetUserInfo([&] { done = true; });
  PumpUntil([] { return false; }, 0.3);
  ASSERT_FALSE(done) << "the first answer of this seed is unreadable";
  EXPECT_EQ(UserModel::Instance().CoinCount(), 77);  // stored values kept meanwhile
  EXPECT_FLOAT_EQ(UserModel::Instance().CashValue(), 1.5f);
  for (int i = 0; i < 40 && !done; ++i) {
    Advance(1.0);
    PumpUntil([&] { return done; }, 0.3);
  }
  ASSERT_TRUE(done);
  EXPECT_GE(client->SentCount() - sentBefore, 2);
  EXPECT_EQ(UserModel::Instance().CoinCount(), 120);
  EXPECT_EQ(LuckyDogControl::ParseCash("3.5"), 3.5f);
  EXPECT_EQ(LuckyDogControl::ParseCash("12,5"), std::nullopt);
  EXPECT_EQ(LuckyDogControl::ParseCash(""), std::nullopt);
  EXPECT_EQ(LuckyDogControl::ParseCash("nan"), std::nullopt);
}

TEST_F(RewardsTest, UserInformationAnswerSetsCoinsThenCash) {
  Start();
  Register();
  int coins = -1;
  CashRewardControl::Instance().ReceiveReward(350, 1200, [&](float, int n) { coins = n; });
  ASSERT_TRUE(PumpUntil([&] { return coins >= 0; }));
  UserModel::Instance().SetCoinCount(0);
  UserModel::Instance().SetCashValue(0);
  bool done = false;
  LuckyDogControl::Instance().GetUserInfo([&] { done = true; });
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  EXPECT_EQ(UserModel::Instance().CoinCount(), 1200);
  EXPECT_NEAR(UserModel::Instance().CashValue(), 3.5f, 1e-4);
}

// The game process is killed after the service answered and before anything was credited: the
// next start sends the same identity again, the service answers its first answer without paying
// again, and the credit and the marks land once.
TEST_F(RewardsTest, KilledBetweenTheAnswerAndTheCreditPaysExactlyOnce) {
  Start({}, "killed_user");
  pid_t pid = fork();
  if (pid == 0) {
    Register();
    auto& cash = CashRewardControl::Instance();
    cash.beforeCredit = [] { ::kill(::getpid(), SIGKILL); };
    cash.ReceiveReward(123, 1500, {}, {},
                       Claim{"chest-20", {{"_has_get_chest_20", 1}, {"_level_box_reward_count", 2}}, {}});
    PumpUntil([] { return false; }, 10);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

  Restart();
  auto& cash = CashRewardControl::Instance();
  auto& game = PlayerPrefsMgr::Instance();
  ASSERT_TRUE(cash.HasPendingReward());
  EXPECT_EQ(UserModel::Instance().CoinCount(), 0);  // nothing was credited locally
  EXPECT_FALSE(game.HasGetChest(20));               // nor marked
  std::optional<bool> paid;
  cash.RecoverPendingReward([&](bool p) { paid = p; });
  ASSERT_TRUE(PumpUntil([&] { return paid.has_value(); }));
  EXPECT_TRUE(*paid);
  EXPECT_FALSE(cash.HasPendingReward());
  EXPECT_EQ(UserModel::Instance().CoinCount(), 1500);
  EXPECT_NEAR(UserModel::Instance().CashValue(), 1.23f, 1e-4);
  EXPECT_TRUE(game.HasGetChest(20));
  EXPECT_EQ(game.LevelBoxRewardCount(), 2);
  EXPECT_EQ(game.CashRewardCount(), 2);
  auto service = ServiceUser();
  ASSERT_TRUE(service);
  EXPECT_EQ(service->point, 1500);  // one draw, not two
  EXPECT_EQ(service->cash, "1.23");
}

// Killed while the draw was out and the service never ran it: nothing is undone blind. While the
// service still fails the entry stays (nothing credited, nothing marked); once it answers, the
// claim is paid once.
TEST_F(RewardsTest, KilledWhileTheDrawWasOutSettlesItWithTheService) {
  NetTest::TempDir ledger;
  auto db = ledger.Path() / "services.db";
  services = std::make_unique<NetTest::ServicesProcess>(
      std::vector<std::string>{"--fault", "/api/v1/lottery:delay=300,drop"}, db);
  prefs.SetString(Network::kLotteryServiceUserId, "unpaid_user");
  client = std::make_unique<RewardTest::DrawClient>(NetTest::Row(3, services->Origin()), prefs);
  LuckyDogControl::Instance().SetClient(client.get());
  pid_t pid = fork();
  if (pid == 0) {
    Register();
    CashRewardControl::Instance().ReceiveReward(0, 1000, {}, {}, Claim{"chest-20", {{"_has_get_chest_20", 1}}, {}});
    PumpUntil([] { return false; }, 0.15);  // the request is out, unanswered
    ::kill(::getpid(), SIGKILL);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));

  Restart();
  auto& cash = CashRewardControl::Instance();
  ASSERT_TRUE(cash.HasPendingReward());
  EXPECT_FALSE(PlayerPrefsMgr::Instance().HasGetChest(20));
  std::optional<bool> paid;
  cash.RecoverPendingReward([&](bool p) { paid = p; });
  ASSERT_TRUE(PumpUntil([&] { return paid.has_value(); }));
  EXPECT_FALSE(*paid);  // the service still drops it (after the retries; the test face declines the dialog)
  EXPECT_TRUE(cash.HasPendingReward());
  EXPECT_FALSE(PlayerPrefsMgr::Instance().HasGetChest(20));
  EXPECT_EQ(UserModel::Instance().CoinCount(), 0);

  // The service is back, on the same ledger.
  LuckyDogControl::Instance().SetClient(nullptr);
  client.reset();
  services = std::make_unique<NetTest::ServicesProcess>(std::vector<std::string>{}, db);
  client = std::make_unique<RewardTest::DrawClient>(NetTest::Row(3, services->Origin()), prefs);
  LuckyDogControl::Instance().SetClient(client.get());
  paid.reset();
  cash.RecoverPendingReward([&](bool p) { paid = p; });
  ASSERT_TRUE(PumpUntil([&] { return paid.has_value(); }));
  EXPECT_TRUE(*paid);
  EXPECT_FALSE(cash.HasPendingReward());
  EXPECT_TRUE(PlayerPrefsMgr::Instance().HasGetChest(20));
  EXPECT_EQ(UserModel::Instance().CoinCount(), 1000);
  auto service = ServiceUser();
  ASSERT_TRUE(service);
  EXPECT_EQ(service->point, 1000);
}

TEST_F(RewardsTest, AUserTheServiceDoesNotKnowIsRegisteredAndTheDrawRunsOnce) {
  Start({}, "first_run_user");
  int coins = -1;
  CashRewardControl::Instance().ReceiveReward(0, 30, [&](float, int n) { coins = n; });
  ASSERT_TRUE(PumpUntil([&] { return coins >= 0; }));
  EXPECT_EQ(client->draws.size(), 2u);  // refused as unknown, then run after the registration
  EXPECT_EQ(UserModel::Instance().CoinCount(), 30);
  auto service = ServiceUser();
  ASSERT_TRUE(service);
  EXPECT_EQ(service->point, 30);
}
