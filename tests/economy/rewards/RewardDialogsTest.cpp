// The reward dialogs in a headless runtime against the stand-in: the star reward's timed sequence
// and boxes, the level chest boxes, the balance and redeem dialogs, and the autopilot's presses.
#include "RewardsFixture.h"
#include "economy/GameModel.h"
#include "economy/RewardConfigs.h"
#include "economy/RewardDialogs.h"
#include "economy/StarsRewardControl.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "framework/UIButton.h"
#include "framework/WaitingView.h"

using namespace Brightvale;
using Common::GameCore::EViewState;
using Common::GameCore::UIMgr;

namespace {

// Drives the star, level-box, balance and redeem dialogs through their real sequences, checking
// wallet, saved progress, requested draws and host calls after each step. A test starts the
// runtime, sets the saved progress a dialog will read, opens it, and moves game time on with Run
// or waits for network answers with PumpUntil. Star records come from a replaceable source, and
// the test itself plays the host by answering video requests. The fixture counts returns to the
// map, which is how a star sequence is seen to have ended. Hooks and views are global, so TearDown
// has to clear them before the next test.
class DialogsTest : public RewardTest::RewardsTest {
 protected:
  void SetUp() override {
    RewardsTest::SetUp();
    PlatformToGame::Instance().Install();
    RewardFlow::BackToMap() = [this] { ++backToMap; };
  }
  // The record sources and the map hook outlive one test, so they are emptied here; a leftover
  // star record would feed the next test's dialog.
  void TearDown() override {
    RewardRecordSources::Instance().starReward = nullptr;
    RewardRecordSources::Instance().cashReward = nullptr;
    // Existing may give null, in which case there are no views to delete.
    if (auto* ui = UIMgr::Existing()) {
      ui->DelView<StarRewardDialog>();
      ui->DelView<LevelRewardBoxDialog>();
      ui->DelView<BalanceDialog>();
      ui->DelView<RedeemDialog>();
    }
    // The hook captured this fixture by pointer, so it must be gone before the fixture is
    // destroyed.
    RewardFlow::BackToMap() = nullptr;
    RewardsTest::TearDown();
  }
  // The live star record of every key.
  void StarRecord(int request, int rewardBuy, int cashIndex) {
    // The three values are captured by copy because the source is called long after StarRecord
    // returns. The key is only echoed back, so whichever record the dialog asks for has the same
    // target and kind; a later call replaces the source.
    RewardRecordSources::Instance().starReward = [=](int key) -> std::optional<StarRewardData> {
      StarRewardData d;
      d.key = key;
      d.request_stars = request;
      d.reward_buy = rewardBuy;
      d.cash_index = cashIndex;
      return d;
    };
  }
  // Moves the game clock on while serving the network (answers arrive in real time).
  void Run(double seconds) {
    // Game time moves in steps of 1/30 second, so Run(1.5) is about 45 frames. Network answers
    // take real time, so a fixed Run alone does not guarantee that one has arrived; use PumpUntil
    // for that.
    for (double t = 0; t < seconds; t += 1.0 / 30) {
      rt->Frame(1.0 / 30);
      Engine::Http::Wait(1);
    }
  }
  // Answers as the host would after a video: the part after the colon is 1 for watched and 0 for
  // declined. The frame of zero length follows so that the runtime takes a turn without moving the
  // game clock.
  void WatchVideoAnswer(bool watched) {
    Engine::HostBridge::SendMessage(kReceiverName, "Response", watched ? "103:1" : "103:0");
    rt->Frame(0);
  }
  UIMgr& Ui() { return *UIMgr::Instance(); }
  template <class T>
  bool IsOpen() {
    return Ui().GetState<T>() == EViewState::Open;
  }
  std::string TextOf(Common::GameCore::BaseView& view, const std::string& path) {
    auto* t = view.Find<Engine::Text>(path);
    return t ? t->text : "<none>";
  }
  // Adds up both places a booster can be credited to, the stored counters and the open boosters in
  // GameModel. Tests compare the total before and after, so they need not know which booster was
  // drawn.
  int boosterStock() {
    int n = 0;
    for (int b : {0, 2, 3})
      n += static_cast<int>(Engine::Store::Shared().GetInt("num_boosters_" + std::to_string(b), 0));
    for (auto t : {StartDashBoosterType::ReplaceWithSpecial, StartDashBoosterType::ReplaceWithColorBomb,
                   StartDashBoosterType::AddMoves})
      n += GameModel::Instance().GetOpenBoosterCount(t);
    return n;
  }
  int backToMap = 0;
};

}  // namespace

TEST_F(DialogsTest, StarsBelowTheTargetFillTheBarAndGoBackToTheMap) {
  Start();
  StarRecord(9, 1, 3);
  PlayerPrefsMgr::Instance().SetCurrentStars(2);
  // Two stars are already saved and the win adds two, giving 4 of 9.
  ASSERT_TRUE(StarsRewardControl::Instance().OpenAfterWin(2));
  auto& d = Ui().GetView<StarRewardDialog>();
  Run(0.3);
  // After 0.3 seconds the bar still stands at the old count: 2 * 638 / 9 = 141.78.
  EXPECT_NEAR(d.BarWidth(), 2 * 638.0f / 9, 0.01);
  EXPECT_EQ(TextOf(d, "Panel/Bar/Text"), "2/9<quad name=\"img_xingji_xiaoxing\" width=43 offset=0></quad>");
  Run(1.5 + 1.1);
  // This expression is integer arithmetic: 4 * 638 / 9 is 283, not 283.56. The tolerance of 0.01
  // tells the two apart, so the filled width is expected to be a whole number.
  EXPECT_NEAR(d.BarWidth(), 4 * 638 / 9, 0.01);
  EXPECT_EQ(PlayerPrefsMgr::Instance().CurrentStars(), 4);
  // The reward count moves on only when the target is reached; here it stays at 1.
  EXPECT_EQ(PlayerPrefsMgr::Instance().StarsRewardCount(), 1);
  Run(0.5);
  EXPECT_FALSE(IsOpen<StarRewardDialog>());
  EXPECT_EQ(backToMap, 1);
  // A win that brings no stars opens nothing.
  EXPECT_FALSE(StarsRewardControl::Instance().OpenAfterWin(0));
}

// Covers the whole box sequence: free box, declined video, watched video paying cash, then the
// unpaid reveal. With 7 stars saved and 3 added, the target of 9 is passed.
TEST_F(DialogsTest, TheTargetReachedGivesBoxesTheFreeOneThenAVideoOneThenCashOnItsIndex) {
  Start();
  Register();
  StarRecord(9, 1, 3);
  PlayerPrefsMgr::Instance().SetCurrentStars(7);
  StarRewardDialog::Open(3);
  auto& d = Ui().GetView<StarRewardDialog>();
  Run(1.5 + 1.1);
  // The tenth star is lost at a full bar.
  EXPECT_FLOAT_EQ(d.BarWidth(), 638);
  EXPECT_EQ(PlayerPrefsMgr::Instance().CurrentStars(), 0);
  EXPECT_EQ(PlayerPrefsMgr::Instance().StarsRewardCount(), 2);
  ASSERT_TRUE(d.Box(0)->IsVisible());
  EXPECT_EQ(d.starRewards.size(), 3u);
  Run(2.0);

  // The first box is free and takes the first prepared entry.
  StarReward first = d.starRewards.front();
  int stockBefore = boosterStock();
  d.OnBoxClick(*d.Box(0));
  Run(0.3);
  // A coin box opens only after the service has answered, while a booster needs no draw, so the
  // wait covers either kind.
  PumpUntil([&] { return d.Box(0)->IsOpened(); });
  EXPECT_TRUE(d.Box(0)->IsOpened());
  // openCount starts at 1 and is raised by each opened box, so it reads 2 after the free one.
  EXPECT_EQ(d.openCount, 2);
  EXPECT_EQ(d.starRewards.size(), 2u);
  // Whatever it held is credited exactly (coins through the service, boosters to their stock).
  if (first.type == BoxType::Coin)
    EXPECT_EQ(UserModel::Instance().CoinCount(), first.amount);
  else
    EXPECT_EQ(boosterStock() - stockBefore, first.amount);
  ExpectWalletIsTheLedger();
  EXPECT_EQ(host->Count("WatchVideoBridge"), 0);

  // The next one needs a video; a declined one leaves it closed.
  d.OnBoxClick(*d.Box(1));
  EXPECT_EQ(host->Count("WatchVideoBridge"), 1);
  WatchVideoAnswer(false);
  EXPECT_FALSE(d.Box(1)->IsOpened());
  // The declined video did not use the box up: the same box can be pressed again and asks for
  // another video.
  d.OnBoxClick(*d.Box(1));
  WatchVideoAnswer(true);
  // openCount 3 = cash_index: the box pays cash and keeps the prepared entries.
  ASSERT_TRUE(PumpUntil([&] { return d.Box(1)->IsOpened(); }));
  EXPECT_EQ(d.starRewards.size(), 2u);
  EXPECT_GT(UserModel::Instance().CashValue(), 0);
  ExpectWalletIsTheLedger();
  EXPECT_EQ(PlayerPrefsMgr::Instance().CashRewardCount(), 2);
  Run(1.3);
  EXPECT_TRUE(IsOpen<BalanceDialog>());
  Ui().GetView<BalanceDialog>().Close();
  Run(3.0);
  ASSERT_TRUE(d.ContinueShown());

  // Continue reveals the last box without crediting it, then goes back to the map.
  int coins = UserModel::Instance().CoinCount();
  float cash = UserModel::Instance().CashValue();
  int stock = boosterStock();
  d.OnContinue();
  EXPECT_TRUE(d.Box(2)->IsOpened());
  EXPECT_EQ(UserModel::Instance().CoinCount(), coins);
  EXPECT_EQ(UserModel::Instance().CashValue(), cash);
  EXPECT_EQ(boosterStock(), stock);
  Run(2.5);
  EXPECT_FALSE(IsOpen<StarRewardDialog>());
  EXPECT_EQ(backToMap, 1);
}

TEST_F(DialogsTest, TheCashKindPaysAtOnceAndShowsTheBalance) {
  Start();
  Register();
  // A reward_buy of 2 selects the cash kind, which has no boxes to press. 5 saved stars and 1 new
  // one meet the target of 6 exactly.
  StarRecord(6, 2, 0);
  PlayerPrefsMgr::Instance().SetCurrentStars(5);
  StarRewardDialog::Open(1);
  auto& d = Ui().GetView<StarRewardDialog>();
  EXPECT_TRUE(d.isCashReward);
  // No frame has run since Open, so the draw must have been sent inside that call.
  EXPECT_EQ(client->draws.size(), 1u);  // asked for at once, before the bar fills
  Run(1.5 + 1.1);
  ASSERT_TRUE(PumpUntil([&] { return IsOpen<BalanceDialog>(); }));
  Run(0.5);
  EXPECT_TRUE(d.ContinueShown());
  EXPECT_EQ(PlayerPrefsMgr::Instance().StarsRewardCount(), 2);
  EXPECT_EQ(PlayerPrefsMgr::Instance().CurrentStars(), 0);
  auto& balance = Ui().GetView<BalanceDialog>();
  EXPECT_FLOAT_EQ(balance.rewardCash, d.cashRewardValue);
  EXPECT_FALSE(balance.showRedeem);
  balance.Close();  // its close action closes the star dialog too
  Run(0.5);
  EXPECT_FALSE(IsOpen<StarRewardDialog>());
  EXPECT_EQ(backToMap, 1);
}

TEST_F(DialogsTest, ACashAnswerOfNothingStillLetsThePlayerLeave) {
  Start();
  StarRecord(3, 2, 0);
  // Replaces the cash table with records that hold only a key, so the amount to pay is zero.
  RewardRecordSources::Instance().cashReward = [](int step) -> std::optional<CashRewardData> {
    CashRewardData d;
    d.key = step;
    return d;  // $0.00, no range
  };
  PlayerPrefsMgr::Instance().SetCurrentStars(2);
  StarRewardDialog::Open(3);
  auto& d = Ui().GetView<StarRewardDialog>();
  Run(1.5 + 1.5);
  EXPECT_TRUE(d.cashAnswered);
  EXPECT_TRUE(d.ContinueShown());
  EXPECT_FALSE(IsOpen<BalanceDialog>());
  // The waiting view must be gone too, or it would still cover the Continue button.
  EXPECT_FALSE(Ui().GetView<WaitingView>().IsShowing);
  d.OnContinue();
  Run(0.5);
  EXPECT_EQ(backToMap, 1);
}

// The record asks for cash, but with the gift-card switch off the dialog falls back to boxes and
// sends no draw.
TEST_F(DialogsTest, CashKindWithTheSwitchOffGivesBoxes) {
  Start();
  giftCard = false;
  StarRecord(3, 2, 2);
  PlayerPrefsMgr::Instance().SetCurrentStars(0);
  StarRewardDialog::Open(3);
  auto& d = Ui().GetView<StarRewardDialog>();
  EXPECT_FALSE(d.isCashReward);
  Run(1.5 + 1.1);
  EXPECT_TRUE(d.Box(0)->IsVisible());
  EXPECT_TRUE(client->draws.empty());
}

TEST_F(DialogsTest, LevelBoxesPayCashOnTheirCountsAndAlwaysABooster) {
  Start();
  Register();
  struct Case {
    int count;
    bool cash;
  } cases[] = {{2, false}, {6, true}};
  for (auto c : cases) {
    SCOPED_TRACE(c.count);
    PlayerPrefsMgr::Instance().SetLevelBoxRewardCount(c.count);
    // Draws and balances add up over both cases, so each pass compares with its own starting
    // figures.
    size_t draws = client->draws.size();
    float cashBefore = UserModel::Instance().CashValue();
    int coinsBefore = UserModel::Instance().CoinCount();
    int stock = boosterStock();
    Ui().GetView<LevelRewardBoxDialog>().Open();
    auto& d = Ui().GetView<LevelRewardBoxDialog>();
    // mainBox stays negative until the dialog has chosen which box shows the payment; the boxes
    // can be read only after that.
    ASSERT_TRUE(PumpUntil([&] { return d.mainBox >= 0; }));
    ASSERT_EQ(client->draws.size(), draws + 1);
    // The kind of payment is read from the ids in the request itself, so a cash box that asked for
    // coins would fail even if the amounts agreed.
    bool cashIds = client->draws.back().starts_with("77") || client->draws.back().starts_with("79");
    EXPECT_EQ(cashIds, c.cash);
    // The main box shows what the service paid, and the booster box its booster: exactly.
    auto* main = d.Box(d.mainBox);
    // There are two boxes, so 1 - mainBox is the index of the other: 0 gives 1 and 1 gives 0.
    auto* other = d.Box(1 - d.mainBox);
    // Cash is compared within half a cent because it is a float difference; coins must match
    // exactly.
    if (c.cash)
      EXPECT_NEAR(UserModel::Instance().CashValue() - cashBefore, main->ShownValue(), 0.005);
    else
      EXPECT_EQ(UserModel::Instance().CoinCount() - coinsBefore, static_cast<int>(main->ShownValue()));
    EXPECT_EQ(boosterStock() - stock, static_cast<int>(other->ShownValue()));
    ExpectWalletIsTheLedger();
    EXPECT_TRUE(d.Box(0)->IsOpened() && d.Box(1)->IsOpened());
    EXPECT_EQ(PlayerPrefsMgr::Instance().LevelBoxRewardCount(), c.count + 1);
    Run(1.3);
    EXPECT_EQ(IsOpen<BalanceDialog>(), c.cash);
    EXPECT_TRUE(d.ClaimShown());
    EXPECT_EQ(TextOf(d, "Panel/btn_claim/Label"), "<a href=0>No, thanks</a>");
    if (c.cash) Ui().GetView<BalanceDialog>().Close();
    // Closed and given time to finish, so that the next case opens the dialog afresh.
    d.Close();
    Run(0.5);
  }
}

TEST_F(DialogsTest, BalanceAndRedeemShowTheWalletAndHandOverToTheHost) {
  Start();
  UserModel::Instance().SetCashValue(12.34f);
  int listener = 0;
  // The last argument asks for the redeem path: the button reads Redeem, and closing opens the
  // redeem dialog without calling the listener.
  BalanceDialog::Open(
      1.5f, [&] { ++listener; }, true);
  auto& b = Ui().GetView<BalanceDialog>();
  EXPECT_EQ(TextOf(b, "Panel/Amount"), "$ 1.50");
  EXPECT_EQ(TextOf(b, "Panel/Total"), "Balance: $12.34");
  EXPECT_EQ(TextOf(b, "Panel/Tip"), "Reach <color=#12811A>$100</color> to redeem your cash");
  EXPECT_EQ(TextOf(b, "Panel/btn_ok/Label"), "Redeem");
  b.Close();
  Run(0.6);
  EXPECT_EQ(listener, 0);  // leads on to the redeem dialog instead
  ASSERT_TRUE(IsOpen<RedeemDialog>());
  auto& r = Ui().GetView<RedeemDialog>();
  EXPECT_EQ(TextOf(r, "Panel/Cash/Count"), "<color=#4b8a72>12.34</color>/100");
  EXPECT_EQ(TextOf(r, "Panel/Cash/Line"), "Get $100");
  EXPECT_EQ(TextOf(r, "Panel/Coin/Line"), "Spend 599,999<quad name=\"coin_small\" width=44 offset=-2></quad>");
  // The redeem dialog is open while the coins change, and no frame runs before the check, so the
  // label must follow the wallet at once.
  UserModel::Instance().SetCoinCount(4321);
  EXPECT_EQ(TextOf(r, "Panel/Coin/Count"), "<color=#4b8a72>4,321</color>/599,999");
  r.Find<UIButton>("Panel/Cash/btn_redeem")->Click();
  r.Find<UIButton>("Panel/Coin/btn_redeem")->Click();
  EXPECT_EQ(host->Count("OpenCheckView"), 1);
  EXPECT_EQ(host->Count("OpenPointView"), 1);
  giftCard = false;  // the host pages are a gift-card feature
  r.Find<UIButton>("Panel/Cash/btn_redeem")->Click();
  // The count is still 1 from the earlier click, so this click did not reach the host.
  EXPECT_EQ(host->Count("OpenCheckView"), 1);
  r.Close();
  Run(0.6);

  // Without the redeem path the same view shows OK, and closing it calls the listener once.
  BalanceDialog::Open(
      2, [&] { ++listener; }, false);
  EXPECT_EQ(TextOf(b, "Panel/btn_ok/Label"), "OK");
  b.Close();
  Run(0.6);
  EXPECT_EQ(listener, 1);
  EXPECT_FALSE(IsOpen<RedeemDialog>());
}

TEST_F(DialogsTest, TheAutopilotPassesThroughAStarRewardWithAVideoBox) {
  Start();
  Register();
  // A cash_index of 0 matches no box, since openCount starts at 1, so the boxes here hold only
  // prepared entries.
  StarRecord(3, 1, 0);
  StarRewardDialog::Open(3);
  auto& d = Ui().GetView<StarRewardDialog>();
  int videos = 0;
  // The limit of 600 turns, about 60 seconds of game time, ends the test with a failure if the
  // autopilot gets stuck.
  for (int i = 0; i < 600 && backToMap == 0; ++i) {
    PressNextRewardButton();
    // Each new video request is answered once, by comparing the host's count with the number
    // already answered.
    if (host->Count("WatchVideoBridge") > videos) {
      videos = host->Count("WatchVideoBridge");
      WatchVideoAnswer(true);
    }
    Run(0.1);
  }
  EXPECT_EQ(backToMap, 1);
  EXPECT_EQ(videos, 1);
  EXPECT_EQ(d.openCount, 3);  // the free box and one video box
}

TEST_F(DialogsTest, ARefusedCashStarRewardLetsThePlayerLeaveAndKeepsTheTargetInReach) {
  Start({"--fault", "/api/v1/lottery:code=10002"});
  Register();
  StarRecord(3, 2, 0);
  PlayerPrefsMgr::Instance().SetCurrentStars(2);
  StarRewardDialog::Open(3);
  auto& d = Ui().GetView<StarRewardDialog>();
  // Waits for the refusal first, so the timed part below does not depend on how fast the service
  // answers.
  ASSERT_TRUE(PumpUntil([&] { return d.cashAnswered; }));
  Run(1.5 + 1.5);
  EXPECT_TRUE(d.ContinueShown());
  EXPECT_FALSE(IsOpen<BalanceDialog>());
  EXPECT_EQ(UserModel::Instance().CashValue(), 0);
  // A paid cash reward would raise the count to 2 and clear the stars. After a refusal both keep
  // their old values, so the same target can be reached again.
  EXPECT_EQ(PlayerPrefsMgr::Instance().StarsRewardCount(), 1);
  EXPECT_EQ(PlayerPrefsMgr::Instance().CurrentStars(), 2);
  d.OnContinue();
  Run(0.5);
  EXPECT_EQ(backToMap, 1);
}
