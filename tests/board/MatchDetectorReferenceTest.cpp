// The detectors, the single-cell run test and the possible swaps are written for speed (tested in
// place, given up early, no lists for cells that fail). Here they are compared, on many random
// boards full of colours, specials, blocks, gaps and holes, with the plain definitions written the
// slow way: every match, its pieces and their order, and every swap must be the same.
#include <gtest/gtest.h>

#include "BoardFixture.h"

namespace {

using namespace BoardTest;

// --- The plain definitions ---

std::vector<Match> ReferenceLines(const GameBoard& board, bool horizontal) {
  std::vector<Match> out;
  const int lines = horizontal ? board.Height() : board.Width();
  const int length = horizontal ? board.Width() : board.Height();
  // Rows and columns share one scan: `line` picks the row or column and `i` runs along it, and
  // this lambda turns the pair into x and y.
  auto at = [&](int line, int i) { return horizontal ? board.GetTile(i, line) : board.GetTile(line, i); };
  for (int line = 0; line < lines; ++line) {
    int i = 0;
    // The last start that can still hold three cells is length - 3. On a line R R R R G the start
    // at 0 grows to j = 4 and the scan goes on from 4, so four alike give one match of four, not
    // two overlapping ones.
    while (i < length - 2) {
      auto* first = dynamic_cast<const Candy*>(at(line, i));
      if (first && MatchDetector::IsTheSameColor(at(line, i + 1), first->color) &&
          MatchDetector::IsTheSameColor(at(line, i + 2), first->color)) {
        Match m;
        m.type = horizontal ? MatchType::Horizontal : MatchType::Vertical;
        m.AddTile(at(line, i));
        int j = i + 1;
        while (j < length) {
          auto* next = dynamic_cast<const Candy*>(at(line, j));
          if (!next || next->color != first->color) break;
          m.AddTile(at(line, j));
          ++j;
        }
        out.push_back(std::move(m));
        i = j;
      } else {
        ++i;
      }
    }
  }
  return out;
}

// Tries each candy as the origin of each shape and adds a match per fit without dropping overlaps,
// so one origin can appear in several matches. The nesting (rows, columns, shapes) fixes the order
// that ExpectSameMatches compares index by index.
std::vector<Match> ReferenceShapes(const GameBoard& board, const std::vector<MatchShape>& shapes, MatchType type) {
  std::vector<Match> out;
  for (int y = 0; y < board.Height(); ++y) {
    for (int x = 0; x < board.Width(); ++x) {
      auto* origin = dynamic_cast<const Candy*>(board.GetTile(x, y));
      if (!origin) continue;
      for (const MatchShape& shape : shapes) {
        auto list = MatchDetector::GetShapedTiles(board, {x, y}, shape.offsets);
        if (!list || !MatchDetector::IsTheSameColor(origin->color, *list)) continue;
        Match m;
        m.type = type;
        m.AddTile(board.GetTile(x, y));
        m.AddTiles(*list);
        for (auto [start, dir] : shape.arms) {
          // An arm is followed from one step beyond its start cell for as long as the colour
          // holds. With origin (2,2), start (0,2) and dir (0,1) the first cell tried is (2,5).
          Pos p = Pos{x, y} + start + dir;
          while (board.InGrid(p.x, p.y) && MatchDetector::IsTheSameColor(board.GetTile(p.x, p.y), origin->color)) {
            m.AddTile(board.GetTile(p.x, p.y));
            p = p + dir;
          }
        }
        out.push_back(std::move(m));
      }
    }
  }
  return out;
}

// Counts the cells of one colour in line with (x, y), looking both ways along (dx, dy); the cell
// itself counts once. A cell without a candy, or with a Purple one, gives 0 and so stays below the
// 3 that callers ask for. For R R G R along a row, x = 1 gives 2 and x = 3 gives 1.
int ReferenceRun(const GameBoard& board, int x, int y, int dx, int dy) {
  auto* candy = dynamic_cast<const Candy*>(board.GetTile(x, y));
  if (!candy || candy->color == CandyColor::Purple) return 0;
  auto same = [&](int cx, int cy) {
    auto* c = dynamic_cast<const Candy*>(board.GetTile(cx, cy));
    return c && c->color == candy->color;
  };
  int count = 1;
  // Neither loop checks bounds: a cell without a candy ends it, so GetTile has to answer null
  // outside the grid.
  for (int i = 1; same(x - i * dx, y - i * dy); ++i) ++count;
  for (int i = 1; same(x + i * dx, y + i * dy); ++i) ++count;
  return count;
}

std::vector<Swap> ReferenceSwaps(GameBoard& board) {
  std::vector<Swap> out;
  const int w = board.Width(), h = board.Height();
  auto matchAt = [&](int x, int y) {
    return ReferenceRun(board, x, y, 1, 0) >= 3 || ReferenceRun(board, x, y, 0, 1) >= 3;
  };
  auto tryPair = [&](int x, int y, int bx, int by) {
    auto a = board.tiles[static_cast<size_t>(x + y * w)];
    auto b = board.tiles[static_cast<size_t>(bx + by * w)];
    // The pieces are read into plain pointers before the exchange, since the restore and the
    // reported Swap need the original two.
    Tile* pieceA = a;
    Tile* pieceB = b;
    if (!pieceB) return;
    a = pieceB;
    b = pieceA;
    bool makes = matchAt(x, y) || matchAt(bx, by);
    a = pieceA;
    b = pieceB;
    if (makes) out.push_back({pieceA, pieceB});
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Trying right, then down, row by row sets the order of the list, which the test compares in
      // order, and meets each neighbouring pair once. tryPair checks just its second cell for a
      // piece because the first is checked here.
      if (!board.tiles[x + y * w]) continue;
      if (x < w - 1) tryPair(x, y, x + 1, y);
      if (y < h - 1) tryPair(x, y, x, y + 1);
    }
  }
  return out;
}

// --- Random boards ---

// Mostly three colours, so runs, T and L shapes and long arms are common; every other kind of cell
// now and then.
std::string RandomBoardText(Engine::Random& r, int w, int h) {
  static const char* const kCells[] = {"R", "R", "R", "R", "R", "G", "G",      "G",       "G", "B",
                                       "B", "B", "B", "P", "Y", "h", "v",      "w",       "*", "M",
                                       "X", "U", "c", ".", "#", "_", "R[Ice]", "G[Honey]"};
  const int n = static_cast<int>(std::size(kCells));
  std::string text;
  for (int y = 0; y < h; ++y) {
    if (y) text += " / ";
    for (int x = 0; x < w; ++x) {
      if (x) text += ' ';
      // Range excludes its upper bound, so n stays within the array. Repeats are the weights: of
      // the 28 entries six are red, counting the iced one, five green and four blue.
      text += kCells[r.Range(0, n)];
    }
  }
  return text;
}

void ExpectSameMatches(const std::vector<Match>& got, const std::vector<Match>& want, const std::string& board) {
  ASSERT_EQ(got.size(), want.size()) << board;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].type, want[i].type) << board << " match " << i;
    EXPECT_EQ(got[i].tiles, want[i].tiles) << board << " match " << i;
  }
}

TEST(MatchDetectorReference, EveryResultEqualsThePlainDefinition) {
  Engine::Random r(2024);
  int matchesSeen = 0, shapesSeen = 0, swapsSeen = 0;
  for (int round = 0; round < 200; ++round) {
    const int w = r.Range(3, 10), h = r.Range(3, 10);
    const std::string text = RandomBoardText(r, w, h);
    BoardFixture f(MakeLevel(text));
    GameBoard& b = *f.board;
    // The fixture's striped and wrapped candies are Purple; give them real colours too.
    const CandyColor colors[] = {CandyColor::Red, CandyColor::Green, CandyColor::Blue, CandyColor::Purple};
    // The new colours are not in `text`, which failures print; to get the same board back, the
    // seeded run has to be repeated from its start.
    for (Tile* t : b.tiles)
      if (IsStriped(t) || IsWrapped(t)) static_cast<Candy*>(t)->color = colors[r.Range(0, 4)];
    b.tiles.Refresh();  // the grid keeps each piece's colour: tell it they changed in place

    auto horizontal = b.horizontalMatchDetector.DetectMatches(b);
    auto vertical = b.verticalMatchDetector.DetectMatches(b);
    auto tShaped = b.tShapedMatchDetector.DetectMatches(b);
    auto lShaped = b.lShapedMatchDetector.DetectMatches(b);
    ExpectSameMatches(horizontal, ReferenceLines(b, true), text);
    ExpectSameMatches(vertical, ReferenceLines(b, false), text);
    ExpectSameMatches(tShaped, ReferenceShapes(b, TshapedMatchDetector::Shapes(), MatchType::TShaped), text);
    ExpectSameMatches(lShaped, ReferenceShapes(b, LshapedMatchDetector::Shapes(), MatchType::LShaped), text);
    matchesSeen += static_cast<int>(horizontal.size() + vertical.size());
    shapesSeen += static_cast<int>(tShaped.size() + lShaped.size());

    // Goes one cell beyond each edge, so the run tests are also asked about cells outside the
    // grid, where the reference gives 0 and the answer must be false.
    for (int y = -1; y <= h; ++y) {
      for (int x = -1; x <= w; ++x) {
        const bool across = ReferenceRun(b, x, y, 1, 0) >= 3, down = ReferenceRun(b, x, y, 0, 1) >= 3;
        EXPECT_EQ(b.HasHorizontalMatch(x, y), across) << text << " at " << x << "," << y;
        EXPECT_EQ(b.HasVerticalMatch(x, y), down) << text << " at " << x << "," << y;
        EXPECT_EQ(b.HasMatch(x, y), across || down) << text << " at " << x << "," << y;
      }
    }

    const std::vector<Tile*> before = b.tiles.Pieces();
    auto swaps = b.DetectPossibleSwaps();
    EXPECT_EQ(swaps, ReferenceSwaps(b)) << text;
    EXPECT_EQ(b.tiles.Pieces(), before) << "the swap test must leave the grid as it was: " << text;
    swapsSeen += static_cast<int>(swaps.size());
  }
  // The boards must really exercise the detectors.
  EXPECT_GT(matchesSeen, 100);
  EXPECT_GT(shapesSeen, 25);
  EXPECT_GT(swapsSeen, 100);
}

}  // namespace
