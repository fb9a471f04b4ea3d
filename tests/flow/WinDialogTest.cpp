// The win dialog: stars and the progress figure from their thresholds, the stored best stars,
// score and goal (first win, worse replay, equal score), the 500 coins and their doubling, the
// start-booster unlock on close, and where next leads.
#include "DialogFixture.h"

#include "economy/GameModel.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "flow/ReadyDialog.h"
#include "flow/WinDialog.h"
#include "framework/Settings.h"

using namespace Brightvale::Game;
using Brightvale::GameModel;
using Tilecraft::Game::Common::StartDashBoosterType;

namespace {

// Win opens the dialog for a fixture level and a score, and the tests then read the outcome from
// node texts, the store, the event log and the counters of where next led. The levels' thresholds
// show in the cases: 400 earns no star, while 1600 earns two and reads 40 %, so the first goal is
// 4000, twice a third star score of 2000. Stored values last from one Win call to the next within
// a test, which the replay test builds on.
class WinDialogTest : public FlowTest::DialogTest {
 protected:
  // The replay test keeps the first returned reference and reads later wins through it, so GetView
  // has to give the same dialog each time. Settle plays the opening to its end; a test of the star
  // animation has to open the dialog itself.
  WinDialog& Win(int levelId, int score) {
    auto level = MakeLevel(levelId, false, 1);
    auto& d = Ui().GetView<WinDialog>();
    d.Open(*level, score);
    Settle();
    return d;
  }
  // The default -7 is neither a star count nor a score, so a key that was never written can't pass
  // for a stored 0.
  int64_t Stored(const std::string& key) { return Engine::Store::Shared().GetInt(key, -7); }
  Engine::Vec2 NextPosition(WinDialog& d) {
    return d.btn_next->GetNode()->GetComponent<Engine::RectTransform>()->anchoredPosition;
  }
};

}  // namespace

TEST_F(WinDialogTest, StarsAndTheProgressFigureFollowTheThresholds) {
  struct Case {
    int score;
    int stars;
  };
  // A score equal to a threshold already earns its star: 999 gives none and 1000 gives one, 1499
  // one and 1500 two.
  for (Case c : {Case{999, 0}, Case{1000, 1}, Case{1499, 1}, Case{1500, 2}, Case{2000, 3}, Case{9000, 3}})
    EXPECT_EQ(WinDialog::StarsFor(c.score, 1000, 1500, 2000), c.stars) << c.score;
  // First win: no stored goal, so the goal is twice the third star score.
  EXPECT_EQ(WinDialog::ProgressFor(3000, -1, 2000).text, " 75%");
  // At 3000 of 4000 the goal still stands, and -1 says there is no new one to store.
  EXPECT_EQ(WinDialog::ProgressFor(3000, -1, 2000).nextGoal, -1);
  auto full = WinDialog::ProgressFor(4000, -1, 2000);
  EXPECT_EQ(full.text, "100%");
  // Reaching the goal sets the next one at 1.2 times the score: 4000 * 1.2 = 4800.
  EXPECT_FLOAT_EQ(full.nextGoal, 4800);
  // The stored goal replaces the doubled star score: 3100 / 4800 is 64.58 %, rounded to 65 and
  // padded to the width of "100%".
  EXPECT_EQ(WinDialog::ProgressFor(3100, 4800, 2000).text, " 65%");
  EXPECT_EQ(WinDialog::ProgressFor(10, -1, 0).text, "100%") << "a missing third star score divides by nothing";
}

TEST_F(WinDialogTest, BestStarsScoreAndRecordAreKeptAcrossReplays) {
  WinDialog& d = Win(12, 1600);
  EXPECT_EQ(d.starNum, 2);
  EXPECT_EQ(Stored("level_stars_12"), 2);
  EXPECT_EQ(Stored("level_score_12"), 1600);
  EXPECT_TRUE(Shown(d, "Panel/GoalBox/NewRecord")) << "first win";
  EXPECT_EQ(TextOf(d, "Panel/GoalBox/ScoreAmount"), "1600");
  EXPECT_EQ(TextOf(d, "Panel/progress/fg"), " 40%");
  // Stars counts from zero, so with two stars index 1 is the last yellow one and index 2 is grey.
  EXPECT_EQ(d.Stars[1]->sprite,
            Common::GameCore::ResMgr::Instance().LoadSpriteWithAtlas("UI/Atlas/Dialog", "StarYellow"));
  EXPECT_EQ(d.Stars[2]->sprite,
            Common::GameCore::ResMgr::Instance().LoadSpriteWithAtlas("UI/Atlas/Dialog", "StarGrey"));
  EXPECT_EQ(Events("bright_subui_show").back(), "||VictoryDialog");
  d.CloseImmediately();

  Win(12, 1100);  // a worse replay
  EXPECT_EQ(Stored("level_stars_12"), 2);
  EXPECT_EQ(Stored("level_score_12"), 1600);
  EXPECT_FALSE(Shown(d, "Panel/GoalBox/NewRecord"));
  d.CloseImmediately();

  Win(12, 1600);  // an equal score
  EXPECT_FALSE(Shown(d, "Panel/GoalBox/NewRecord"));
  d.CloseImmediately();

  // 4100 * 1.2 = 4920 also shows that the new goal grows from the score; from the old goal of 4000
  // it would be 4800.
  Win(12, 4100);  // the goal is beaten: 100 % and a higher goal
  EXPECT_EQ(Stored("level_stars_12"), 3);
  EXPECT_EQ(TextOf(d, "Panel/progress/fg"), "100%");
  EXPECT_FLOAT_EQ(Engine::Store::Shared().GetFloat("level_goal_12", -1), 4920);
}

TEST_F(WinDialogTest, CoinsArePaidAndDoubledWhateverTheVideoDoes) {
  FlowTest::FakeScene scene;
  scene.lvl = MakeLevel(5, false, 1);
  scene.score = 1200;
  scene.limitLeft = 4;
  // The scene has to be current before the dialog opens, because the results event carries its
  // limitLeft of 4. It lives on this test's stack, so the pointer is cleared again at the end.
  SetCurrentGameScene(&scene);
  WinDialog& d = Win(5, 1200);
  EXPECT_EQ(Coins(), 500);
  EXPECT_EQ(TextOf(d, "Panel/coin/Text"), "500");
  EXPECT_EQ(Events("bright_score").back(), "5||1200");
  EXPECT_EQ(Events("bright_results").back(), "5|4|1");
  const Engine::Vec2 beside = NextPosition(d);
  EXPECT_LT(beside.x, 0);
  Press(d, "Panel/btn_double");
  // The reply reports a failed video, and the second 500 coins are paid all the same.
  VideoReply(false);
  EXPECT_EQ(Coins(), 1000);
  EXPECT_EQ(TextOf(d, "Panel/coin/Text"), "1000");
  EXPECT_FALSE(Shown(d, "Panel/btn_double"));
  EXPECT_EQ(NextPosition(d).x, 0) << "next moves to the middle";
  EXPECT_EQ(NextPosition(d).y, beside.y);
  EXPECT_EQ(Events("bright_video_status").back(), "0|double_coins|3");
  SetCurrentGameScene(nullptr);
}

TEST_F(WinDialogTest, TheListedLevelUnlocksItsStartBoosterWhenTheDialogCloses) {
  WinDialog& d = Win(7, 1600);
  // Opening the dialog must not unlock anything yet; the booster comes with the close that next
  // starts.
  EXPECT_FALSE(GameModel::Instance().IsOpenBoosterUnLock(StartDashBoosterType::ReplaceWithColorBomb));
  Press(d, "Panel/btn_next");
  Settle();
  EXPECT_TRUE(GameModel::Instance().IsOpenBoosterUnLock(StartDashBoosterType::ReplaceWithColorBomb));
  EXPECT_FALSE(GameModel::Instance().IsOpenBoosterUnLock(StartDashBoosterType::ReplaceWithSpecial));
  EXPECT_FALSE(GameModel::Instance().IsOpenBoosterUnLock(StartDashBoosterType::AddMoves));
  EXPECT_EQ(starRewards, std::vector<int>{2}) << "stars earned: on through the star reward";
  EXPECT_EQ(mapReturns, 0);
}

TEST_F(WinDialogTest, WithoutStarsNextGoesStraightToTheMap) {
  auto& manager = Tilecraft::Game::Common::PuzzleMatchManager::Instance();
  // 400 is below the first star, yet the level still counts as a success for the map.
  WinDialog& d = Win(20, 400);
  EXPECT_EQ(d.starNum, 0);
  Press(d, "Panel/btn_next");
  EXPECT_TRUE(manager.IsLastLevelSuccess);
  EXPECT_EQ(mapReturns, 1);
  EXPECT_TRUE(starRewards.empty());
}

TEST_F(WinDialogTest, EarnedStarsLandOneByOneWithTheirSoundsAndReduceMotionDropsTheBounce) {
  for (bool reduced : {false, true}) {
    ::Common::GameCore::Motion::SetReduced(reduced);
    // Win would settle the animation away, so the level is opened by hand and watched frame by
    // frame for 1.5 s.
    auto level = MakeLevel(12, false, 1);
    auto& d = Ui().GetView<WinDialog>();
    d.Open(*level, 2500);  // three stars
    std::array<double, 3> landed{-1, -1, -1};
    std::array<float, 3> biggest{};
    const double step = 1.0 / 60;
    for (int frame = 0; frame < 90; ++frame) {
      for (size_t i = 0; i < 3; ++i) {
        // -1 marks a star not seen yet. Sampling comes before the frame advances, so frame 0 is
        // the state Open leaves behind.
        if (landed[i] < 0 && d.Stars[i]->GetAlpha() > 0) landed[i] = frame * step;
        biggest[i] = std::max(biggest[i], d.Stars[i]->GetNode()->localScale.x);
      }
      rt.Frame(step);
    }
    // One after another at the sounds' times (0, 0.3 and 0.65 s), each ending in place.
    EXPECT_NEAR(landed[1] - landed[0], 0.3, 2.5 * step) << reduced;
    EXPECT_NEAR(landed[2] - landed[1], 0.35, 2.5 * step) << reduced;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(d.Stars[i]->GetNode()->localScale.x, 1) << i;
      EXPECT_FLOAT_EQ(d.Stars[i]->GetAlpha(), 1) << i;
      if (reduced)
        EXPECT_FLOAT_EQ(biggest[i], 1) << "no bounce " << i;
      else
        EXPECT_GT(biggest[i], 1.5f) << "lands from large " << i;
    }
    d.CloseImmediately();
  }
  ::Common::GameCore::Motion::SetReduced(false);
}
