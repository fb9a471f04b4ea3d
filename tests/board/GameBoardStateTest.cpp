// Limits, the end judge, hints, the reshuffle and the end-of-level bonus, on the virtual clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>

#include "BoardFixture.h"
#include "board/Goal.h"
#include "board/HeadlessScene.h"

namespace BoardTest {
namespace {

// Everything the board says to the HUD and the scene, with the clock time it was said.
struct Watcher : IGameUi, IGameScene {
  // Null until the StateFixture constructor fills it in. Now() dereferences it unchecked and the
  // SetLimit, CheckEndGame and OpenWinPopup overrides call Now(), so it must be set before the
  // board can reach the watcher.
  Engine::Runtime* rt = nullptr;
  // The two SetLimit overloads are kept apart: plain numbers land here and the clock's "mm:ss"
  // strings in texts. On a time level Continue uses both, a number for the grant and then a string
  // for the running clock.
  std::vector<std::pair<double, int>> limits;
  std::vector<std::pair<double, std::string>> texts;
  std::vector<double> endChecks;
  std::vector<std::string> popups;
  std::vector<double> winPopups;
  double Now() const { return rt->Time().time; }
  void SetLimit(int n) override { limits.push_back({Now(), n}); }
  void SetLimit(const std::string& t) override { texts.push_back({Now(), t}); }
  void CheckEndGame() override { endChecks.push_back(Now()); }
  void OpenPopup(const std::string& path) override { popups.push_back(path); }
  void OpenWinPopup() override { winPopups.push_back(Now()); }
};

struct StateFixture : BoardFixture {
  // The base class builds the board first, so the watcher hears nothing of that construction. The
  // runtime pointer goes in before gameUi and gameScene, because a callback needs it to stamp the
  // time.
  explicit StateFixture(std::unique_ptr<Level> level, uint64_t seed = 7) : BoardFixture(std::move(level), seed) {
    watcher.rt = &rt;
    board->gameConfig->defaultTileScore = 10;
    board->gameUi = &watcher;
    board->gameScene = &watcher;
  }
  // Runs frames of 1/60 s until the clock reaches t (scaled seconds since the runtime started).
  void RunTo(double t) {
    while (rt.Time().time < t - 1e-9) rt.Frame(std::min(1.0 / 60, t - rt.Time().time));
  }
  Watcher watcher;
};

// Takes the level over, appends the goal and hands the same object back, so it can wrap MakeLevel
// before the fixture takes ownership of the level.
std::unique_ptr<Level> WithScoreGoal(std::unique_ptr<Level> level, int score) {
  auto goal = std::make_unique<ReachScoreGoal>();
  goal->score = score;
  level->goals.push_back(std::move(goal));
  return level;
}

// A 3 x 3 board whose only swap that makes a match is the green candy on ice at (2, 0) with the
// red one below it; nothing else lines up three.
const char* kOnlyIceSwap = "R R G[Ice] / B Y R / G B Y";

// With a limit of 3 the texts run 00:02 at 0 s, 00:01 at 1 s and 00:00 at 2 s, and the end check
// follows at 3 s. The display therefore stays one second behind the limit, and zero on screen does
// not yet mean that time is up.
TEST(Countdown, TakesTheFirstSecondAtOnceAndAsksTheSceneOneSecondAfterZero) {
  auto level = MakeLevel("R G B / G B R / B R G");
  level->limitType = LimitType::Time;
  level->limit = 3;
  StateFixture f(std::move(level));
  f.board->StartGame();
  ASSERT_FALSE(f.watcher.texts.empty());
  EXPECT_EQ(f.watcher.texts.front().second, "00:02");
  EXPECT_DOUBLE_EQ(f.watcher.texts.front().first, 0.0);

  // Just short of the tick at 2 s, so the text set at 1 s must still stand. RunTo shortens its
  // last frame to land on the requested time, which lets the next step test the tick itself.
  f.RunTo(1.99);
  EXPECT_EQ(f.watcher.texts.back().second, "00:01");
  f.RunTo(2.0);
  EXPECT_EQ(f.watcher.texts.back().second, "00:00");
  // The second before the end check: 00:00 is on screen and the scene has not been asked.
  f.RunTo(2.98);
  EXPECT_TRUE(f.watcher.endChecks.empty());
  f.RunTo(3.0);
  ASSERT_EQ(f.watcher.endChecks.size(), 1u);
  EXPECT_NEAR(f.watcher.endChecks[0], 3.0, 1e-6);
  f.RunTo(6.0);
  EXPECT_EQ(f.watcher.endChecks.size(), 1u) << "the clock stops after asking";
}

TEST(Countdown, ContinueSetsTheExtraAmountAndRestartsTheClock) {
  auto level = MakeLevel("R G B / G B R / B R G");
  level->limitType = LimitType::Time;
  level->limit = 1;
  StateFixture f(std::move(level));
  f.board->gameConfig->numExtraTime = 15;
  f.board->StartGame();
  // A limit of 1 is taken down to 00:00 at the start, so the end check is due at 1 s.
  f.RunTo(1.0);
  ASSERT_EQ(f.watcher.endChecks.size(), 1u);
  f.board->Continue();
  EXPECT_EQ(f.watcher.limits.back().second, 15) << "the granted seconds as a number";
  // The restarted clock also takes its first second at once, so 15 granted seconds show as 00:14
  // straight after Continue, before another frame has run.
  EXPECT_EQ(f.watcher.texts.back().second, "00:14");
  f.board->EndGame();
  // A clock still running after the grant at 1 s would ask again at 16 s. Running on to 30 s
  // leaves room for that second check to show up.
  f.RunTo(30.0);
  EXPECT_EQ(f.watcher.endChecks.size(), 1u) << "EndGame stops the clock";
}

TEST(Continue, MovesLevelGetsExactlyTheExtraMoves) {
  StateFixture f(MakeLevel("R G B / G B R / B R G"));
  f.board->gameConfig->numExtraMoves = 5;
  // The limit is put at zero by hand and no game is started, so the 5 found afterwards can only
  // come from numExtraMoves.
  f.board->currentLimit = 0;
  f.board->Continue();
  EXPECT_EQ(f.board->currentLimit, 5);
  EXPECT_EQ(f.watcher.limits.back().second, 5);
}

TEST(Hints, ShownFiveSecondsAfterTheBoardIsStillAndOnlyOnce) {
  StateFixture f(MakeLevel("R R G B / B G R G / G B G B / B G B G"));
  ASSERT_FALSE(f.board->possibleSwaps.empty());
  f.board->StartGame();
  f.RunTo(4.95);
  EXPECT_EQ(f.board->hintsShown, 0);
  f.RunTo(5.0);
  EXPECT_EQ(f.board->hintsShown, 1);
  ASSERT_GE(f.board->suggestedMatch.size(), 3u) << "the moving piece and the two it lines up with";
  f.RunTo(30.0);
  EXPECT_EQ(f.board->hintsShown, 1) << "one hint per still board";

  // A move clears the hint; the board becomes still again and the next hint follows 5 s later.
  const Swap s = f.board->possibleSwaps.front();
  // The swap was copied out of possibleSwaps, so its tile pointers do not depend on that list
  // staying the same during the move. The suggestion has to be gone as soon as RequestSwap
  // returns, before any frame runs.
  ASSERT_TRUE(f.board->RequestSwap(s.tileA->x, s.tileA->y, s.tileB->x, s.tileB->y));
  EXPECT_TRUE(f.board->suggestedMatch.empty());
  ASSERT_TRUE(f.board->Settle());
  // The next five seconds are measured from the moment Settle returned. Checking at 4.9 s and 5.1
  // s leaves six frames on either side of the expected hint.
  const double still = f.rt.Time().time;
  f.RunTo(still + 4.9);
  EXPECT_EQ(f.board->hintsShown, 1);
  f.RunTo(still + 5.1);
  EXPECT_EQ(f.board->hintsShown, 2);
}

TEST(Hints, LineOfTheHintFollowsTheMatchAtTheTarget) {
  StateFixture f(MakeLevel("R R G B / B G R G / G B G B / B G B G"));
  // Red from (2, 1) moved up to (2, 0) lines up with the two reds to its left.
  f.board->tiles.TrialSwap(2, 6);  // as the hint does: in the grid only
  // The trial swap has put the red from (2, 1) into cell 2, so At(2, 0) answers that red here.
  // Cells count row by row: with four columns (2, 0) is 2 and (2, 1) is 1 * 4 + 2 = 6.
  std::vector<Tile*> hint = f.board->GetTilesToHighlight(f.At(2, 0), 2, 0);
  // Swapping the same two cells again restores the grid. The expectations below rely on it, as
  // they look the moved red up at (2, 1), its original cell.
  f.board->tiles.TrialSwap(2, 6);
  ASSERT_EQ(hint.size(), 3u);
  EXPECT_EQ(hint[0], f.At(2, 1));
  EXPECT_EQ(hint[1], f.At(1, 0)) << "nearest first, to the left";
  EXPECT_EQ(hint[2], f.At(0, 0));
}

TEST(Hints, OnlyIceSwapsLeftReshufflesTheBoard) {
  StateFixture f(MakeLevel(kOnlyIceSwap));
  ASSERT_FALSE(f.board->possibleSwaps.empty());
  // Guards the layout: one swap away from the ice would be hinted normally and the reshuffle path
  // would never be reached.
  for (const Swap& s : f.board->possibleSwaps)
    ASSERT_TRUE(s.tileA == f.At(2, 0) || s.tileB == f.At(2, 0)) << "fixture: every swap involves the ice cell";
  f.board->StartGame();
  f.RunTo(5.0);
  EXPECT_EQ(f.board->hintsShown, 0) << "no swap hint on ice";
  ASSERT_EQ(f.watcher.popups.size(), 1u);
  EXPECT_EQ(f.watcher.popups[0], "Popups/RegenLevelPopup");
  EXPECT_TRUE(f.board->IsRegenerating());
  EXPECT_FALSE(f.board->IsSettled()) << "no input while the reshuffle waits";
  // The banner opens at 5 s and the reshuffle comes 2 s later, at 7 s. The two checks close in on
  // that moment from both sides.
  f.RunTo(6.95);
  EXPECT_EQ(f.board->regenerations, 0);
  f.RunTo(7.0);
  EXPECT_EQ(f.board->regenerations, 1);
  EXPECT_FALSE(f.board->IsRegenerating());
  // A reshuffle must leave no hole, and each piece must agree with the grid about the cell it
  // stands on.
  for (int i = 0; i < f.board->CellCount(); ++i) {
    Tile* t = f.board->GetTile(i);
    ASSERT_TRUE(t);
    EXPECT_TRUE(f.board->IsOnBoardAt(t));
  }
}

TEST(Hints, AColourBombNextToACandyIsHintedInsteadOfAReshuffle) {
  StateFixture f(MakeLevel("R R G[Ice] / B Y R / * B Y"));
  f.board->StartGame();
  f.RunTo(5.0);
  EXPECT_TRUE(f.watcher.popups.empty());
  // The bomb stands at (0, 2) with a blue candy above it and another to its right, so both
  // neighbours qualify and the order of the search decides. The hint holds just the bomb and its
  // partner, not a line of three.
  ASSERT_EQ(f.board->suggestedMatch.size(), 2u);
  EXPECT_TRUE(IsColorBomb(f.board->suggestedMatch[0]));
  EXPECT_EQ(f.board->suggestedMatch[1], f.At(1, 2)) << "right of the bomb comes before above it";
}

TEST(Hints, ABoardNoReshuffleCanFreeEndsTheAttemptAsLost) {
  // Every candy is walled in by unbreakable blocks: no reshuffle can ever give it a swap.
  StateFixture f(MakeLevel("R U G / U B U / Y U R"));
  auto* judge = f.rt.SceneRoot().CreateChild("Judge")->AddComponent<HeadlessScene>();
  judge->board = f.board;
  // The judge takes the watcher's place as the scene, so popups and end checks now go to it, while
  // limits and clock texts still reach the watcher as the HUD.
  f.board->gameScene = judge;
  std::vector<std::string> popups;
  judge->onPopup = [&](const std::string& p) { popups.push_back(p); };
  double lostAt = -1;
  judge->onLose = [&] { lostAt = f.rt.Time().time; };
  f.board->StartGame();
  // A reshuffle 7 s after each still board (5 s to the hint, 2 s of banner); after the third
  // the next hint finds nothing again and the board is given up.
  const double stuckAt = 3 * 7.0 + 5.0;
  // The reshuffles fall at 7, 14 and 21 s and the last fruitless search at 26 s. At 25.9 s all
  // three are used up, yet the attempt must not be judged before that search fails.
  f.RunTo(stuckAt - 0.1);
  EXPECT_EQ(f.board->regenerations, GameBoard::kMaxReshufflesWithoutMove);
  EXPECT_FALSE(judge->judge.Finished());
  f.RunTo(stuckAt + 0.05);
  EXPECT_TRUE(f.board->stuck);
  EXPECT_TRUE(judge->judge.Stuck());
  EXPECT_EQ(judge->judge.outcome(), LevelJudge::Outcome::Lost);
  ASSERT_FALSE(popups.empty());
  EXPECT_EQ(popups.back(), "Popups/BoardStuckPopup");
  EXPECT_EQ(std::count(popups.begin(), popups.end(), "Popups/RegenLevelPopup"), GameBoard::kMaxReshufflesWithoutMove);
  f.RunTo(stuckAt + 10);
  // The verdict falls at 26 s, but onLose fires only after the popup delay, so the two moments are
  // checked separately.
  EXPECT_NEAR(lostAt, stuckAt + LevelJudge::kLosePopupDelay, 0.05);
  EXPECT_EQ(f.board->regenerations, GameBoard::kMaxReshufflesWithoutMove) << "no reshuffle after giving up";
}

TEST(Judge, TheMoveThatUsesTheLastMoveAndMeetsTheGoalsWins) {
  auto level = WithScoreGoal(MakeLevel("R G R R / B R G B / G B B G / B G R B"), 1);
  level->limit = 1;
  StateFixture f(std::move(level));
  auto* judge = f.rt.SceneRoot().CreateChild("Judge")->AddComponent<HeadlessScene>();
  judge->board = f.board;
  f.board->gameScene = judge;
  bool won = false, lost = false;
  judge->onWin = [&] { won = true; };
  judge->onLose = [&] { lost = true; };
  // Exchanging the green at (1, 0) with the red below it fills the top row with four reds. The
  // move is spent at once, so the limit is already 0 while the points for the goal are still to
  // come; the win must still take precedence over the empty limit.
  ASSERT_TRUE(f.board->RequestSwap(1, 0, 1, 1));
  EXPECT_EQ(f.board->currentLimit, 0);
  f.RunTo(f.rt.Time().time + 10);
  EXPECT_TRUE(won);
  EXPECT_FALSE(lost);
  EXPECT_EQ(judge->judge.outcome(), LevelJudge::Outcome::Won);
  EXPECT_EQ(judge->judge.LimitLeftAtWin(), 0);
}

TEST(Judge, ALossIsJudgedOnlyOnceTheBoardIsStill) {
  auto level = WithScoreGoal(MakeLevel("R G R R / B R G B / G B B G / B G R B"), 1000000);
  level->limit = 1;
  StateFixture f(std::move(level));
  auto* judge = f.rt.SceneRoot().CreateChild("Judge")->AddComponent<HeadlessScene>();
  judge->board = f.board;
  f.board->gameScene = judge;
  bool lost = false;
  judge->onLose = [&] { lost = true; };
  ASSERT_TRUE(f.board->RequestSwap(1, 0, 1, 1));
  bool judgedWhileMoving = false;
  for (int i = 0; i < 600 && !judge->judge.Finished(); ++i) {
    f.rt.Frame();
    // The loop stops at the first verdict, so this looks at the board in the very frame in which
    // the judge decided. The goal of 1000000 points is out of reach, which leaves a loss as the
    // outcome.
    if (judge->judge.Finished() && !f.board->IsSettled()) judgedWhileMoving = true;
  }
  EXPECT_TRUE(judge->judge.Finished());
  EXPECT_FALSE(judgedWhileMoving);
  EXPECT_EQ(judge->judge.outcome(), LevelJudge::Outcome::Lost);
  f.RunTo(f.rt.Time().time + LevelJudge::kLosePopupDelay + 0.1);
  EXPECT_TRUE(lost);
}

TEST(Bonus, ConvertsExactlyTheMovesLeftHalfASecondApartThenOpensTheWinDialog) {
  auto level = MakeLevel("? ? ? ? ? ? / ? ? ? ? ? ? / ? ? ? ? ? ? / ? ? ? ? ? ? / ? ? ? ? ? ? / ? ? ? ? ? ?");
  level->awardSpecialCandies = true;
  level->limit = 5;
  StateFixture f(std::move(level));
  auto* judge = f.rt.SceneRoot().CreateChild("Judge")->AddComponent<HeadlessScene>();
  judge->board = f.board;
  f.board->gameScene = judge;
  bool won = false;
  judge->onWin = [&] { won = true; };
  const int scoreBefore = f.board->gameState.score;
  judge->CheckEndGame();
  EXPECT_TRUE(f.board->CurrentlyAwarding());
  EXPECT_EQ(f.board->currentLimitBeforeAward, 5);

  // Conversions at 2.5 s (1 s, then 1.5 s after the banner), then every 0.5 s.
  f.RunTo(2.49);
  EXPECT_TRUE(f.watcher.limits.empty());
  f.RunTo(2.5);
  EXPECT_EQ(f.watcher.limits.size(), 1u);
  // Five moves convert at 2.5, 3.0, 3.5, 4.0 and 4.5 s, so this is the moment of the last one. The
  // count of specials below has to be taken now, before they are set off.
  f.RunTo(4.5);
  std::vector<int> shown;
  for (auto [t, n] : f.watcher.limits) shown.push_back(n);
  EXPECT_EQ(shown, (std::vector<int>{4, 3, 2, 1, 0}));
  for (size_t i = 1; i < f.watcher.limits.size(); ++i)
    EXPECT_NEAR(f.watcher.limits[i].first - f.watcher.limits[i - 1].first, 0.5, 1e-6);
  int specials = 0;
  for (Tile* t : f.board->tiles) specials += IsStriped(t) || IsWrapped(t);
  EXPECT_EQ(specials, 5);
  EXPECT_EQ(std::count(f.recorder.sounds.begin(), f.recorder.sounds.end(), "BoosterAward"), 5);

  // Setting off the specials takes as long as their cascades do, so only a generous end time is
  // given and the win is not tied to a moment.
  f.RunTo(120);
  EXPECT_TRUE(won);
  EXPECT_EQ(f.board->currentLimitBeforeAward, 5) << "the win dialog reports the moves left at the win";
  EXPECT_GT(f.board->gameState.score, scoreBefore) << "the set-off specials score";
  for (Tile* t : f.board->tiles) EXPECT_FALSE(IsSpecialCandy(t)) << "every special candy was set off";
}

// Four moves are left but there are only blocks to convert. The bonus has to give up the remaining
// moves instead of waiting for a candy, or onWin would never come.
TEST(Bonus, EndsAndOpensTheWinDialogWhenNoPlainCandyIsLeft) {
  auto level = MakeLevel("U U U / U U U / U U U");
  level->awardSpecialCandies = true;
  level->limit = 4;
  StateFixture f(std::move(level));
  auto* judge = f.rt.SceneRoot().CreateChild("Judge")->AddComponent<HeadlessScene>();
  judge->board = f.board;
  f.board->gameScene = judge;
  bool won = false;
  judge->onWin = [&] { won = true; };
  judge->CheckEndGame();
  f.RunTo(10);
  EXPECT_TRUE(won);
}

TEST(Bonus, TimeLevelsWinWithoutTheBonus) {
  auto level = MakeLevel("R G B / G B R / B R G");
  level->limitType = LimitType::Time;
  level->awardSpecialCandies = true;
  level->limit = 30;
  StateFixture f(std::move(level));
  auto* judge = f.rt.SceneRoot().CreateChild("Judge")->AddComponent<HeadlessScene>();
  judge->board = f.board;
  f.board->gameScene = judge;
  double wonAt = -1;
  judge->onWin = [&] { wonAt = f.rt.Time().time; };
  f.board->StartGame();
  judge->CheckEndGame();
  EXPECT_FALSE(f.board->CurrentlyAwarding());
  f.RunTo(2);
  // CheckEndGame was called at time 0, so the win dialog is due after the plain popup delay,
  // without the banner and conversions of a moves level.
  EXPECT_NEAR(wonAt, LevelJudge::kWinPopupDelay, 1e-6);
  const size_t texts = f.watcher.texts.size();
  // A running clock would add a text every second, eight more by 10 s, and with 30 s on it could
  // not have run out by itself. An unchanged count therefore means that the win stopped it.
  f.RunTo(10);
  EXPECT_EQ(f.watcher.texts.size(), texts) << "the clock stopped at the win";
}

}  // namespace
}  // namespace BoardTest
