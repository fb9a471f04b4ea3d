// Combos: the detector's table in its order, and one small board per combo effect. Boards are
// written as they stand once the swap has happened: A is the piece the dragged one was moved
// onto, B the dragged piece in its new cell.
#include <gtest/gtest.h>

#include <typeinfo>

#include "PieceHelpers.h"

namespace {

using namespace BoardTest;

TEST(Combos, TheDetectorTriesTheTableInOrder) {
  BoardFixture f(MakeLevel("* * h v w w R G X c"));
  auto at = [&](int x) { return f.At(x, 0); };
  Tile *bomb = at(0), *bomb2 = at(1), *striped = at(2), *striped2 = at(3), *wrapped = at(4), *wrapped2 = at(5),
       *candy = at(6), *candy2 = at(7), *block = at(8), *cherry = at(9);
  struct Row {
    Tile *a, *b;
    const std::type_info* kind;  // null: an ordinary swap
  };
  const Row rows[] = {
      {bomb, bomb2, &typeid(TwoColorBombCombo)},
      {bomb, wrapped, &typeid(ColorBombWithWrappedCandyCombo)},
      {wrapped, bomb, &typeid(ColorBombWithWrappedCandyCombo)},
      {bomb, striped, &typeid(ColorBombWithStripedCandyCombo)},
      {striped, bomb, &typeid(ColorBombWithStripedCandyCombo)},
      {bomb, candy, &typeid(ColorBombWithCandyCombo)},
      {candy, bomb, &typeid(ColorBombWithCandyCombo)},
      {wrapped, wrapped2, &typeid(TwoWrappedCandyCombo)},
      {wrapped, striped, &typeid(WrappedWithStripedCandyCombo)},
      {striped, wrapped, &typeid(WrappedWithStripedCandyCombo)},
      {striped, striped2, &typeid(TwoStripedCandyCombo)},
      {candy, striped, &typeid(StripedCandyWithCandyCombo)},
      {striped, candy, &typeid(StripedCandyWithCandyCombo)},
      {candy, wrapped, &typeid(WrappedCandyWithCandyCombo)},
      {wrapped, candy, &typeid(WrappedCandyWithCandyCombo)},
      {candy, candy2, nullptr},
      {bomb, block, nullptr},
      {bomb, cherry, nullptr},
      {striped, block, nullptr},
      {wrapped, cherry, nullptr},
  };
  for (const Row& r : rows) {
    auto combo = f.board->comboDetector.GetCombo(r.a, r.b);
    SCOPED_TRACE(Letter(r.a) + " with " + Letter(r.b));
    if (!r.kind) {
      EXPECT_EQ(combo, nullptr);
      continue;
    }
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(typeid(*combo), *r.kind);
    EXPECT_EQ(combo->tileA, r.a);
    EXPECT_EQ(combo->tileB, r.b);
  }
}

struct ComboCase {
  const char* name;
  const char* board;
  int ax, ay, bx, by;
  const char* after;  // the board once the combo has resolved, before anything falls
};
void PrintTo(const ComboCase& c, std::ostream* os) { *os << c.name; }

class ComboEffect : public ::testing::TestWithParam<ComboCase> {};

TEST_P(ComboEffect, ClearsWhatTheComboReaches) {
  const ComboCase& c = GetParam();
  BoardFixture f(MakeLevel(c.board));
  GameBoard& b = *f.board;
  auto combo = b.comboDetector.GetCombo(f.At(c.ax, c.ay), f.At(c.bx, c.by));
  ASSERT_NE(combo, nullptr);
  combo->Resolve(b, b.tiles, *b.fxPool);
  EXPECT_EQ(Picture(b), c.after);
  EXPECT_TRUE(b.inputLocked);  // a gravity pass is on its way
}

INSTANTIATE_TEST_SUITE_P(
    Board, ComboEffect,
    ::testing::Values(
        // Both bombs go off with their own explosions as the scan reaches them; blocks stay.
        ComboCase{"TwoColorBombs", "R U / * * / B G", 0, 1, 1, 1, ". U / . . / . ."},
        // Every red candy, and the pair.
        ComboCase{"ColorBombWithCandy", "R G R / * R B / G R Y", 1, 1, 0, 1, ". G . / . . B / G . Y"},
        // The stripe's row, whether or not three candies line up.
        ComboCase{"StripedWithCandy", "R G B / h Y O / G B R", 1, 1, 0, 1, "R G B / . . . / G B R"},
        ComboCase{"WrappedWithCandy", "R G B Y / Y w O G / G B R B / B Y G R", 2, 1, 1, 1,
                  ". . . Y / . . . G / . . . B / B Y G R"},
        // Row and column of B; the pair goes last, without its stripes firing again.
        ComboCase{"TwoStripedCross", "G Y B O / R h v G / B O Y R", 1, 1, 2, 1, "G Y . O / . . . . / B O . R"},
        ComboCase{"TwoStripedOneRow", "R h h G B", 1, 0, 2, 0, ". . . . ."},
        // Three rows and three columns round B: only the corners of a 5 x 5 board stay.
        ComboCase{"WrappedWithStriped", "R G B Y O / G B Y O R / B Y w h R / Y O R G G / O R G B Y", 3, 2, 2, 2,
                  "R . . . O / . . . . . / . . . . . / . . . . . / O . . . Y"},
        // The 5 x 5 block round B.
        ComboCase{"TwoWrapped", "R G B Y O R / G B Y O R G / B Y w w O B / Y O R G B Y / O R G B Y O / G B Y O R G", 3,
                  2, 2, 2, ". . . . . R / . . . . . G / . . . . . B / . . . . . Y / . . . . . O / G B Y O R G"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Combos, ColourBombWithStripedOrWrappedConvertsTheMostCommonColourAndSetsItOffLater) {
  for (const char* partner : {"h", "w"}) {
    SCOPED_TRACE(partner);
    BoardFixture f(MakeLevel(std::string("R R G / * ") + partner + " B / R G Y"));
    GameBoard& b = *f.board;
    auto combo = b.comboDetector.GetCombo(f.At(1, 1), f.At(0, 1));
    ASSERT_NE(combo, nullptr);
    combo->Resolve(b, b.tiles, *b.fxPool);
    // Red had three plain candies, green two: the reds are now special candies.
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 2}}) {
      std::string l = Letter(f.At(x, y));
      if (std::string(partner) == "w")
        EXPECT_EQ(l, "w");
      else
        EXPECT_TRUE(l == "h" || l == "v") << l;
    }
    EXPECT_EQ(f.At(0, 1), nullptr);
    EXPECT_EQ(f.At(1, 1), nullptr);

    // 1.5 s with input locked, then they all go off.
    f.rt.RunFor(1.4);
    EXPECT_TRUE(b.inputLocked);
    EXPECT_FALSE(b.IsSettled());
    EXPECT_TRUE(IsSpecialCandy(f.At(0, 0)));
    f.rt.RunFor(0.12);
    EXPECT_FALSE(IsSpecialCandy(f.At(0, 0)) && IsSpecialCandy(f.At(1, 0)) && IsSpecialCandy(f.At(0, 2)));
    EXPECT_TRUE(b.Settle());
    EXPECT_FALSE(b.inputLocked);
  }
}

TEST(Combos, AStripedCandyInTheBottomRowFiresWhenSwappedWithTheCandyAbove) {
  BoardFixture f(MakeLevel("R G B / Y O G / G h R"));
  GameBoard& b = *f.board;
  ASSERT_TRUE(b.RequestSwap(1, 2, 1, 1));
  EXPECT_EQ(b.currentLimit, 19);  // spent at once
  ASSERT_TRUE(f.rt.RunUntil([&] { return !b.currentlySwapping; }, 120));
  EXPECT_EQ(Picture(b), "R G B / . . . / G O R");
}

TEST(Combos, DoubleTapSetsOffStripedAndWrappedCandiesOnlyAndSpendsAMove) {
  BoardFixture f(MakeLevel("R G B Y / h O G R / G B w Y / B Y G R"));
  GameBoard& b = *f.board;
  EXPECT_TRUE(b.RequestDoubleTap(1, 0));  // a plain candy: nothing
  EXPECT_EQ(b.currentLimit, 20);
  EXPECT_EQ(Letter(f.At(1, 0)), "G");
  ASSERT_TRUE(b.RequestDoubleTap(0, 1));
  EXPECT_EQ(b.currentLimit, 19);
  EXPECT_EQ(Picture(b), "R G B Y / . . . . / G B w Y / B Y G R");
  ASSERT_TRUE(b.Settle());
}

}  // namespace

namespace {

using namespace BoardTest;

TEST(Combos, TheMostCommonColourCountsPlainCandiesOnlyAndNeverPurple) {
  BoardFixture f(MakeLevel("P P P h h w / R Y Y R G B"));
  EXPECT_EQ(f.board->GetMostColor(), CandyColor::Red);  // ties go to the earlier colour of the five
  BoardFixture none(MakeLevel("P h / w *"));
  EXPECT_EQ(none.board->GetMostColor(), CandyColor::Blue);
}

}  // namespace
