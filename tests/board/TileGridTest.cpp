// The board's compact grid (colour and kinds per cell, kind counts) stays what its pieces say
// through whole games, and what is kept between passes (a detector's runs per line, the swap
// search's answers per pair) equals what a fresh look at the board finds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardFixture.h"

namespace {

using namespace BoardTest;
using namespace Tilecraft::Game::Common;

// Random candies with now and then a special candy, a block, chocolate, a collectable or a hole.
std::string MixedBoard(Engine::Random& r, int w, int h) {
  static const char* const kCells[] = {"?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
                                       "?", "?", "?", "h", "v", "w", "*", "M", "X", "U", "c", "#", "."};
  std::string text;
  for (int y = 0; y < h; ++y) {
    if (y) text += " / ";
    for (int x = 0; x < w; ++x) {
      if (x) text += ' ';
      text += kCells[r.Range(0, static_cast<int>(std::size(kCells)))];
    }
  }
  return text;
}

// Every pair whose exchange makes a run of three, by swapping the pieces and counting along lines.
std::vector<Swap> PlainSwaps(const GameBoard& b) {
  const int w = b.Width(), h = b.Height();
  std::vector<Tile*> cells = b.tiles.Pieces();
  auto color = [&](int x, int y) {
    return x < 0 || y < 0 || x >= w || y >= h ? -1 : MatchDetector::MatchColor(cells[x + y * w]);
  };
  auto runThrough = [&](int x, int y) {
    const int c = color(x, y);
    if (c < 0) return false;
    for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
      int n = 1;
      for (int i = 1; color(x - i * dx, y - i * dy) == c; ++i) ++n;
      for (int i = 1; color(x + i * dx, y + i * dy) == c; ++i) ++n;
      if (n >= 3) return true;
    }
    return false;
  };
  std::vector<Swap> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (auto [bx, by] : {std::pair{x + 1, y}, std::pair{x, y + 1}}) {
        if (bx >= w || by >= h || !cells[x + y * w] || !cells[bx + by * w]) continue;
        std::swap(cells[x + y * w], cells[bx + by * w]);
        const bool makes = runThrough(x, y) || runThrough(bx, by);
        std::swap(cells[x + y * w], cells[bx + by * w]);
        if (makes) out.push_back({cells[x + y * w], cells[bx + by * w]});
      }
  return out;
}

void ExpectGridMatchesPieces(const GameBoard& b, const std::string& where) {
  const TileKind kinds[] = {TileKind::Candy,     TileKind::StripedCandy, TileKind::WrappedCandy,
                            TileKind::ColorBomb, TileKind::SpecialBlock, TileKind::Marshmallow,
                            TileKind::Chocolate, TileKind::Unbreakable,  TileKind::Collectable};
  for (size_t i = 0; i < b.tiles.size(); ++i)
    ASSERT_EQ(b.tiles.ColorAt(i), TileGrid::ColorOf(b.tiles[i])) << where << ", cell " << i;
  for (TileKind k : kinds) {
    int n = 0;
    for (const Tile* t : b.tiles) n += t && t->Is(k) ? 1 : 0;
    EXPECT_EQ(b.tiles.CountOf(k), n) << where << ", kind " << static_cast<int>(k);
  }
}

void ExpectSameRuns(const std::vector<MatchGrid::Run>& got, const std::vector<MatchGrid::Run>& want,
                    const std::string& where) {
  ASSERT_EQ(got.size(), want.size()) << where;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].line, want[i].line) << where << ", run " << i;
    EXPECT_EQ(got[i].start, want[i].start) << where << ", run " << i;
    EXPECT_EQ(got[i].end, want[i].end) << where << ", run " << i;
  }
}

TEST(TileGrid, KeptGridRunsAndSwapsEqualAFreshLookThroughWholeGames) {
  Engine::Random r(31);
  int moves = 0;
  // The last game's rows are longer than a mask of 64 cells.
  for (int game = 0; game < 13; ++game) {
    const int w = game < 12 ? r.Range(5, 10) : 66, h = game < 12 ? r.Range(5, 10) : 5;
    const std::string text = MixedBoard(r, w, h);
    BoardFixture f(MakeLevel(text), 100 + static_cast<uint64_t>(game));
    GameBoard& b = *f.board;
    MatchGrid kept;  // built after every move, as a resolution pass builds its own
    for (int move = 0; move < 40; ++move) {
      const std::string where = text + ", move " + std::to_string(move);
      ExpectGridMatchesPieces(b, where);
      kept.Build(b);
      MatchGrid fresh;
      fresh.Build(b);
      ExpectSameRuns(kept.RowRuns(), fresh.RowRuns(), where + ", rows");
      ExpectSameRuns(kept.ColumnRuns(), fresh.ColumnRuns(), where + ", columns");
      EXPECT_EQ(kept.Crossings(), fresh.Crossings()) << where;
      std::vector<Swap> swaps;
      b.DetectPossibleSwaps(swaps);
      ASSERT_EQ(swaps, PlainSwaps(b)) << where;
      if (swaps.empty()) break;
      b.ResolveSwapNow(swaps[static_cast<size_t>(r.Range(0, static_cast<int>(swaps.size())))]);
      ++moves;
    }
  }
  EXPECT_GT(moves, 200) << "the games must really be played";
}

TEST(TileGrid, RunsAndSwapsOnLinesLongerThanAMaskFollowEveryWrite) {
  Engine::Random r(66);
  int runs = 0;
  for (auto [w, h] : {std::pair{64, 4}, std::pair{66, 4}, std::pair{4, 66}}) {
    BoardFixture f(MakeLevel(MixedBoard(r, w, h)));
    GameBoard& b = *f.board;
    MatchGrid kept;
    for (int step = 0; step < 60; ++step) {
      const std::string where = std::to_string(w) + " x " + std::to_string(h) + ", step " + std::to_string(step);
      kept.Build(b);
      MatchGrid fresh;
      fresh.Build(b);
      ExpectSameRuns(kept.RowRuns(), fresh.RowRuns(), where + ", rows");
      ExpectSameRuns(kept.ColumnRuns(), fresh.ColumnRuns(), where + ", columns");
      runs += static_cast<int>(fresh.RowRuns().size() + fresh.ColumnRuns().size());
      std::vector<Swap> swaps;
      b.DetectPossibleSwaps(swaps);
      ASSERT_EQ(swaps, PlainSwaps(b)) << where;
      // Two cells exchanged, or one emptied, somewhere on the board.
      const size_t i = static_cast<size_t>(r.Range(0, w * h)), j = static_cast<size_t>(r.Range(0, w * h));
      if (step % 5 == 4)
        b.tiles[i] = nullptr;
      else
        b.tiles.Swap(i, j);
    }
  }
  EXPECT_GT(runs, 20) << "the writes must make runs";
}

TEST(TileGrid, WritesAndTrialSwapsKeepColoursKindsAndCounts) {
  BoardFixture f(MakeLevel("R G X / X B M / h . R"));
  GameBoard& b = *f.board;
  TileGrid& g = b.tiles;
  ExpectGridMatchesPieces(b, "laid out");
  EXPECT_EQ(g.CountOf(TileKind::Chocolate), 2);
  g.TakeChanges([](size_t) {});  // start from no change
  const std::vector<Tile*> before = g.Pieces();
  const uint64_t stamp = g.Stamp();
  g.TrialSwap(0, 2);  // a look: undone at once, nothing reported as changed
  EXPECT_EQ(g.ColorAt(0), TileGrid::kNoMatch);
  g.TrialSwap(0, 2);
  EXPECT_EQ(g.Pieces(), before);
  EXPECT_EQ(g.Stamp(), stamp);
  g.Move(2, 7);  // chocolate falls onto the empty cell
  EXPECT_EQ(g[7], before[2]);
  EXPECT_EQ(g[2], nullptr);
  EXPECT_EQ(g.ColorAt(2), TileGrid::kEmpty);
  EXPECT_TRUE(g.ColumnChangedSince(2, stamp));
  EXPECT_FALSE(g.ColumnChangedSince(0, stamp));
  ExpectGridMatchesPieces(b, "after a move");
  g[3] = nullptr;  // a chocolate destroyed
  EXPECT_EQ(g.CountOf(TileKind::Chocolate), 1);
  g.Swap(0, 1);
  ExpectGridMatchesPieces(b, "after a swap");
  std::vector<size_t> changed;
  EXPECT_FALSE(g.TakeChanges([&](size_t i) { changed.push_back(i); }));
  EXPECT_EQ(changed, (std::vector<size_t>{7, 2, 3, 0, 1})) << "each cell once, in the order it first changed";
  changed.clear();
  g.TakeChanges([&](size_t i) { changed.push_back(i); });
  EXPECT_TRUE(changed.empty()) << "taken changes are forgotten";
}

}  // namespace

namespace {

TEST(TileGrid, RunsAreFoundAtBothEndsOfLinesOfEveryLength) {
  for (int length : {3, 9, 63, 64, 65, 70}) {
    // Red run at the start, yellow at the end, blue and green in between (never three alike).
    std::string row;
    for (int x = 0; x < length; ++x) {
      const bool red = x<3, yellow = length> 6 && x >= length - 4;
      row += std::string(x ? " " : "") + (red ? "R" : yellow ? "Y" : x % 2 ? "G" : "B");
    }
    BoardFixture f(MakeLevel(row + " / " + row));
    MatchGrid grid;
    grid.Build(*f.board);
    std::vector<std::pair<int, int>> runs;
    for (const MatchGrid::Run& r : grid.RowRuns()) runs.push_back({r.start, r.end});
    std::vector<std::pair<int, int>> want{{0, 3}, {0, 3}};
    if (length > 6) want = {{0, 3}, {length - 4, length}, {0, 3}, {length - 4, length}};
    EXPECT_EQ(runs, want) << "length " << length;
    EXPECT_TRUE(grid.ColumnRuns().empty()) << "length " << length;

    // The same line as a column (two columns side by side: a row per cell).
    std::string column;
    for (size_t at = 0; at < row.size(); at += 2) column += std::string(at ? " / " : "") + row[at] + " " + row[at];
    BoardFixture tall(MakeLevel(column));
    grid.Build(*tall.board);
    runs.clear();
    for (const MatchGrid::Run& r : grid.ColumnRuns()) runs.push_back({r.start, r.end});
    EXPECT_EQ(runs, want) << "column length " << length;
  }
}

TEST(TileGrid, PiecesFallIntoTheLowestFreeCellOfColumnsOfEveryHeight) {
  for (int height : {3, 9, 64, 65, 70}) {
    // Column 0: a red piece at the top, a hole under it, then empty cells to the bottom. Column 1
    // is full; then its middle piece is taken.
    std::string text;
    for (int y = 0; y < height; ++y)
      text += std::string(y ? " / " : "") + (y == 0 ? "R" : y == 1 ? "#" : "_") + " " + (y % 2 ? "G" : "B");
    BoardFixture f(MakeLevel(text));
    GameBoard& b = *f.board;
    const int middle = height / 2;
    Tile* red = b.GetTile(0, 0);
    Tile* above = b.GetTile(1, middle - 1);
    b.tiles[static_cast<size_t>(1 + middle * 2)] = nullptr;
    b.ApplyGravityInternal();
    EXPECT_EQ(b.GetTile(0, height - 1), red) << "height " << height;
    EXPECT_EQ(b.GetTile(0, 1), nullptr) << "the hole stays empty, height " << height;
    EXPECT_EQ(b.GetTile(1, middle), above) << "height " << height;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < 2; ++x) {
        if (x || y != 1) {
          EXPECT_NE(b.GetTile(x, y), nullptr) << x << "," << y << " of height " << height;
        }
      }
    }
    ExpectGridMatchesPieces(b, "height " + std::to_string(height));
  }
}

}  // namespace
