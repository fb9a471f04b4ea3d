// The HUD's pure rules and the map's top bar: goal icons (score only, scaled at three or more,
// passed in one cascade), the star bar's thresholds, the lives "+" and the cash economy's switch.
#include "flow/GameUi.h"

#include "FlowFixture.h"
#include "board/GameState.h"
#include "economy/DailyRewardDialog.h"
#include "economy/UserModel.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "flow/AdjustCanvasToResolution.h"
#include "flow/GameView.h"
#include "flow/ShopDialogs.h"
#include "framework/Toast.h"

namespace FlowTest {
namespace {

using Tilecraft::Game::UI::GameUi;
using Tilecraft::Game::UI::GameView;
using Tilecraft::Game::UI::GoalUiElement;
using Tilecraft::Game::UI::ProgressBar;

// Builds the level HUD and the map's top bar headlessly and reads texts, active flags, scales and
// fills back from their nodes. The HUD cases load the scene template under the fixture's root,
// then push goals, board state or scores into it; the bar's thresholds and the canvas match are
// also checked through static functions that need no scene. The map bar cases open a view through
// the shared UIMgr after setting a static switch, so that switch has to be put back after each
// test. Time passes only when a test runs frames on the runtime.
class GameUiTest : public FlowFixture {
 protected:
  // Gives null when the template does not load, so callers assert on the result before using it.
  GameUi* MakeHud() {
    Engine::Node* hud = Engine::Resources::LoadTemplate("UI/GameScene", &rt->SceneRoot());
    return hud ? hud->AddComponent<GameUi>() : nullptr;
  }
  // Fills the goal while its concrete type is still known, then hands it out as a base pointer. G
  // cannot be deduced from a generic lambda, so callers name it. An empty fill is skipped because
  // calling an empty std::function throws.
  template <class G>
  static std::unique_ptr<Common::Goal> Goal(std::function<void(G&)> fill = {}) {
    auto g = std::make_unique<G>();
    if (fill) fill(*g);
    return g;
  }
};

TEST_F(GameUiTest, GoalIconsScoreOnlyScoreBesideOthersAndScaledFromThree) {
  GameUi* ui = MakeHud();
  ASSERT_NE(ui, nullptr);
  using namespace Common;
  auto score = [] { return Goal<ReachScoreGoal>([](auto& g) { g.score = 1500; }); };
  auto candy = [](CandyColor c) { return Goal<CollectCandyGoal>([c](auto& g) { g.candyType = c, g.amount = 5; }); };

  // The type is spelled with its namespace because plain Goal names the fixture's helper function
  // here.
  std::vector<std::unique_ptr<Tilecraft::Game::Common::Goal>> goals;
  goals.push_back(score());
  // A score goal on its own uses the large score item and makes no icon.
  ui->SetGoals(goals, true);
  EXPECT_TRUE(ui->scoreGoalOnlyItem->ActiveSelf());
  EXPECT_FALSE(ui->scoreGoalItem->ActiveSelf());
  EXPECT_EQ(ui->scoreGoalOnlyItemText->text, "1500");
  EXPECT_TRUE(ui->GoalIcons().empty());

  goals.push_back(candy(CandyColor::Red));
  goals.push_back(candy(CandyColor::Blue));
  ui->SetGoals(goals, true);
  EXPECT_FALSE(ui->scoreGoalOnlyItem->ActiveSelf());
  EXPECT_TRUE(ui->scoreGoalItem->ActiveSelf());
  // Three goals are in the list but the score goal makes no icon, so two icons remain. They stay
  // at full size, which shows that the scaling counts icons and not goals.
  ASSERT_EQ(ui->GoalIcons().size(), 2u);
  EXPECT_FLOAT_EQ(ui->GoalIcons()[0]->GetNode()->localScale.x, 1) << "two goals keep their size";

  goals.push_back(candy(CandyColor::Green));
  goals.push_back(Goal<DestroyAllChocolateGoal>());
  ui->SetGoals(goals, true);
  ASSERT_EQ(ui->GoalIcons().size(), 4u) << "the old icons are gone";
  for (GoalUiElement* icon : ui->GoalIcons()) EXPECT_FLOAT_EQ(icon->GetNode()->localScale.x, 0.8f);
  // Icons keep the order of the goals. The chocolate goal was pushed last and has no amount, so it
  // reads "All".
  EXPECT_EQ(ui->GoalIcons()[3]->amountText->text, "All");
  ui->SetGoals(goals, false);
  EXPECT_FLOAT_EQ(ui->GoalIcons()[0]->GetNode()->localScale.x, 1) << "only when asked to scale";
}

TEST_F(GameUiTest, AGoalPassedInOneCascadeShowsNoneLeftAndTicksOnce) {
  GameUi* ui = MakeHud();
  ASSERT_NE(ui, nullptr);
  std::vector<std::unique_ptr<Common::Goal>> goals;
  goals.push_back(Goal<Common::CollectCandyGoal>([](auto& g) { g.candyType = Common::CandyColor::Red, g.amount = 5; }));
  ui->SetGoals(goals, false);
  GoalUiElement* icon = ui->GoalIcons().at(0);
  EXPECT_EQ(icon->amountText->text, "5");
  EXPECT_FALSE(icon->tickImage->ActiveSelf());
  Common::GameState state;
  // 2 of 5 collected leaves 3 to show.
  state.collectedCandies[Common::CandyColor::Red] = 2;
  ui->UpdateGoals(state);
  EXPECT_EQ(icon->amountText->text, "3");
  // The count jumps from 2 to 7 and is never exactly 5, so reaching the goal has to be tested with
  // at least, not equals. The amount left stops at 0 and the collected count at 5.
  state.collectedCandies[Common::CandyColor::Red] = 7;
  ui->UpdateGoals(state);
  // The same state again must not tick or sound a second time; reachedSounds stays at 1.
  ui->UpdateGoals(state);
  EXPECT_EQ(icon->amountText->text, "0");
  EXPECT_EQ(icon->currentAmount, 5);
  EXPECT_TRUE(icon->tickImage->ActiveSelf());
  // The text still holds "0", but its node is hidden once the tick shows.
  EXPECT_FALSE(icon->amountText->GetNode()->ActiveSelf());
  EXPECT_EQ(icon->reachedSounds, 1);
}

TEST_F(GameUiTest, TheStarBarFillsByThirdsOfItsThresholdsAndNeverDividesByZero) {
  // Below s1 the fill is 0.5 * score / s1, from s1 it is 0.5 + 0.2 * score / s2, and from s2 it is
  // 0.7 + 0.2 * score / s3. The score is divided by the whole threshold, not by the distance from
  // the star before, so with 100, 200, 300 a score of 100 gives 0.6 and the fill jumps up from
  // just under 0.5.
  struct Case {
    int score, s1, s2, s3;
    float fill;
  } cases[] = {
      {0, 100, 200, 300, 0},
      {50, 100, 200, 300, 0.25f},
      {100, 100, 200, 300, 0.5f + 0.2f * 100 / 200},  // exactly at the first star
      {250, 100, 200, 300, 0.2f * 250 / 300 + 0.7f},
      {300, 100, 200, 300, 0.9f},
      {600, 100, 200, 300, 1.1f},  // not capped here; the markers cap at 1
      {10, 0, 0, 0, 0.9f},         // thresholds missing: reached, no division
      {10, 0, 200, 300, 0.5f + 0.2f * 10 / 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    EXPECT_NEAR(ProgressBar::FillFor(c.score, c.s1, c.s2, c.s3), c.fill, 1e-5f);
  }

  GameUi* ui = MakeHud();
  ASSERT_NE(ui, nullptr);
  ui->InitializeProgressBar(100, 200, 300);
  // The progress value is a percentage of the third threshold: 150 of 300 is 50.
  EXPECT_EQ(ui->progressBar->GetProgressValue(150), 50);
  ui->SetProgressBar(100);
  EXPECT_TRUE(ui->progressBar->achieved[0]);
  EXPECT_TRUE(ui->progressBar->stars[0]->lit);
  EXPECT_FALSE(ui->progressBar->stars[1]->lit);
  // The star is already lit before any time passes; the fill image is read after 0.2 s and stands
  // at 0.5 + 0.2 * 100 / 200 = 0.6.
  rt->RunFor(0.2);
  EXPECT_NEAR(ui->progressBar->progressBarImage->fillAmount, 0.6f, 1e-4f);
  ui->InitializeProgressBar(0, 0, 0);
  // With a third threshold of zero the value is 100 instead of a division by zero.
  EXPECT_EQ(ui->progressBar->GetProgressValue(150), 100);
  EXPECT_FALSE(ui->progressBar->stars[0]->lit) << "a new fill puts the stars out";
}

TEST(AdjustCanvasToResolution, TheFirstOverrideOfTheExactScreenSizeWinsOverTheDefault) {
  Tilecraft::Game::Common::GameConfiguration config;
  config.defaultCanvasScalingMatch = 0.5f;
  config.resolutionOverrides = {
      {"tablet", 1536, 2048, 0, 1}, {"same", 1536, 2048, 0, 0.2f}, {"wide", 1080, 1920, 0, 0}};
  using Tilecraft::Game::UI::AdjustCanvasToResolution;
  EXPECT_FLOAT_EQ(AdjustCanvasToResolution::MatchFor(config, 1536, 2048), 1);
  EXPECT_FLOAT_EQ(AdjustCanvasToResolution::MatchFor(config, 1080, 1920), 0);
  // 720 x 1280 has the same shape as the 1080 x 1920 entry yet gets the default: the match is on
  // exact pixels, not on the aspect ratio.
  EXPECT_FLOAT_EQ(AdjustCanvasToResolution::MatchFor(config, 720, 1280), 0.5f);
  EXPECT_FLOAT_EQ(AdjustCanvasToResolution::MatchFor(config, 2048, 1536), 0.5f) << "width and height both match";
}

class GameViewTest : public FlowFixture {
 protected:
  GameView& Open(bool giftCard) {
    // Set before the view opens. The lambda is kept in a static and outlives this call, so it
    // copies the flag instead of referring to the parameter.
    GameView::giftCardSwitch = [giftCard] { return giftCard; };
    auto& view = ::Common::GameCore::UIMgr::Instance()->GetView<GameView>();
    view.Open();
    rt->Frame();
    // The daily reward is offered once a run on the map; it is not what these tests look at.
    auto& daily = ::Common::GameCore::UIMgr::Instance()->GetView<Brightvale::DailyRewardDialog>();
    if (daily.root() && daily.root()->ActiveSelf()) daily.CloseImmediately();
    return view;
  }
  // The switch is static and would carry over into the next test.
  void TearDown() override {
    GameView::giftCardSwitch = nullptr;
    FlowFixture::TearDown();
  }
};

TEST_F(GameViewTest, TheLivesPlusOpensTheShopOnlyBelowFullLives) {
  GameView& view = Open(false);
  EXPECT_TRUE(GameView::isOpen);
  Engine::Node* plus = view.root()->Find("SafeArea/Bar/Lives/btn_add");
  const int maxLives = Common::PuzzleMatchManager::Instance().gameConfig->maxLives;
  // Lives are written straight to the store; the assertion below confirms that LivesSystem reads
  // the same value.
  Engine::Store::Shared().SetInt("num_lives", maxLives);
  ASSERT_EQ(Brightvale::LivesSystem::Instance().Lives(), maxLives);
  Tap(plus);
  EXPECT_FALSE(IsOpen<Brightvale::Game::BuyLivesDialog>());
  EXPECT_EQ(::Common::GameCore::UIMgr::Instance()->GetView<Brightvale::Toast>().Message(),
            ::Common::GameCore::ConfigMgr::Instance().GetMessage("home_lives_full"))
      << "a press on a full counter says why nothing opens";
  Brightvale::LivesSystem::Instance().RemoveLife();
  rt->RunFor(1);
  Tap(plus);
  EXPECT_TRUE(IsOpen<Brightvale::Game::BuyLivesDialog>());
  // One life was removed from a full counter, so the label shows one less than the maximum.
  EXPECT_EQ(view.numLivesText->text, std::to_string(maxLives - 1));
  EXPECT_EQ(view.timeToNextLifeText->text.size(), 5u) << view.timeToNextLifeText->text;  // "mm:ss"
}

TEST_F(GameViewTest, WithTheGiftCardSwitchOffNoCashIsVisible) {
  Brightvale::UserModel::Instance().SetCoinCount(12345);
  GameView& view = Open(false);
  EXPECT_EQ(view.numCoinsText->text, "12,345");
  EXPECT_FALSE(view.root()->Find("SafeArea/Bar/Cash")->ActiveInHierarchy());
  EXPECT_FALSE(view.btn_pp->ActiveSelf());
  EXPECT_FALSE(view.btn_bonus->ActiveSelf());
  // The coin button must not exist in the tree at all, unlike the cash nodes above, which exist
  // but are inactive.
  EXPECT_EQ(view.root()->Find("SafeArea/Bar/Coins/btn_coin"), nullptr);
  view.Close();
  EXPECT_FALSE(GameView::isOpen);
}

TEST_F(GameViewTest, WithTheSwitchOnCashShowsTwoDecimalsAndTheBubbleOnce) {
  Brightvale::UserModel::Instance().SetCashValue(3.5f);
  GameView& view = Open(true);
  EXPECT_TRUE(view.root()->Find("SafeArea/Bar/Cash")->ActiveInHierarchy());
  EXPECT_EQ(view.lb_cash->text, "3.50");
  Engine::Node* bubble = view.root()->Find("SafeArea/Bar/Cash/bubble");
  EXPECT_TRUE(bubble->ActiveSelf());
  EXPECT_NE(view.lb_pop->text.find("#36ff00"), std::string::npos);
  // Clear of the buttons down the right edge.
  Engine::Rect box = bubble->GetComponent<Engine::RectTransform>()->GetScreenRect();
  for (const char* button : {"SafeArea/Buttons/btn_settings", "SafeArea/Buttons/btn_daily"}) {
    Engine::Rect other = view.root()->Find(button)->GetComponent<Engine::RectTransform>()->GetScreenRect();
    // The overlap area has to be zero, so touching edges are allowed.
    EXPECT_EQ(box.Intersect(other).w * box.Intersect(other).h, 0) << button;
  }
  rt->RunFor(6);
  EXPECT_LT(bubble->GetComponent<Engine::CanvasGroup>()->alpha, 0.01f) << "faded after 5 s";
  // 125 s is 2 minutes and 5 seconds, both padded to two digits.
  EXPECT_EQ(GameView::CountdownText(125), "02:05");
}

}  // namespace
}  // namespace FlowTest
