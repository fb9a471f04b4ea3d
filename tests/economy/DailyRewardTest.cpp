// The check-in calendar and its sign-in boxes on the virtual clock, headless: what each day pays
// by cycle and cash switch, the claim and the midnight advance, the countdown, the box draws and
// the video replay, and when the calendar offers itself.
#include <gtest/gtest.h>

#include "EconomyTestSupport.h"
#include "economy/CashRewardControl.h"
#include "economy/DailyRewardControl.h"
#include "economy/DailyRewardDialog.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/SigninRewardBoxDialog.h"
#include "engine/Image.h"
#include "engine/Runtime.h"
#include "engine/Sprite.h"
#include "engine/Template.h"
#include "engine/Text.h"
#include "framework/AppFace.h"
#include "framework/ConfigMgr.h"
#include "framework/FrameworkComponents.h"
#include "framework/TimeMgr.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"
#include "host/AppFaceMgr.h"

using namespace Brightvale;
using Common::GameCore::DateTime;
using Common::GameCore::EViewState;
using Common::GameCore::TimeMgr;
using Common::GameCore::UIMgr;
using Tilecraft::Game::Common::BoosterType;
using Tilecraft::Game::Common::StartDashBoosterType;

namespace {

// Stands for the map's top bar, which the calendar's self-opening asks about.
class GameView : public Common::GameCore::FullView {
 public:
  // Borrows the waiting view's path. The hooks below are empty, so nothing here depends on
  // particular nodes in it.
  std::string Path() const override { return "UI/WaitingView"; }
  void Init() override {}
  void OnShow() override {}
  void UpdateData(int) override {}
  void OnClose() override {}
  void OnDestroy() override {}
};

class DailyRewardTest : public BvTest::ProfileTest {
 protected:
  // Fixes the game clock at 20:00:00, four hours before midnight, which the countdown test counts
  // on, and seeds the shared random generator so that draws repeat from run to run.
  void SetUp() override {
    BvTest::ProfileTest::SetUp();
    Common::GameCore::RegisterFrameworkComponents(Engine::TemplateRegistry::Instance());
    Common::GameCore::ConfigMgr::ResetInstance();
    Common::AppFace::AssembleAppFace(AppFaceMgr::Instance());
    PlatformToGame::Instance().Install();
    GameToPlatform::SetHooks({[](bool) {}, [this](const std::string& t) { toasts.push_back(t); }, nullptr});
    TimeMgr::Instance().Reset();
    TimeMgr::Instance().SyncTime(DateTime::FromFields(2026, 3, 10, 20, 0, 0));
    Engine::Random::SeedShared(11);
  }
  // The switch override, the time and the app face live in shared objects that outlast the
  // fixture, so they are put back here. The runtime goes before the clock and app face are reset,
  // and the base fixture is torn down last.
  void TearDown() override {
    CashRewardControl::Instance().giftCardSwitch = nullptr;
    rt.reset();
    TimeMgr::Instance().Reset();
    Common::AppFace::AssembleAppFace(nullptr);
    BvTest::ProfileTest::TearDown();
  }

  UIMgr& Ui() { return *UIMgr::Instance(); }
  DailyRewardDialog& Calendar() { return Ui().GetView<DailyRewardDialog>(); }
  SigninRewardBoxDialog& Boxes() { return Ui().GetView<SigninRewardBoxDialog>(); }
  bool BoxesOpen() { return Ui().GetState<SigninRewardBoxDialog>() == EViewState::Open; }
  UIButton* Button(Common::GameCore::BaseView& view, const std::string& path) { return view.Find<UIButton>(path); }
  // Clicks through the button's own pointer handler, then runs one frame so the effects can be
  // checked. It requires an active node but does not check whether the button is enabled. A failed
  // ASSERT leaves only this helper; the calling test goes on.
  void Press(Common::GameCore::BaseView& view, const std::string& path) {
    UIButton* b = Button(view, path);
    ASSERT_NE(b, nullptr) << path;
    ASSERT_TRUE(b->GetNode()->ActiveInHierarchy()) << path;
    b->OnPointerClick({});
    rt->Frame();
  }
  // False means hidden, missing or without a root, so a mistyped path also reads as inactive.
  bool Active(Common::GameCore::BaseView& view, const std::string& path) {
    Engine::Node* n = view.root() ? view.root()->Find(path) : nullptr;
    return n && n->ActiveInHierarchy();
  }
  // Looks in the calendar only, and gives an empty name when the image or its sprite is missing.
  std::string Sprite(const std::string& path) {
    auto* image = Calendar().Find<Engine::Image>(path);
    return image && image->sprite ? std::string(image->sprite->Name()) : "";
  }
  // Adds up three boosters counted in the plain store and three start boosters counted through the
  // preferences. Tests compare the sum before and after a payout, so they need not know which tool
  // was drawn.
  int Tools() {
    auto& store = Engine::Store::Shared();
    auto& prefs = PlayerPrefsMgr::Instance();
    int n = 0;
    for (auto t : {BoosterType::Lollipop, BoosterType::Switch, BoosterType::ColorBomb})
      n += static_cast<int>(store.GetInt(PlainKeys::NumBoosters(t), 0));
    for (auto t : {StartDashBoosterType::ReplaceWithSpecial, StartDashBoosterType::ReplaceWithColorBomb,
                   StartDashBoosterType::AddMoves})
      n += prefs.GetOpenBoosterCount(t);
    return n;
  }
  // The flag is captured by value, so the override stays valid after this call returns; TearDown
  // removes it.
  void CashEconomy(bool on) {
    CashRewardControl::Instance().giftCardSwitch = [on] { return on; };
  }

  // Created with the fixture, so it exists before SetUp runs, and held by pointer so that TearDown
  // can destroy it early.
  std::unique_ptr<Engine::Runtime> rt = std::make_unique<Engine::Runtime>();
  std::vector<std::string> toasts;
};

}  // namespace

// Without the cash economy every day pays boxes locally. The cash days, and the box days while
// the service pays the coins, are tested against the services stand-in (tests/rewards).
TEST_F(DailyRewardTest, EachDayPaysItsBoxesWithoutCash) {
  struct Case {
    int day, boxes;
  } cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 2}, {7, 3}};
  CashEconomy(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    // Collecting the results in a list shows that the callback came exactly once and with true; a
    // single flag would hide a second call.
    std::vector<bool> results;
    DailyRewardControl::Instance().GetDailyReward(c.day, [&](bool ok) { results.push_back(ok); });
    rt->Frame();
    EXPECT_EQ(results, std::vector<bool>{true});
    ASSERT_TRUE(BoxesOpen());
    EXPECT_EQ(Boxes().boxCount, c.boxes);
    // Closed before the next day, so that the open check in the next round can only be met by a
    // new opening.
    Boxes().CloseImmediately();
  }
}

TEST_F(DailyRewardTest, ClaimingMarksTheDayAndMidnightMovesTheCalendar) {
  auto& prefs = PlayerPrefsMgr::Instance();
  DailyRewardControl::Instance().OpenCalendar();
  rt->RunFor(0.5);
  EXPECT_EQ(host->Uploads("bright_subui_show").back()[3], "SignInDialog");
  EXPECT_EQ(Sprite(DailyRewardDialog::ItemPath(1) + "/bg"), "daily_reward_bg_today");
  EXPECT_EQ(Sprite(DailyRewardDialog::ItemPath(1) + "/icon"), "icon_gift_today");
  EXPECT_FALSE(Active(Calendar(), "Panel/Countdown"));

  // Day 1 is today, so pressing day 2 must neither open boxes nor claim anything.
  Press(Calendar(), DailyRewardDialog::ItemPath(2));  // not today
  EXPECT_FALSE(BoxesOpen());
  Press(Calendar(), DailyRewardDialog::ItemPath(1));
  EXPECT_TRUE(BoxesOpen());
  EXPECT_TRUE(prefs.IsTodayCheckIn());
  EXPECT_EQ(prefs.AllCheckInTime(), 1);
  EXPECT_EQ(host->Uploads("bright_daily_reward").back()[3], "1");
  EXPECT_TRUE(Active(Calendar(), DailyRewardDialog::ItemPath(1) + "/done"));
  EXPECT_EQ(Sprite(DailyRewardDialog::ItemPath(1) + "/bg"), "daily_reward_bg_sel");
  EXPECT_FALSE(Button(Calendar(), DailyRewardDialog::ItemPath(1))->GetEnabled());

  // The countdown runs to the next midnight of the game clock (20:00:00.5 now).
  auto* label = Calendar().Find<Engine::Text>("Panel/Countdown/lb_countdown");
  ASSERT_NE(label, nullptr);
  // At 20:00:00.5 there are 3:59:59.5 left, less the frames run by the two presses. The label
  // drops the fraction and shows 03:59:59; 2.01 s later it shows 03:59:57.
  EXPECT_NE(label->text.find("<color=#70f3eb>03:59:59</color>"), std::string::npos) << label->text;
  rt->RunFor(2.01);
  EXPECT_NE(label->text.find("03:59:57"), std::string::npos) << label->text;

  // Midnight is called directly instead of running the clock for four hours. Day 1 was claimed, so
  // the day moves to 2 and the claim flag is cleared. The second call finds no claim and leaves
  // the day at 2.
  DailyRewardControl::Instance().OnMidnight();
  EXPECT_EQ(prefs.CheckInDay(), 2);
  EXPECT_FALSE(prefs.IsTodayCheckIn());
  EXPECT_FALSE(Active(Calendar(), "Panel/Countdown")) << "the open calendar shows the new day";
  EXPECT_EQ(Sprite(DailyRewardDialog::ItemPath(2) + "/bg"), "daily_reward_bg_today");
  DailyRewardControl::Instance().OnMidnight();  // a day without a claim pauses the calendar
  EXPECT_EQ(prefs.CheckInDay(), 2);
}

TEST_F(DailyRewardTest, DaySevenClosesTheCycle) {
  auto& prefs = PlayerPrefsMgr::Instance();
  // Set before the calendar opens, so that days 1 to 6 count as past; day 6 is then shown as done
  // although this test never claimed it.
  prefs.SetCheckInDay(7);
  DailyRewardControl::Instance().OpenCalendar();
  rt->RunFor(0.5);
  EXPECT_EQ(Sprite(DailyRewardDialog::ItemPath(7) + "/bg"), "daily_reward_big_today");
  EXPECT_EQ(Sprite(DailyRewardDialog::ItemPath(7) + "/icon"), "icon_biggift_ing");
  EXPECT_TRUE(Active(Calendar(), DailyRewardDialog::ItemPath(6) + "/done"));
  Press(Calendar(), DailyRewardDialog::ItemPath(7));
  EXPECT_EQ(Boxes().boxCount, 3);
  // The finished cycle is counted at the claim itself, while the day returns to 1 only at
  // midnight.
  EXPECT_EQ(prefs.CheckInTime(), 1);
  DailyRewardControl::Instance().OnMidnight();
  EXPECT_EQ(prefs.CheckInDay(), 1);
  // The second cycle with cash on: day 7 is a cash bag, its amount is not told.
  CashEconomy(true);
  // The cycle count of 1 is what makes this the second cycle; in the first one day 7 shows a cash
  // amount instead.
  EXPECT_EQ(DailyRewardControl::Instance().LastDayRewardType(), DailyRewardType::cashBag);
  EXPECT_EQ(DailyRewardControl::Instance().LastDayRewardIcon(false), "icon_cashbag");
}

TEST_F(DailyRewardTest, TheFirstCycleTellsItsCashInTheLocalCurrency) {
  CashEconomy(true);
  // At a rate of 0.92, day 3 shows 5 × 0.92 = 4.6 and day 7 shows 10 × 0.92 = 9.2, with no
  // trailing zero. Day 1 pays no cash and hides its number.
  UserModel::Instance().Currency = "€";
  UserModel::Instance().CurrencyRate = 0.92f;
  DailyRewardControl::Instance().OpenCalendar();
  rt->RunFor(0.5);
  auto* day3 = Calendar().Find<Engine::Text>(DailyRewardDialog::ItemPath(3) + "/num");
  auto* day7 = Calendar().Find<Engine::Text>(DailyRewardDialog::ItemPath(7) + "/num");
  ASSERT_TRUE(day3 && day7);
  EXPECT_EQ(day3->text, "€4.6");
  EXPECT_EQ(day7->text, "€9.2");
  EXPECT_EQ(Sprite(DailyRewardDialog::ItemPath(3) + "/icon"), "icon_money_5");
  EXPECT_EQ(Sprite(DailyRewardDialog::ItemPath(7) + "/bg"), "daily_reward_big_cash");
  EXPECT_FALSE(Active(Calendar(), DailyRewardDialog::ItemPath(1) + "/num"));
  // The user model outlives this test, so the currency sign is put back for those that follow.
  UserModel::Instance().Currency = "$";
}

// Forty seeds vary the draws, since the rules must hold for each outcome: one box holds a tool,
// and three boxes hold one coin prize and two different tools.
TEST_F(DailyRewardTest, BoxDrawsPayOneToolOrCoinsAndTwoToolsOfOneAmount) {
  for (int seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    Engine::Random::SeedShared(static_cast<uint64_t>(seed));
    int tools = Tools();
    Boxes().Open(1, nullptr);
    int shown = 0;
    for (const StarReward& r : Boxes().Opened()) {
      // An amount of 0 marks an entry that paid nothing, so exactly one entry may remain for a
      // single box.
      if (r.amount == 0) continue;
      ++shown;
      EXPECT_NE(r.type, BoxType::Coin);
      EXPECT_TRUE(r.amount == 1 || r.amount == 2);
      EXPECT_EQ(Tools(), tools + r.amount);
    }
    EXPECT_EQ(shown, 1);
    Boxes().CloseImmediately();

    // Both baselines are taken again because the single box has already added its tool.
    int coins = UserModel::Instance().CoinCount();
    tools = Tools();
    Boxes().Open(3, nullptr);
    std::vector<StarReward> toolBoxes;
    int coinBoxes = 0;
    for (const StarReward& r : Boxes().Opened()) {
      if (r.type == BoxType::Coin) {
        ++coinBoxes;
        EXPECT_TRUE(r.amount == 1000 || r.amount == 1500 || r.amount == 2000) << r.amount;
        // The balance is compared right after Open, without running a frame, so the coins must be
        // credited on opening and not when an animation ends.
        EXPECT_EQ(UserModel::Instance().CoinCount(), coins + r.amount);
      } else {
        toolBoxes.push_back(r);
      }
    }
    EXPECT_EQ(coinBoxes, 1);
    ASSERT_EQ(toolBoxes.size(), 2u);
    EXPECT_NE(toolBoxes[0].type, toolBoxes[1].type);
    EXPECT_EQ(toolBoxes[0].amount, toolBoxes[1].amount) << "both tools take the amount drawn last";
    // Two tools share one amount, so a drawn amount of 2 must raise the sum by 4.
    EXPECT_EQ(Tools(), tools + 2 * toolBoxes[0].amount);
    Boxes().CloseImmediately();
  }
}

TEST_F(DailyRewardTest, TheVideoReplayPaysAgainWithoutASecondClaim) {
  int finished = 0;
  // Adds one for each successful callback, so a second claim would show as 2.
  Boxes().Open(2, [&](bool ok) { finished += ok; });
  // Checks at 0.9 s and 1.2 s bracket the moment the video button appears; the continue button is
  // still hidden at both.
  rt->RunFor(0.9);
  EXPECT_FALSE(Active(Boxes(), "Panel/btn_more"));
  rt->RunFor(0.3);
  EXPECT_TRUE(Active(Boxes(), "Panel/btn_more"));
  EXPECT_FALSE(Active(Boxes(), "Panel/btn_continue"));
  EXPECT_EQ(finished, 1);
  // Taken after the first payout, so what is compared below is the effect of the video alone.
  int coins = UserModel::Instance().CoinCount();
  int tools = Tools();
  auto before = Boxes().Opened();

  Press(Boxes(), "Panel/btn_more");
  EXPECT_EQ(host->Count("WatchVideoBridge"), 1);
  EXPECT_EQ(host->Uploads("bright_video_status").back()[2], "signin_double");
  Engine::HostBridge::SendMessage(kReceiverName, "Response", "103:0");  // declined
  rt->Frame();
  // A declined video changes neither the prizes nor the balance, and the video button can be
  // pressed again.
  EXPECT_EQ(Boxes().Opened()[0].amount, before[0].amount);
  EXPECT_EQ(UserModel::Instance().CoinCount(), coins);
  rt->RunFor(2);
  EXPECT_TRUE(Active(Boxes(), "Panel/btn_continue")) << "continue after 3 s";

  Press(Boxes(), "Panel/btn_more");
  Engine::HostBridge::SendMessage(kReceiverName, "Response", "103:1");
  rt->Frame();
  EXPECT_TRUE(Boxes().isMoreClick);
  EXPECT_EQ(finished, 1) << "the replay is no second claim";
  // The replay of two boxes pays both coins and a tool, so both totals must grow.
  EXPECT_GT(UserModel::Instance().CoinCount(), coins);
  EXPECT_GT(Tools(), tools);
  EXPECT_FALSE(Active(Boxes(), "Panel/btn_continue"));
  EXPECT_FALSE(Active(Boxes(), "Panel/btn_more"));
  rt->RunFor(1.1);
  EXPECT_TRUE(Active(Boxes(), "Panel/btn_claim"));
  // Together with the 1.1 s above this passes 3 s after the replay, so a continue timer still
  // running would have shown its button by now.
  rt->RunFor(3);
  EXPECT_FALSE(Active(Boxes(), "Panel/btn_continue")) << "the replay's pending continue was cancelled";
  Press(Boxes(), "Panel/btn_claim");
  rt->RunFor(0.5);
  EXPECT_FALSE(BoxesOpen());
  // Closing clears the replay mark, so the next opening starts without it.
  EXPECT_FALSE(Boxes().isMoreClick);
}

// Each step changes one condition and leaves the others, so each refusal has a single cause. The
// early refusals must not use up the one offer of the run, or the later offer would fail.
TEST_F(DailyRewardTest, TheCalendarOffersItselfOncePerRunToAReturningPlayer) {
  auto& prefs = PlayerPrefsMgr::Instance();
  auto& control = DailyRewardControl::Instance();
  auto calendarOpen = [&] { return Ui().GetState<DailyRewardDialog>() == EViewState::Open; };
  control.GreetReturningPlayer();
  EXPECT_FALSE(calendarOpen()) << "only over the map's top bar";
  Ui().GetView<GameView>().Open();
  prefs.SetLoginInTimes(1);
  control.GreetReturningPlayer();
  EXPECT_FALSE(calendarOpen()) << "not on the first entry";
  prefs.SetLoginInTimes(2);
  prefs.SetIsTodayCheckIn(true);
  control.GreetReturningPlayer();
  EXPECT_FALSE(calendarOpen()) << "not once today is claimed";
  prefs.SetIsTodayCheckIn(false);
  control.GreetReturningPlayer();
  EXPECT_TRUE(calendarOpen());
  Calendar().Close();
  // Gives the closing time to finish; until then the view might still count as open.
  rt->RunFor(0.5);
  // The top bar, the second login and the missing claim all still hold here, so only the memory of
  // the earlier offer can keep the calendar shut.
  control.GreetReturningPlayer();
  EXPECT_FALSE(calendarOpen()) << "once per run";
  control.OpenCalendar();
  EXPECT_TRUE(calendarOpen()) << "the daily button opens it any time";
}
