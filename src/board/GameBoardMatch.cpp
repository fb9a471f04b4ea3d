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
  // MatchColor number per cell: equal numbers (not -1) are the same colour.
  std::vector<int8_t>& color = swapColors_;
  color.resize(tiles.size());
  for (size_t i = 0; i < tiles.size(); ++i) color[i] = static_cast<int8_t>(MatchDetector::MatchColor(tiles[i]));
  auto hasRun = [&](int x, int y) {
    const int8_t c = color[x + y * w];
    if (c < 0) return false;
    int across = 1;
    for (int i = x - 1; i >= 0 && color[i + y * w] == c; --i) ++across;
    for (int i = x + 1; i < w && color[i + y * w] == c; ++i) ++across;
    if (across >= 3) return true;
    int down = 1;
    for (int j = y - 1; j >= 0 && color[x + j * w] == c; --j) ++down;
    for (int j = y + 1; j < h && color[x + j * w] == c; ++j) ++down;
    return down >= 3;
  };
  auto tryPair = [&](int x, int y, int bx, int by) {
    const int ia = x + y * w, ib = bx + by * w;
    if (!tiles[ib]) return;
    std::swap(color[ia], color[ib]);
    bool makes = hasRun(x, y) || hasRun(bx, by);
    std::swap(color[ia], color[ib]);
    if (makes) out.push_back({tiles[ia], tiles[ib]});
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!tiles[x + y * w]) continue;
      if (x < w - 1) tryPair(x, y, x + 1, y);
      if (y < h - 1) tryPair(x, y, x, y + 1);
    }
  }
}

}  // namespace Tilecraft::Game::Common
