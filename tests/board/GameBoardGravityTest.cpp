// Gravity, refill and cascades: fall paths round fixed blocks and holes, the refill sweeps and the
// fall timings on the virtual clock, collectables reaching the bottom, and the chocolate spread.
#include <gtest/gtest.h>

#include <cmath>

#include "PieceHelpers.h"

namespace {

using namespace BoardTest;

struct PathCase {
  const char* name;
  const char* board;
  int ox, oy;
  std::vector<Pos> path;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class GravityPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(GravityPath, FollowsTheFallAndSlideRules) {
  const PathCase& c = GetParam();
  BoardFixture f(MakeLevel(c.board));
  EXPECT_EQ(f.board->GenerateGravityPath(c.ox, c.oy), c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Board, GravityPath,
    ::testing::Values(PathCase{"FallsPastAHole", "R / _ / # / _", 0, 0, {{0, 3}}},
                      PathCase{"NeverLandsInAHole", "R / _ / #", 0, 0, {{0, 1}}},
                      PathCase{"StopsAboveAFixedBlock", "R / _ / M / _", 0, 0, {{0, 1}}},
                      PathCase{"StandingOnAPieceStays", "R / G", 0, 0, {}},
                      // Standing on a piece beside a column closed by a marshmallow: one cell diagonally down.
                      PathCase{"SlidesUnderABlock", "M R / _ G / _ B", 1, 1, {{0, 2}}},
                      PathCase{"SlidesThenKeepsFalling", "M R / _ G / _ B / _ Y", 1, 1, {{0, 2}, {0, 3}}},
                      PathCase{"PrefersTheLeftSide", "M _ M / _ R _ / _ G _", 1, 1, {{0, 2}}},
                      PathCase{"TakesTheRightWhenTheLeftIsFull", "M _ M / G R _ / B G _", 1, 1, {{2, 2}}},
                      // A hole is no landing cell at the end of a slide either.
                      PathCase{"NeverSlidesIntoAHole", "M R / _ G / # B", 1, 1, {}},
                      // The cell right under a block, which no slide of the rule above reaches.
                      PathCase{"SlidesIntoTheCellUnderABlock", "M R / _ G", 1, 0, {{0, 1}}},
                      PathCase{"SlidesUnderABlockAndHoles", "M R / # G / # B / _ Y", 1, 2, {{0, 3}}},
                      PathCase{"TheWrittenSlideComesFirst", "M R M / M G _ / _ B _", 1, 1, {{2, 2}}},
                      PathCase{"NoSlideOffTheBoard", "R / G", 0, 0, {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Gravity, AColumnClosedByABlockIsFilledOnlyBySlides) {
  BoardFixture f(MakeLevel("M G / _ B / _ Y"));
  GameBoard& b = *f.board;
  Tile* blue = f.At(1, 1);
  Tile* green = f.At(1, 0);
  float t = b.ApplyGravityInternal();
  EXPECT_EQ(f.At(0, 2), blue);   // slid under the marshmallow
  EXPECT_EQ(f.At(1, 1), green);  // fell into the freed cell
  // The first new piece slides on into the cell right under the marshmallow, the second stays
  // on top of the open column: the closed column is full after one pass.
  ASSERT_NE(f.At(0, 1), nullptr);
  EXPECT_NE(f.At(1, 0), nullptr);
  EXPECT_EQ(blue->x, 0);
  EXPECT_EQ(blue->y, 2);
  EXPECT_NEAR(t, 2 * 0.05 + 2 * 0.1, 1e-6);
}

TEST(Gravity, ChocolateNeverLeavesDeadCellsUnderIt) {
  // Chocolate over a column used to leave its cells empty for good.
  BoardFixture f(MakeLevel("X R G / _ B Y / _ Y R / _ G B"));
  GameBoard& b = *f.board;
  b.ApplyGravity();
  ASSERT_TRUE(b.Settle());
  for (int i = 0; i < b.CellCount(); ++i) EXPECT_NE(b.tiles[i], nullptr) << "cell " << i;
}

// Seconds after `start` at which the node stands at `target`, stepping the clock by `step`.
double ArrivalTime(BoardFixture& f, Engine::Node* node, Engine::Vec3 target, double step, double limit = 1.0) {
  double start = f.rt.Time().time;
  while (f.rt.Time().time - start < limit) {
    f.rt.Frame(step);
    Engine::Vec3 p = node->localPosition;
    if (std::abs(p.x - target.x) < 1e-4 && std::abs(p.y - target.y) < 1e-4) return f.rt.Time().time - start;
  }
  return -1;
}

TEST(Gravity, RefillSweepsEnterTheColumnPointZeroFiveSecondsApart) {
  // (The full column gives the board a piece to measure its cells by.)
  BoardFixture f(MakeLevel("_ R / _ G / _ B"));
  GameBoard& b = *f.board;
  constexpr double kStep = 0.002;
  float t = b.ApplyGravityInternal();
  EXPECT_NEAR(t, 3 * 0.05 + 2 * 0.1, 1e-6);  // three sweeps, then one that finds nothing
  // The first piece goes to the bottom, the last stays in the top cell.
  Tile* pieces[3] = {f.At(0, 2), f.At(0, 1), f.At(0, 0)};
  for (Tile* p : pieces) ASSERT_NE(p, nullptr);
  std::vector<double> arrivals;
  double elapsed = 0;
  for (int i = 0; i < 3; ++i) {
    double a = ArrivalTime(f, pieces[i]->GetNode(), b.tilePositions[(2 - i) * 2], kStep);
    ASSERT_GE(a, 0) << "piece " << i << " never arrived";
    elapsed += a;
    arrivals.push_back(elapsed);
  }
  // Each takes gravitySpeed (0.1 s) once its sweep's delay is over; the tween starts a frame late.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(arrivals[i], 0.1 + 0.05 * i, 2.5 * kStep) << "piece " << i;
}

TEST(Gravity, AFallOfFourCellsTakesAsLongAsAFallOfOne) {
  BoardFixture f(MakeLevel("R R / _ _ / _ G / _ B / _ Y"));
  GameBoard& b = *f.board;
  Tile* far = f.At(0, 0);
  Tile* near = f.At(1, 0);
  b.ApplyGravityInternal();
  ASSERT_EQ(f.At(0, 4), far);
  ASSERT_EQ(f.At(1, 1), near);
  constexpr double kStep = 0.002;
  Engine::Vec3 farEnd = b.tilePositions[0 + 4 * 2];
  Engine::Vec3 nearEnd = b.tilePositions[1 + 1 * 2];
  double start = f.rt.Time().time;
  double farAt = -1, nearAt = -1;
  while (f.rt.Time().time - start < 0.5 && (farAt < 0 || nearAt < 0)) {
    f.rt.Frame(kStep);
    double now = f.rt.Time().time - start;
    if (farAt < 0 && std::abs(far->GetNode()->localPosition.y - farEnd.y) < 1e-4) farAt = now;
    if (nearAt < 0 && std::abs(near->GetNode()->localPosition.y - nearEnd.y) < 1e-4) nearAt = now;
  }
  EXPECT_NEAR(farAt, 0.1, 2.5 * kStep);
  EXPECT_NEAR(nearAt, 0.1, 2.5 * kStep);
}

TEST(Gravity, APassFillsTheBoardThenUnlocksInputAndAsksForTheEndCheck) {
  BoardFixture f(MakeLevel("R _ G / _ _ B / G # Y / B Y _"));
  GameBoard& b = *f.board;
  SceneRecorder scene;
  b.gameScene = &scene;
  b.ApplyGravity();
  EXPECT_TRUE(b.inputLocked);
  ASSERT_TRUE(b.Settle());
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) EXPECT_EQ(f.At(x, y) == nullptr, b.IsHole(x, y)) << x << "," << y;
  EXPECT_FALSE(b.isInGravity);
  EXPECT_GE(scene.endChecks, 1);
  // The pieces' cells are where they stand.
  for (int i = 0; i < b.CellCount(); ++i)
    if (Tile* t = b.tiles[i]) {
      EXPECT_EQ(t->x + t->y * b.Width(), i);
      EXPECT_NEAR(t->GetNode()->localPosition.y, b.tilePositions[i].y, 1e-4);
    }
}

TEST(Collectables, CollectedOverUnbreakableBlocksAndHolesButNotOverChocolate) {
  BoardFixture f(MakeLevel("c c c / U X #"), 7, ScoringConfig());
  GameBoard& b = *f.board;
  EXPECT_TRUE(b.CheckCollectables());
  EXPECT_EQ(Picture(b), ". c . / U X .");
  EXPECT_EQ(b.gameState.collectedCollectables[CollectableType::Cherry], 2);
  EXPECT_EQ(b.gameState.score, 20);
  EXPECT_EQ(std::count(f.recorder.sounds.begin(), f.recorder.sounds.end(), "Collectable"), 2);
  EXPECT_FALSE(b.CheckCollectables());
}

TEST(Collectables, ACollectableThatFallsToTheBottomIsCollectedAtTheEndOfThePass) {
  BoardFixture f(MakeLevel("m G / _ B / _ Y"));
  GameBoard& b = *f.board;
  b.ApplyGravity();
  ASSERT_TRUE(b.Settle());
  EXPECT_EQ(b.gameState.collectedCollectables[CollectableType::Watermelon], 1);
  EXPECT_EQ(Count(b, IsCollectable), 0);
}

struct SpreadCase {
  const char* name;
  const char* board;
  const char* after;
};
void PrintTo(const SpreadCase& c, std::ostream* os) { *os << c.name; }

class ChocolateSpread : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(ChocolateSpread, TakesOneNeighbouringPiece) {
  BoardFixture f(MakeLevel(GetParam().board));
  f.board->ExpandChocolate();
  EXPECT_EQ(Picture(*f.board), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Board, ChocolateSpread,
                         ::testing::Values(
                             // Left, right, below, above: the first piece that is not a block.
                             SpreadCase{"FirstNeighbourInOrder", "G X R / B Y G", "X X R / B Y G"},
                             SpreadCase{"SkipsBlocks", "U X c / U U U", "U X X / U U U"},
                             SpreadCase{"EvenAColourBomb", "X * / U U", "X X / U U"},
                             SpreadCase{"NothingToTake", "X U / U M", "X U / U M"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Chocolate, SpreadsAtMostOneCellPerSettledMoveAndNotAfterLosingAPiece) {
  // Two chocolates, plenty of neighbours, no match anywhere.
  BoardFixture f(MakeLevel("X G B X / R Y G B / B R Y G"));
  GameBoard& b = *f.board;
  ASSERT_EQ(Count(b, IsChocolate), 2);
  auto move = [&] {
    b.BeginPlayerMove();
    b.ApplyGravity();
    ASSERT_TRUE(b.Settle());
  };
  move();
  EXPECT_EQ(Count(b, IsChocolate), 3);
  EXPECT_EQ(std::count(f.recorder.sounds.begin(), f.recorder.sounds.end(), "ChocolateExpand"), 1);

  b.BeginPlayerMove();
  b.explodedChocolate = true;  // a chocolate was destroyed during this move
  b.ApplyGravity();
  ASSERT_TRUE(b.Settle());
  EXPECT_EQ(Count(b, IsChocolate), 3);
  EXPECT_FALSE(b.explodedChocolate);  // cleared for the next move

  move();
  EXPECT_EQ(Count(b, IsChocolate), 4);
}

TEST(Chocolate, SpreadsOnceWhenACollectedFruitStartsAnotherPass) {
  // The first pass ends with a spread, then collects the cherry; the pass that fills its cell
  // ends the cascade a second time, within the same move.
  BoardFixture f(MakeLevel("G B R / c Y X"));
  GameBoard& b = *f.board;
  b.BeginPlayerMove();
  b.ApplyGravity();
  ASSERT_TRUE(b.Settle());
  EXPECT_EQ(b.gameState.collectedCollectables[CollectableType::Cherry], 1);
  EXPECT_EQ(Count(b, IsChocolate), 2);
}

}  // namespace

namespace {

using namespace BoardTest;

TEST(Gravity, ALevelResetMidCascadeLeavesNothingMoving) {
  BoardFixture f(MakeLevel("R _ G / _ _ B / G Y _"));
  GameBoard& b = *f.board;
  b.ApplyGravity();
  f.Frames(3);
  ASSERT_TRUE(b.isInGravity);
  std::string error;
  ASSERT_TRUE(b.ResetLevelData(MakeLevel("R G B / G B R / B R G"), &error)) << error;
  f.rt.RunFor(1.0);
  EXPECT_EQ(Picture(b), "R G B / G B R / B R G");
  EXPECT_TRUE(b.IsSettled());
  for (int i = 0; i < b.CellCount(); ++i)
    EXPECT_NEAR(b.tiles[i]->GetNode()->localPosition.y, b.tilePositions[i].y, 1e-4);
}

}  // namespace

// Nobody watches the bot's board: its falls show nothing, the pieces stand where they land at
// once, and the board still counts as moving on exactly the frames a watched board's falls take
// (the level checker steps its clock by that, and its replay files keep those frames).
TEST(UnwatchedFall, LandsAtOnceAndKeepsTheBoardMovingForTheSameFrames) {
  // Dragging the green of (0, 2) right lines up three reds in the first column: its refill comes
  // in three sweeps, each with a delay of its own.
  constexpr const char* kColumn = "R G B / R Y G / G R Y / Y B G";
  for (double step : {1.0 / 60, 0.2}) {
    SCOPED_TRACE(step);
    std::vector<bool> moving[2];
    size_t most[2] = {0, 0};
    uint64_t hash[2] = {0, 0};
    for (int watched = 0; watched < 2; ++watched) {
      BoardFixture f(MakeLevel(kColumn, {CandyColor::Blue, CandyColor::Green, CandyColor::Yellow, CandyColor::Red}));
      f.board->fxPool->showEffects = watched == 1;
      ASSERT_TRUE(f.board->RequestSwap(0, 2, 1, 2));
      for (int i = 0; i < 600 && (i < 2 || !f.board->IsSettled()); ++i) {
        f.rt.Frame(step);
        moving[watched].push_back(f.rt.Tweens().ActiveCount() > 0);
        most[watched] = std::max(most[watched], f.rt.Tweens().ActiveCount());
      }
      ASSERT_TRUE(f.board->IsSettled());
      for (int i = 0; i < f.board->CellCount(); ++i) {
        if (Tile* t = f.board->GetTile(i)) {
          EXPECT_EQ(t->GetNode()->localPosition, f.board->tilePositions[i]) << i;
        }
      }
      hash[watched] = f.board->BoardHash();
    }
    EXPECT_EQ(moving[0], moving[1]);
    EXPECT_EQ(hash[0], hash[1]);
    EXPECT_LT(most[0], most[1]) << "one timing tween per start, not one per piece";
  }
}
