// The HUD's effects on the virtual clock: a score number rises and fades in 0.8 s and goes back to
// its pool, a goal piece flies to its icon and pops it while the count has already changed, the
// moves or seconds counter pulses from its threshold and stops at the level's end, and reduce
// motion keeps the numbers, pieces and counter from moving.
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "board/GameState.h"
#include "engine/Image.h"
#include "engine/ProceduralAnimation.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "flow/GameUi.h"
#include "flow/HudEffects.h"
#include "framework/Settings.h"

namespace FlowTest {
namespace {

using Tilecraft::Game::UI::GameUi;
using Tilecraft::Game::UI::GoalUiElement;
using Tilecraft::Game::UI::HudEffects;

// Reduce motion for one test; the switch is cached process-wide, so it is put back.
struct ReducedMotion {
  explicit ReducedMotion(bool on) { ::Common::GameCore::Motion::SetReduced(on); }
  ~ReducedMotion() { ::Common::GameCore::Motion::SetReduced(false); }
};

class HudEffectsTest : public FlowFixture {
 protected:
  GameUi* MakeHud() {
    Engine::Node* hud = Engine::Resources::LoadTemplate("UI/GameScene", &rt->SceneRoot());
    return hud ? hud->AddComponent<GameUi>() : nullptr;
  }
  // The HUD with one goal: collect 5 blue candies.
  GameUi* HudWithBlueGoal() {
    GameUi* ui = MakeHud();
    auto goal = std::make_unique<Common::CollectCandyGoal>();
    goal->candyType = Common::CandyColor::Blue;
    goal->amount = 5;
    goals.push_back(std::move(goal));
    ui->SetGoals(goals, true);
    return ui;
  }
  std::vector<std::unique_ptr<Common::Goal>> goals;
};

TEST_F(HudEffectsTest, AScoreNumberRisesFadesAndGoesBackToItsPool) {
  GameUi* ui = MakeHud();
  ASSERT_NE(ui, nullptr);
  ASSERT_NE(ui->effects, nullptr);
  HudEffects& fx = *ui->effects;
  fx.ShowScore(60, {300, 500}, static_cast<int>(Common::CandyColor::Green));
  ASSERT_EQ(fx.ActivePopups(), 1);
  const auto* popup = &fx.Popups()[0];
  for (const auto& p : fx.Popups())
    if (p.busy) popup = &p;
  EXPECT_EQ(popup->text->text, "+60") << "digits only, no message text";
  EXPECT_TRUE(popup->node->ActiveSelf());
  EXPECT_FLOAT_EQ(popup->rect->anchoredPosition.x, 300);
  EXPECT_FLOAT_EQ(popup->rect->anchoredPosition.y, 500);
  // The template's green, not white.
  EXPECT_GT(popup->text->color.g, popup->text->color.r);

  rt->RunFor(0.4, 1.0 / 60);
  EXPECT_GT(popup->rect->anchoredPosition.y, 530) << "it rises";
  EXPECT_FLOAT_EQ(popup->rect->anchoredPosition.x, 300);
  rt->RunFor(0.3, 1.0 / 60);
  EXPECT_LT(popup->text->color.a, 0.6f) << "and fades in its second half";
  rt->RunFor(0.15, 1.0 / 60);
  EXPECT_EQ(fx.ActivePopups(), 0);
  EXPECT_FALSE(popup->node->ActiveSelf()) << "back in the pool";

  // The pool's nodes are reused: eleven numbers at once take the ten nodes, the oldest first.
  Engine::Node* layer = fx.GetNode();
  const size_t children = layer->ChildCount();
  for (int i = 0; i < HudEffects::kPopupCount + 1; ++i) fx.ShowScore(10 * i, {100, 100}, -1);
  EXPECT_EQ(fx.ActivePopups(), HudEffects::kPopupCount);
  EXPECT_EQ(layer->ChildCount(), children);
}

TEST_F(HudEffectsTest, AGoalPieceFliesToItsIconAndPopsItTheCountAlreadyShown) {
  GameUi* ui = HudWithBlueGoal();
  ASSERT_EQ(ui->GoalIcons().size(), 1u);
  GoalUiElement* icon = ui->GoalIcons()[0];
  using Common::CollectedPiece;
  const CollectedPiece blue{CollectedPiece::Kind::Candy, static_cast<int>(Common::CandyColor::Blue)};
  const CollectedPiece red{CollectedPiece::Kind::Candy, static_cast<int>(Common::CandyColor::Red)};
  EXPECT_EQ(ui->IconFor(blue), icon);
  EXPECT_EQ(ui->IconFor(red), nullptr) << "no goal, no flight";

  HudEffects& fx = *ui->effects;
  ASSERT_TRUE(fx.Fly({200, 300}, *icon));
  ASSERT_TRUE(fx.Fly({260, 300}, *icon));
  // The board counts at once; the HUD's count follows at once too.
  Common::GameState state;
  state.collectedCandies[Common::CandyColor::Blue] = 2;
  ui->UpdateGoals(state);
  EXPECT_EQ(icon->amountText->text, "3");

  const Engine::Vec2 target = HudEffects::CanvasCentre(*icon->image->GetNode());
  for (const auto& f : fx.Flights())
    if (f.busy) {
      EXPECT_FLOAT_EQ(f.to.x, target.x);
      EXPECT_FLOAT_EQ(f.to.y, target.y);
    }
  rt->RunFor(0.3, 1.0 / 60);
  EXPECT_EQ(fx.ActiveFlights(), 2);
  EXPECT_EQ(fx.landings, 0);
  rt->RunFor(0.45, 1.0 / 60);  // the second leaves a moment after the first
  EXPECT_EQ(fx.ActiveFlights(), 0);
  EXPECT_EQ(fx.landings, 2);
  auto* pop = icon->image->GetNode()->GetComponent<Engine::ProceduralAnimation>();
  ASSERT_NE(pop, nullptr);
  EXPECT_EQ(pop->Current(), "GoalAchieved");
  EXPECT_EQ(icon->amountText->text, "3");

  // More flights than the pool: the rest are not shown, nothing is made.
  const size_t children = fx.GetNode()->ChildCount();
  int shown = 0;
  for (int i = 0; i < HudEffects::kFlightCount + 3; ++i) shown += fx.Fly({200, 300}, *icon) ? 1 : 0;
  EXPECT_EQ(shown, HudEffects::kFlightCount);
  EXPECT_EQ(fx.GetNode()->ChildCount(), children);
}

TEST_F(HudEffectsTest, TheCounterPulsesFromItsThresholdAndStopsAtTheEnd) {
  GameUi* ui = MakeHud();
  ASSERT_NE(ui->limitPulse, nullptr);
  auto& pulse = *ui->limitPulse;
  Engine::Node* label = ui->limitText->GetNode();
  const Engine::Color calm = ui->limitText->color;

  ui->SetLimitType(Common::LimitType::Moves);
  ui->SetLimit(6);
  rt->RunFor(0.3, 1.0 / 60);
  EXPECT_FALSE(pulse.Pulsing());
  EXPECT_FLOAT_EQ(label->localScale.x, 1);

  ui->SetLimit(5);
  EXPECT_TRUE(pulse.Pulsing());
  rt->RunFor(0.3, 1.0 / 60);  // half a pulse: at its biggest and warmest
  EXPECT_GT(label->localScale.x, 1.1f);
  EXPECT_LT(ui->limitText->color.b, calm.b);

  ui->EndWarnings();
  EXPECT_FALSE(pulse.Pulsing());
  EXPECT_FLOAT_EQ(label->localScale.x, 1);
  EXPECT_EQ(ui->limitText->color, calm);
  ui->SetLimit(3);  // the end-of-level bonus spends the rest
  EXPECT_FALSE(pulse.Pulsing());

  ui->ResumeWarnings();  // five more moves bought
  ui->SetLimit(5);
  EXPECT_TRUE(pulse.Pulsing());
  ui->SetLimit(0);
  EXPECT_FALSE(pulse.Pulsing()) << "nothing left is the end, not a warning";

  // A time level: the clock's text, from ten seconds.
  ui->SetLimitType(Common::LimitType::Time);
  ui->SetLimit(std::string("00:11"));
  EXPECT_FALSE(pulse.Pulsing());
  ui->SetLimit(std::string("00:10"));
  EXPECT_TRUE(pulse.Pulsing());
}

TEST_F(HudEffectsTest, ReduceMotionFadesNumbersInPlaceFliesStraightAndOnlyColoursTheCounter) {
  ReducedMotion reduced(true);
  GameUi* ui = HudWithBlueGoal();
  HudEffects& fx = *ui->effects;
  fx.ShowScore(30, {300, 500}, -1);
  const HudEffects::Popup* popup = nullptr;
  for (const auto& p : fx.Popups())
    if (p.busy) popup = &p;
  ASSERT_NE(popup, nullptr);
  GoalUiElement* icon = ui->GoalIcons()[0];
  ASSERT_TRUE(fx.Fly({200, 300}, *icon));
  const HudEffects::Flight* flight = nullptr;
  for (const auto& f : fx.Flights())
    if (f.busy) flight = &f;
  ASSERT_NE(flight, nullptr);

  ui->SetLimit(4);
  float biggest = 0;
  for (int i = 0; i < 18; ++i) {
    rt->Frame();
    EXPECT_FLOAT_EQ(popup->rect->anchoredPosition.y, 500) << "no drift";
    EXPECT_FLOAT_EQ(popup->node->localScale.x, 1);
    if (flight->busy) {
      // On the straight line from start to icon.
      const Engine::Vec2 d = flight->to - flight->from, p = flight->rect->anchoredPosition - flight->from;
      EXPECT_NEAR(d.x * p.y - d.y * p.x, 0, 1e-2 * (d.x * d.x + d.y * d.y));
    }
    biggest = std::max(biggest, ui->limitText->GetNode()->localScale.x);
  }
  EXPECT_FLOAT_EQ(biggest, 1) << "the counter warns by colour alone";
  EXPECT_TRUE(ui->limitPulse->Pulsing());
  rt->RunFor(0.6, 1.0 / 60);
  EXPECT_EQ(fx.ActivePopups(), 0) << "the fade keeps its length";
  EXPECT_EQ(fx.landings, 1);
}

}  // namespace
}  // namespace FlowTest
