// GameBoard: the single-cell run test and the list of swaps that would make a match.
#include <utility>

#include "board/GameBoard.h"

namespace Tilecraft::Game::Common {
namespace {
bool SameCandyColor(const Tile* t, CandyColor c) {
  const Candy* candy = AsCandy(t);
  return candy && candy->color == c;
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
  const int w = Width(), h = Height();
  if (static_cast<int>(tiles.size()) != w * h) return out;
  auto tryPair = [&](int x, int y, int bx, int by) {
    Tile*& a = tiles[x + y * w];
    Tile*& b = tiles[bx + by * w];
    if (!b) return;
    Tile* pieceA = a;
    Tile* pieceB = b;
    std::swap(a, b);
    bool makes = HasMatch(x, y) || HasMatch(bx, by);
    std::swap(a, b);
    if (makes) out.push_back({pieceA, pieceB});
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!tiles[x + y * w]) continue;
      if (x < w - 1) tryPair(x, y, x + 1, y);
      if (y < h - 1) tryPair(x, y, x, y + 1);
    }
  }
  return out;
}

}  // namespace Tilecraft::Game::Common
