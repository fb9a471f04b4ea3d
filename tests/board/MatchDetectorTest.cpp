// The four detectors, the single-cell run test and the list of possible swaps, on text boards.
#include <gtest/gtest.h>

#include "BoardFixture.h"

namespace {

using namespace BoardTest;

// One result list per detector for a single board, so a test can check what one shape detector
// reports and what the others say about the same pieces. The matches hold raw Tile pointers, so
// read them while the test's fixture is still alive.
struct Found {
  std::vector<Match> h, v, t, l;
};
// The braces fill Found by position, so the calls must stay in the order h, v, t, l. All four
// lists have the same type, and a swapped pair would still compile.
Found DetectAll(const GameBoard& b) {
  return {b.horizontalMatchDetector.DetectMatches(b), b.verticalMatchDetector.DetectMatches(b),
          b.tShapedMatchDetector.DetectMatches(b), b.lShapedMatchDetector.DetectMatches(b)};
}
// Keeps the order of the match's tiles, so comparing the result pins the order a detector writes
// them in as well as the set of cells. Coordinates are (x, y) with y growing downwards, as in the
// board text.
std::vector<std::pair<int, int>> Cells(const Match& m) {
  std::vector<std::pair<int, int>> out;
  for (Tile* t : m.tiles) out.push_back({t->x, t->y});
  return out;
}
using Cellv = std::vector<std::pair<int, int>>;

// Columns 0 and 2 and row 0 are full of purple, so a detector that treated it as an ordinary
// colour would report long runs here. The three greens cannot be lined up by one swap either,
// which keeps both swap lists empty.
TEST(MatchDetection, PurpleNeverMatches) {
  BoardFixture f(MakeLevel("P P P P / P G P P / P P P G / P B P G"));
  Found found = DetectAll(*f.board);
  EXPECT_TRUE(found.h.empty() && found.v.empty() && found.t.empty() && found.l.empty());
  EXPECT_FALSE(f.board->HasMatch(0, 0));
  EXPECT_FALSE(f.board->HasMatch(2, 1));
  EXPECT_TRUE(f.board->DetectPossibleSwaps().empty());
  EXPECT_TRUE(f.board->possibleSwaps.empty());
}

// Five equal candies contain three overlapping triples, starting at x 0, 1 and 2. The detector
// must extend the first to its end and go on behind it, giving one match.
TEST(MatchDetection, ARunOfFiveIsOneMatchOfFive) {
  BoardFixture f(MakeLevel("R R R R R / G B G B G"));
  Found found = DetectAll(*f.board);
  ASSERT_EQ(found.h.size(), 1u);
  EXPECT_EQ(found.h[0].type, MatchType::Horizontal);
  EXPECT_EQ(Cells(found.h[0]), (Cellv{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  EXPECT_TRUE(found.v.empty());
}

// Matches come row by row from the top. In row 1 the gap at x 3 cuts off the red at x 4, and in
// row 2 the block does the same to the last yellow.
TEST(MatchDetection, RunsAtTheEdgeAreFoundAndStopAtGapsAndBlocks) {
  BoardFixture f(MakeLevel("G B R R R / R R R . R / Y Y Y X Y / B G B G B"));
  Found found = DetectAll(*f.board);
  ASSERT_EQ(found.h.size(), 3u);
  EXPECT_EQ(Cells(found.h[0]), (Cellv{{2, 0}, {3, 0}, {4, 0}}));
  EXPECT_EQ(Cells(found.h[1]), (Cellv{{0, 1}, {1, 1}, {2, 1}}));
  EXPECT_EQ(Cells(found.h[2]), (Cellv{{0, 2}, {1, 2}, {2, 2}}));
  // Asked at the last cell of the run, so the test has to count to the left as well. One row
  // below, the same column has an empty cell beside it and fails.
  EXPECT_TRUE(f.board->HasHorizontalMatch(4, 0));
  EXPECT_FALSE(f.board->HasHorizontalMatch(4, 1));
}

// Column 1 is red from y 0 to 3 and blue at y 4, so the run has four cells and the blue below it
// belongs to no vertical match.
TEST(MatchDetection, VerticalRunsScanEachColumnFromTheTop) {
  BoardFixture f(MakeLevel("G R B / B R G / G R B / B R G / G B B"));
  Found found = DetectAll(*f.board);
  ASSERT_EQ(found.v.size(), 1u);
  EXPECT_EQ(found.v[0].type, MatchType::Vertical);
  EXPECT_EQ(Cells(found.v[0]), (Cellv{{1, 0}, {1, 1}, {1, 2}, {1, 3}}));
  EXPECT_TRUE(f.board->HasVerticalMatch(1, 3));
  EXPECT_FALSE(f.board->HasVerticalMatch(1, 4));
}

TEST(MatchDetection, AnLWithItsCornerTopLeftIsFoundFromTheCornerAndAsTwoRuns) {
  BoardFixture f(MakeLevel("R R R G / R B G B / R G B G"));
  Found found = DetectAll(*f.board);
  ASSERT_EQ(found.l.size(), 1u);
  EXPECT_EQ(found.l[0].type, MatchType::LShaped);
  EXPECT_EQ(Cells(found.l[0]), (Cellv{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}));
  EXPECT_TRUE(found.t.empty());
  ASSERT_EQ(found.h.size(), 1u);
  ASSERT_EQ(found.v.size(), 1u);
  EXPECT_EQ(found.h[0].tiles[0], found.v[0].tiles[0]);  // the shared corner
}

// Five reds are not enough for a shape: each arm of the plus is one cell long, while a T or an L
// needs two cells leading away from the crossing.
TEST(MatchDetection, APlusIsNoShapeOnlyTwoRunsSharingTheCentre) {
  BoardFixture f(MakeLevel("G R G / R R R / G R G"));
  Found found = DetectAll(*f.board);
  EXPECT_TRUE(found.t.empty());
  EXPECT_TRUE(found.l.empty());
  ASSERT_EQ(found.h.size(), 1u);
  ASSERT_EQ(found.v.size(), 1u);
  EXPECT_EQ(found.h[0].tiles[1], found.v[0].tiles[1]);
}

TEST(MatchDetection, ATWithALongBarHoldsTheExtraCandiesOfTheBar) {
  BoardFixture f(MakeLevel("R R R R R / G B R B G / B G R G B"));
  Found found = DetectAll(*f.board);
  ASSERT_EQ(found.t.size(), 1u);
  EXPECT_EQ(found.t[0].type, MatchType::TShaped);
  // Origin, the shape's cells, then the arms left and right.
  EXPECT_EQ(Cells(found.t[0]), (Cellv{{2, 0}, {1, 0}, {3, 0}, {2, 1}, {2, 2}, {0, 0}, {4, 0}}));
  // Both turn at (2, 0) and share the stem below it: one takes the two bar cells on the left, the
  // other the two on the right.
  EXPECT_EQ(found.l.size(), 2u);  // L groups may share pieces with it; resolution sorts that out
}

// Each board holds one shape in a different orientation. The origin is not always where the lines
// cross: in the second board they cross at (2, 1), but the match starts at the free end of the
// stem, (0, 1).
TEST(MatchDetection, EveryTAndLShapeIsFoundFromItsOrigin) {
  struct Case {
    const char* board;
    MatchType type;
    std::pair<int, int> origin;
  };
  const Case cases[] = {
      {"G R G G / B R R R / G R B G", MatchType::TShaped, {1, 1}},    // TShaped1
      {"G G R B / R R R G / B G R B", MatchType::TShaped, {0, 1}},    // TShaped2
      {"B R G / G R B / R R R / B G B", MatchType::TShaped, {1, 2}},  // TShaped3
      {"R R R G / B G R B / G B R G", MatchType::LShaped, {2, 0}},    // LShaped3
      {"G B R / B G R / R R R", MatchType::LShaped, {2, 2}},          // LShaped4
      {"R G B / R B G / R R R", MatchType::LShaped, {0, 2}},          // LShaped2
  };
  for (const Case& c : cases) {
    BoardFixture f(MakeLevel(c.board));
    Found found = DetectAll(*f.board);
    auto& list = c.type == MatchType::TShaped ? found.t : found.l;
    ASSERT_EQ(list.size(), 1u) << c.board;
    EXPECT_EQ(list[0].tiles.size(), 5u) << c.board;
    EXPECT_EQ(Cells(list[0])[0], c.origin) << c.board;
  }
}

TEST(MatchDetection, SameColourRulesForSpecialPieces) {
  // The special templates carry Purple by default: they never join a run.
  BoardFixture f(MakeLevel("R R h * R / c R R U R"));
  EXPECT_TRUE(DetectAll(*f.board).h.empty());
  // The striped candy does carry Purple, yet comparing it with Purple fails too: the colour is
  // ruled out before equality counts.
  EXPECT_FALSE(MatchDetector::IsTheSameColor(f.At(2, 0), CandyColor::Purple));
  EXPECT_FALSE(MatchDetector::IsTheSameColor(f.At(3, 0), CandyColor::Red));
  EXPECT_FALSE(MatchDetector::IsTheSameColor(nullptr, CandyColor::Red));
  EXPECT_TRUE(MatchDetector::IsTheSameColor(f.At(0, 0), CandyColor::Red));
  EXPECT_FALSE(MatchDetector::IsTheSameColor(CandyColor::Red, {}));
  EXPECT_FALSE(f.board->HasMatch(3, 0));  // a colour bomb never makes a run by itself
}

// With Red on the striped template, h and v count as red and the row is one run of five. With the
// default colour they would split it into single reds.
TEST(MatchDetection, StripedCandiesOfARealTemplateColourMatchLikeCandies) {
  BoardFixture f(MakeLevel("G B G B"));
  PieceTemplateSettings red;
  red.stripedColor = CandyColor::Red;
  GameBoard* b = f.board;
  // A second board whose templates carry Red.
  std::string error;
  BoardSceneOptions options;
  options.pieces = red;
  GameBoard* redBoard = f.BuildBoard(MakeLevel("R h R v R"), std::make_unique<GameConfiguration>(), options, error);
  ASSERT_TRUE(redBoard) << error;
  auto found = redBoard->horizontalMatchDetector.DetectMatches(*redBoard);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].tiles.size(), 5u);
  EXPECT_NE(b, redBoard);
}

// Swapping x 2 and 3 gives R R R G. Swapping x 1 and 2 gives R G R R, and swapping the two leading
// reds changes nothing, so one pair remains, with the left piece as tileA.
TEST(PossibleSwaps, OnlyNeighboursThatCompleteARun) {
  BoardFixture f(MakeLevel("R R G R"));
  auto swaps = f.board->DetectPossibleSwaps();
  ASSERT_EQ(swaps.size(), 1u);
  EXPECT_EQ(swaps[0].tileA, f.At(2, 0));
  EXPECT_EQ(swaps[0].tileB, f.At(3, 0));
  EXPECT_EQ(f.board->possibleSwaps, swaps);  // stored after the layout
  EXPECT_EQ(Picture(*f.board), "R R G R");   // the trial exchanges are undone
}

// A swap needs a piece on both sides, so the red behind the gap cannot move into it. In a column
// the upper piece is tileA, which lists a pair once, from its upper cell.
TEST(PossibleSwaps, EmptyNeighboursAndTheLastColumnAndRowGiveNone) {
  BoardFixture empty(MakeLevel("R R . R"));
  EXPECT_TRUE(empty.board->DetectPossibleSwaps().empty());
  BoardFixture column(MakeLevel("R / R / G / R"));
  auto swaps = column.board->DetectPossibleSwaps();
  ASSERT_EQ(swaps.size(), 1u);
  EXPECT_EQ(swaps[0].tileA, column.At(0, 2));
  EXPECT_EQ(swaps[0].tileB, column.At(0, 3));
}

TEST(PossibleSwaps, BlocksCollectablesAndIceTakePartLikeAnyPiece) {
  BoardFixture f(MakeLevel("R R X R / B B c B / G B[Ice] G G / Y R Y R"));
  auto swaps = f.board->DetectPossibleSwaps();
  auto has = [&](Tile* a, Tile* b) {
    for (auto& s : swaps)
      if (s.tileA == a && s.tileB == b) return true;
    return false;
  };
  EXPECT_TRUE(has(f.At(2, 0), f.At(3, 0)));  // the chocolate moved aside completes R R R
  EXPECT_TRUE(has(f.At(2, 1), f.At(3, 1)));  // the cherry moved aside completes B B B
  // Exchanging them turns the row G B G G into B G G G.
  EXPECT_TRUE(has(f.At(0, 2), f.At(1, 2)));  // ice is not looked at here
}

}  // namespace
