// GameBoard: the single-cell run test and the list of swaps that would make a match.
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
[[gnu::always_inline]] inline bool RunThrough(const int8_t* p, int stride) {
  const int8_t c = *p;
  if (c < 0) return false;
  const bool l = p[-1] == c, r = p[1] == c, u = p[-stride] == c, d = p[stride] == c;
  return (l && (r || p[-2] == c)) || (r && p[2] == c) || (u && (d || p[-2 * stride] == c)) || (d && p[2 * stride] == c);
}
}  // namespace

bool GameBoard::HasMatch(int x, int y) const { return HasHorizontalMatch(x, y) || HasVerticalMatch(x, y); }

bool GameBoard::HasHorizontalMatch(int x, int y) const {
  const Candy* candy = AsCandy(GetTile(x, y));
  if (!candy || candy->color == CandyColor::Purple) return false;
  int count = 1;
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
  if (static_cast<int>(tiles.size()) != w * h) return;
  // Room for every neighbouring pair: the list never grows after the first search.
  out.reserve(static_cast<size_t>(2 * w * h));
  // The same test as swapping the two pieces in tiles and asking HasMatch of both cells, on one
  // MatchColor number per cell (-2 for an empty cell) with a border of two cells of -1, so no
  // bounds are tested.
  const int stride = w + 4;
  std::vector<int8_t>& color = swapColors_;
  // Another shape of board can have as many cells with its border (9 x 8 and 8 x 9): the border
  // is laid anew whenever the row length changes, not only the size.
  if (color.size() != static_cast<size_t>(stride * (h + 4)) || swapColorsStride_ != stride) {
    color.assign(static_cast<size_t>(stride * (h + 4)), -1);
    swapColorsStride_ = stride;
  }
  int8_t* origin = &color[static_cast<size_t>(2 + 2 * stride)];
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Tile* t = tiles[x + y * w];
      origin[x + y * stride] = t ? static_cast<int8_t>(MatchDetector::MatchColor(t)) : int8_t{-2};
    }
  auto tryPair = [&](int8_t* a, int8_t* b, int ia, int ib) {
    if (*b == -2) return;
    std::swap(*a, *b);
    const bool makes = RunThrough(a, stride) || RunThrough(b, stride);
    std::swap(*a, *b);
    if (makes) out.push_back({tiles[ia], tiles[ib]});
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int8_t* a = origin + x + y * stride;
      if (*a == -2) continue;
      const int ia = x + y * w;
      if (x < w - 1) tryPair(a, a + 1, ia, ia + 1);
      if (y < h - 1) tryPair(a, a + stride, ia, ia + w);
    }
  }
}

}  // namespace Tilecraft::Game::Common
