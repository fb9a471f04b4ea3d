// The pure side of the play scene's HUD: what each goal shows and how the star bar fills.
#include <gtest/gtest.h>

#include <memory>

#include "board/GameState.h"
#include "board/Goal.h"
#include "flow/HudKit.h"

namespace {

using namespace Tilecraft::Game;
using Scenes::Hud::ComputeStarBar;

// The rows give each star a third of the bar, with the score interpolated inside the third it has
// reached. For 250 against 100/200/300 two thirds are full and (250 - 200) / (300 - 200) = 0.5 of
// the last is added, so 2/3 + 1/6 = 5/6.
TEST(HudStarBar, FillsEachThirdBetweenStarScoresAndGuardsBadThresholds) {
  struct Case {
    int score;
    std::array<int, 3> stars;
    float fill;
    std::array<bool, 3> lit;
  };
  // The row with stars 100/50/200 keeps two rules apart: a star lights by its own threshold, so 50
  // points light the second, while the fill waits for the first star and stands at half of the
  // first third, 1/6.
  const Case cases[] = {
      {0, {100, 200, 300}, 0.f, {false, false, false}},
      {50, {100, 200, 300}, 1 / 6.f, {false, false, false}},
      {100, {100, 200, 300}, 1 / 3.f, {true, false, false}},
      {250, {100, 200, 300}, 5 / 6.f, {true, true, false}},
      {9999, {100, 200, 300}, 1.f, {true, true, true}},
      // Close star scores still spread over the bar.
      {9600, {9200, 10000, 10800}, 1 / 3.f + 0.5f / 3.f, {true, false, false}},
      // Thresholds <= 0 count as reached; nothing divides by zero.
      {0, {0, 0, 0}, 1.f, {true, true, true}},
      {0, {-5, 0, 100}, 2 / 3.f, {true, true, false}},
      // A star score not above the one before fills its third once the one before is reached.
      {150, {100, 100, 200}, 2 / 3.f + 0.5f / 3.f, {true, true, false}},
      {50, {100, 50, 200}, 1 / 6.f, {false, true, false}},
  };
  for (const Case& c : cases) {
    auto bar = ComputeStarBar(c.score, c.stars);
    // EXPECT failures let the loop go on, so the trace is what tells which row a failure belongs
    // to.
    SCOPED_TRACE(::testing::Message() << "score " << c.score << " stars " << c.stars[0] << "/" << c.stars[1] << "/"
                                      << c.stars[2]);
    EXPECT_NEAR(bar.fill, c.fill, 1e-5);
    EXPECT_EQ(bar.lit, c.lit);
    // Checked for every row, so the markers stay at fixed parts of the bar whatever the star
    // scores are, zero and negative ones included.
    EXPECT_NEAR(bar.marker[0], 1 / 3.f, 1e-6);
    EXPECT_NEAR(bar.marker[2], 1.f, 1e-6);
  }
}

TEST(HudGoals, ShowTheirPictureAndWhatIsLeft) {
  Common::GameState state;
  Common::CollectCandyGoal green;
  green.candyType = Common::CandyColor::Green;
  green.amount = 24;
  Common::CollectCollectableGoal melon;
  melon.collectableType = Common::CollectableType::Watermelon;
  melon.amount = 2;
  Common::CollectElementGoal ice;
  ice.elementType = Common::ElementType::Ice;
  ice.amount = 5;
  Common::ReachScoreGoal reach;
  reach.score = 1900;
  Common::DestroyAllChocolateGoal chocolate;

  EXPECT_EQ(Scenes::Hud::GoalIconSprite(green), "Sprites/Game/GreenCandy");
  EXPECT_EQ(Scenes::Hud::GoalIconSprite(melon), "Sprites/Game/Watermelon");
  EXPECT_EQ(Scenes::Hud::GoalIconSprite(ice), "Sprites/Game/Ice");
  EXPECT_EQ(Scenes::Hud::GoalIconSprite(chocolate), "Sprites/Game/Chocolate");

  // Ten of 24 green candies leave 14. Three melons against a goal of 2 would give -1, which is the
  // case the clamp to 0 is for. No ice is added, so its count stays at the full 5.
  for (int i = 0; i < 10; ++i) state.AddCandy(Common::CandyColor::Green);
  for (int i = 0; i < 3; ++i) state.AddCollectable(Common::CollectableType::Watermelon);
  EXPECT_EQ(Scenes::Hud::GoalCountText(green, state), "14");
  EXPECT_EQ(Scenes::Hud::GoalCountText(melon, state), "0") << "never below zero";
  EXPECT_EQ(Scenes::Hud::GoalCountText(ice, state), "5");
  EXPECT_EQ(Scenes::Hud::GoalCountText(reach, state), "1900") << "a score goal shows its target";
  EXPECT_FALSE(Scenes::Hud::GoalShownComplete(green, state, false));
  EXPECT_TRUE(Scenes::Hud::GoalShownComplete(melon, state, false));

  // The last argument alone turns the chocolate goal's answer from false to true here; the state
  // is the same in both calls.
  EXPECT_FALSE(Scenes::Hud::GoalShownComplete(chocolate, state, false));
  EXPECT_TRUE(Scenes::Hud::GoalShownComplete(chocolate, state, true)) << "done before the judge marks it";
  EXPECT_FALSE(chocolate.completed) << "the display leaves marking to the judge";
}

}  // namespace
