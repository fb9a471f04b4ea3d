// GameBoard: the single-cell run test and the list of swaps that would make a match.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "board/GameBoard.h"

namespace Tilecraft::Game::Common {
namespace {
bool SameCandyColor(const Tile* t, CandyColor c) {
  const Candy* candy = AsCandy(t);
  return candy && candy->color == c;
}

// The cell at p (colour numbers, a border around the grid) lies in a run of three: two cells next
// to it on one line, both on one side or one on each, have its colour.
// Every neighbour is read and combined with bitwise operators: colours are random, so branching on
// each comparison mispredicts often, which costs more than the reads.
[[gnu::always_inline]] inline bool RunThrough(const int8_t* p, int stride) {
  const int8_t c = *p;
  const int l = p[-1] == c, r = p[1] == c, u = p[-stride] == c, d = p[stride] == c;
  const int ll = p[-2] == c, rr = p[2] == c, uu = p[-2 * stride] == c, dd = p[2 * stride] == c;
  return ((c >= 0) & ((l & (r | ll)) | (r & rr) | (u & (d | uu)) | (d & dd))) != 0;
}
}  // namespace

bool GameBoard::HasMatch(int x, int y) const { return HasHorizontalMatch(x, y) || HasVerticalMatch(x, y); }

bool GameBoard::HasHorizontalMatch(int x, int y) const {
  const Candy* candy = AsCandy(GetTile(x, y));
  if (!candy || candy->color == CandyColor::Purple) return false;
  int count = 1;
  // No bounds check here: the walk relies on GetTile giving no candy outside the grid. With the
  // same colour at x 1, 2 and 3, starting from 2 counts 1 + 1 + 1 = 3.
  for (int i = x - 1; SameCandyColor(GetTile(i, y), candy->color); --i) ++count;
  for (int i = x + 1; SameCandyColor(GetTile(i, y), candy->color); ++i) ++count;
  return count >= 3;
}

bool GameBoard::HasVerticalMatch(int x, int y) const {
  const Candy* candy = AsCandy(GetTile(x, y));
  if (!candy || candy->color == CandyColor::Purple) return false;
  int count = 1;
  for (int j = y - 1; SameCandyColor(GetTile(x, j), candy->color); --j) ++count;
  for (int j = y + 1; SameCandyColor(GetTile(x, j), candy->color); ++j) ++count;
  return count >= 3;
}

std::vector<Swap> GameBoard::DetectPossibleSwaps() {
  std::vector<Swap> out;
  DetectPossibleSwaps(out);
  return out;
}

void GameBoard::DetectPossibleSwaps(std::vector<Swap>& out) {
  out.clear();
  const int w = Width(), h = Height();
  if (static_cast<int>(tiles.size()) != w * h || tiles.Width() != w) return;
  // Room for every neighbouring pair: the list never grows after the first search.
  out.reserve(static_cast<size_t>(2 * w * h));
  // The same test as swapping the two pieces in tiles and asking HasMatch of both cells, on the
  // board's kept colour numbers (bordered, so no bounds are tested). A pair's answer depends only
  // on the cells up to two away from either of its cells along a row or a column, so only the
  // pairs with a cell that near a changed cell are tested again; the others keep their answer.
  const int stride = tiles.Stride();
  const size_t bordered = static_cast<size_t>(stride * (h + 2 * TileGrid::kBorder));
  // Tested on a copy of the colours, swapped in place and back.
  swapColors_.assign(tiles.Colors(), tiles.Colors() + bordered);
  int8_t* color = swapColors_.data();
  auto test = [&](int a, int b) {
    const int8_t ca = color[a], cb = color[b];
    color[a] = cb;
    color[b] = ca;
    const bool makes = (ca != TileGrid::kEmpty) & (cb != TileGrid::kEmpty) &
                       (RunThrough(color + a, stride) | RunThrough(color + b, stride));
    color[a] = ca;
    color[b] = cb;
    return makes;
  };
  if (w <= 64)
    SearchSwapsByRowMasks(out, test);
  else
    SearchSwapsByCells(out, test);
}

template <class Test>
void GameBoard::SearchSwapsByRowMasks(std::vector<Swap>& out, Test& test) {
  // Per row a mask of stale cells (two rows of padding above and below) and of the answers: bit x
  // of hitsRight_ for the pair (x, x + 1), of hitsDown_ for (x, y) and (x, y + 1). Walking the set
  // bits of a mask costs a branch per bit, not per cell.
  const int w = Width(), h = Height(), stride = tiles.Stride();
  const bool resized = swapHitsRight_.size() != static_cast<size_t>(h) || swapWidth_ != w;
  if (resized) {
    swapWidth_ = w;
    swapHitsRight_.assign(static_cast<size_t>(h), 0);
    swapHitsDown_.assign(static_cast<size_t>(h), 0);
    swapStaleRows_.assign(static_cast<size_t>(h + 4), 0);
    swapFound_.resize(static_cast<size_t>(2 * w * h + 2));
  }
  uint64_t* stale = swapStaleRows_.data() + 2;
  const bool all = tiles.TakeChanges([&](size_t i) {
    const int x = tiles.CellX(i), y = tiles.CellY(i);
    const uint64_t bit = uint64_t{1} << x;
    stale[y] |= x >= 2 ? uint64_t{0x1F} << (x - 2) : uint64_t{0x1F} >> (2 - x);
    stale[y - 2] |= bit, stale[y - 1] |= bit, stale[y + 1] |= bit, stale[y + 2] |= bit;
  }) || resized;
  const uint64_t cells = w == 64 ? ~uint64_t{0} : (uint64_t{1} << w) - 1;
  Swap* found = swapFound_.data();
  size_t n = 0;
  for (int y = 0; y < h; ++y) {
    const uint64_t s = all ? cells : stale[y], below = all ? cells : stale[y + 1];
    const uint64_t testRight = (s | (s >> 1)) & (cells >> 1);
    const uint64_t testDown = y < h - 1 ? (s | below) & cells : 0;
    uint64_t right = swapHitsRight_[static_cast<size_t>(y)] & ~testRight;
    uint64_t down = swapHitsDown_[static_cast<size_t>(y)] & ~testDown;
    const int a = tiles.Bordered(0, y);
    for (uint64_t m = testRight; m; m &= m - 1) {
      const int x = std::countr_zero(m);
      right |= static_cast<uint64_t>(test(a + x, a + x + 1)) << x;
    }
    for (uint64_t m = testDown; m; m &= m - 1) {
      const int x = std::countr_zero(m);
      down |= static_cast<uint64_t>(test(a + x, a + x + stride)) << x;
    }
    swapHitsRight_[static_cast<size_t>(y)] = right;
    swapHitsDown_[static_cast<size_t>(y)] = down;
    // Each pair written, and kept by counting it only when it makes a match.
    Tile* const* row = tiles.begin() + static_cast<ptrdiff_t>(y) * w;
    const int next = y < h - 1 ? w : 0;
    for (uint64_t m = right | down; m; m &= m - 1) {
      const int x = std::countr_zero(m);
      found[n] = {row[x], row[x + 1]};
      n += (right >> x) & 1;
      found[n] = {row[x], row[x + next]};
      n += (down >> x) & 1;
    }
  }
  std::fill(swapStaleRows_.begin(), swapStaleRows_.end(), 0);
  out.assign(found, found + n);
}

template <class Test>
void GameBoard::SearchSwapsByCells(std::vector<Swap>& out, Test& test) {
  // Rows too long for a mask: a stale mark and the answers per bordered cell.
  const int w = Width(), h = Height(), stride = tiles.Stride();
  const size_t bordered = static_cast<size_t>(stride * (h + 2 * TileGrid::kBorder));
  const bool resized = swapHits_.size() != bordered;
  if (resized) {
    swapHits_.assign(bordered, 0);
    swapStale_.assign(bordered, 0);
  }
  const bool all = tiles.TakeChanges([&](size_t i) {
    uint8_t* s = &swapStale_[static_cast<size_t>(tiles.Bordered(i))];
    s[0] = s[-1] = s[-2] = s[1] = s[2] = 1;
    s[-stride] = s[-2 * stride] = s[stride] = s[2 * stride] = 1;
  }) || resized;
  for (int y = 0; y < h; ++y) {
    int a = tiles.Bordered(0, y);
    Tile* const* row = tiles.begin() + static_cast<ptrdiff_t>(y) * w;
    for (int x = 0; x < w; ++x, ++a) {
      uint8_t& hits = swapHits_[static_cast<size_t>(a)];
      // Every pair holding this cell is settled once its right and lower pairs are: the left and
      // upper ones came before.
      const bool stale = all || swapStale_[static_cast<size_t>(a)];
      swapStale_[static_cast<size_t>(a)] = 0;
      if (x < w - 1 && (stale || swapStale_[static_cast<size_t>(a + 1)]))
        hits = static_cast<uint8_t>((hits & ~1) | (test(a, a + 1) ? 1 : 0));
      if (y < h - 1 && (stale || swapStale_[static_cast<size_t>(a + stride)]))
        hits = static_cast<uint8_t>((hits & ~2) | (test(a, a + stride) ? 2 : 0));
      if (hits & 1) out.push_back({row[x], row[x + 1]});
      if (hits & 2) out.push_back({row[x], row[x + w]});
    }
  }
}

}  // namespace Tilecraft::Game::Common
