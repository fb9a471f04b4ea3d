// The combo effects: what a swap of a special candy with another special candy, or with a plain
// candy, does instead of looking for matches. tileA is the piece the dragged piece was moved onto,
// tileB the dragged piece; both have already exchanged cells when Resolve runs.
#include <algorithm>

#include "board/ComboDetector.h"
#include "board/GameBoard.h"
#include "board/Pools.h"

namespace Tilecraft::Game::Common {
namespace {

CandyColor ColorOf(const Tile* t) {
  auto* c = dynamic_cast<const Candy*>(t);
  return c ? c->color : CandyColor::Blue;
}

Engine::Vec3 CellPosition(const GameBoard& board, const Tile* t) {
  int idx = t->x + t->y * board.Width();
  return board.InGrid(t->x, t->y) ? board.tilePositions[idx] : t->GetNode()->localPosition;
}

// Every non-empty piece of the rows and then the columns, each once, with one stripe beam per
// line over the pieces it took. Rows and columns outside the board are skipped.
std::vector<Tile*> CollectLines(GameBoard& board, FxPool& fxPool, const std::vector<int>& rows,
                                const std::vector<int>& columns, const std::vector<const Tile*>& skip) {
  std::vector<Tile*> out;
  const Tile* first = nullptr;
  const Tile* last = nullptr;
  int cells = 0;
  auto take = [&](Tile* t) {
    if (!t || std::find(skip.begin(), skip.end(), t) != skip.end()) return;
    if (std::find(out.begin(), out.end(), t) != out.end()) return;
    out.push_back(t);
    if (!first) first = t;
    last = t;
    ++cells;
  };
  auto beam = [&](StripeDirection dir) {
    if (first)
      fxPool.SpawnBeam(fxPool.GetStripedCandyExplosionPool(dir), first->GetNode()->localPosition,
                       last->GetNode()->localPosition, cells);
    first = last = nullptr;
    cells = 0;
  };
  for (int y : rows)
    if (y >= 0 && y < board.Height()) {
      for (int x = 0; x < board.Width(); ++x) take(board.GetTile(x, y));
      beam(StripeDirection::Horizontal);
    }
  for (int x : columns)
    if (x >= 0 && x < board.Width()) {
      for (int y = 0; y < board.Height(); ++y) take(board.GetTile(x, y));
      beam(StripeDirection::Vertical);
    }
  return out;
}

// ColorBombWithStriped / ColorBombWithWrapped: every candy of the most common colour becomes the
// special candy `make` creates, and all of them go off together 1.5 s later.
template <class Make>
void ConvertMostColor(GameBoard& board, Make make) {
  CandyColor c = board.GetMostColor();
  std::vector<Tile*> generated;
  for (int idx = board.CellCount() - 1; idx >= 0; --idx) {
    auto* candy = dynamic_cast<Candy*>(board.GetTile(idx));
    if (!candy || candy->color != c) continue;
    int x = idx % board.Width(), y = idx / board.Width();
    board.ExplodeTileNonRecursive(candy);
    // A candy that could not be destroyed keeps its cell.
    if (board.GetTile(idx)) continue;
    if (Tile* t = make(x, y, c)) generated.push_back(t);
  }
  board.soundManager->PlaySound("ColorBomb");
  board.ExplodeGeneratedTiles(std::move(generated));
}

}  // namespace

void ColorBombCombo::Resolve(GameBoard& board, TileGrid&, FxPool& fxPool) {
  Engine::Vec3 at = CellPosition(board, tileB);
  board.ExplodeTileNonRecursive(tileA);
  board.ExplodeTileNonRecursive(tileB);
  fxPool.Spawn(fxPool.colorBombExplosionPool, at);
  board.soundManager->PlaySound("ColorBomb");
}

void ColorBombWithCandyCombo::Resolve(GameBoard& board, TileGrid& tiles, FxPool& fxPool) {
  const Tile* candy = IsCandy(tileA) ? tileA : tileB;
  const CandyColor color = ColorOf(candy);
  ColorBombCombo::Resolve(board, tiles, fxPool);
  for (int idx = board.CellCount() - 1; idx >= 0; --idx) {
    auto* c = dynamic_cast<Candy*>(board.GetTile(idx));
    if (c && c->color == color) board.ExplodeTile(c, false);
  }
  board.soundManager->PlaySound("ColorBomb");
  board.ApplyGravity();
}

void ColorBombWithStripedCandyCombo::Resolve(GameBoard& board, TileGrid& tiles, FxPool& fxPool) {
  ColorBombCombo::Resolve(board, tiles, fxPool);
  ConvertMostColor(board, [&board](int x, int y, CandyColor c) {
    bool horizontal = board.random->Range(0, 2) == 1;
    return horizontal ? board.CreateHorizontalStripedTile(x, y, c) : board.CreateVerticalStripedTile(x, y, c);
  });
}

void ColorBombWithWrappedCandyCombo::Resolve(GameBoard& board, TileGrid& tiles, FxPool& fxPool) {
  ColorBombCombo::Resolve(board, tiles, fxPool);
  ConvertMostColor(board, [&board](int x, int y, CandyColor c) { return board.CreateWrappedTile(x, y, c); });
}

void TwoColorBombCombo::Resolve(GameBoard& board, TileGrid&, FxPool&) {
  for (int idx = board.CellCount() - 1; idx >= 0; --idx) {
    Tile* t = board.GetTile(idx);
    if (IsCandy(t) || IsColorBomb(t)) board.ExplodeTile(t, false);
  }
  board.soundManager->PlaySound("ColorBomb");
  board.ApplyGravity();
}

void StripedCandyWithCandyCombo::Resolve(GameBoard& board, TileGrid&, FxPool&) {
  board.ExplodeTile(IsStriped(tileA) ? tileA : tileB, true);
  board.soundManager->PlaySound("LineVerticalHorizontal");
  board.ApplyGravity();
}

void WrappedCandyWithCandyCombo::Resolve(GameBoard& board, TileGrid&, FxPool&) {
  board.ExplodeTile(IsWrapped(tileA) ? tileA : tileB, true);
  board.soundManager->PlaySound("CandyWrap");
  board.ApplyGravity();
}

void TwoStripedCandyCombo::Resolve(GameBoard& board, TileGrid&, FxPool& fxPool) {
  const int x = tileB->x, y = tileB->y;
  for (Tile* t : CollectLines(board, fxPool, {y}, {x}, {tileA, tileB})) board.ExplodeTile(t, true);
  // The pair itself goes without setting its stripes off a second time.
  board.ExplodeTileNonRecursive(tileA);
  board.ExplodeTileNonRecursive(tileB);
  board.soundManager->PlaySound("LineVerticalHorizontal");
  board.ApplyGravity();
}

void WrappedWithStripedCandyCombo::Resolve(GameBoard& board, TileGrid&, FxPool& fxPool) {
  const int x = tileB->x, y = tileB->y;
  for (Tile* t : CollectLines(board, fxPool, {y - 1, y, y + 1}, {x - 1, x, x + 1}, {})) board.ExplodeTile(t, true);
  board.soundManager->PlaySound("LineVerticalHorizontal");
  board.ApplyGravity();
}

void TwoWrappedCandyCombo::Resolve(GameBoard& board, TileGrid&, FxPool& fxPool) {
  const int x = tileB->x, y = tileB->y;
  Engine::Vec3 at = CellPosition(board, tileB);
  std::vector<Tile*> block;
  for (int cy = y - 2; cy <= y + 2; ++cy)
    for (int cx = x - 2; cx <= x + 2; ++cx)
      if (Tile* t = board.GetTile(cx, cy)) block.push_back(t);
  for (Tile* t : block) board.ExplodeTile(t, true);
  fxPool.Spawn(fxPool.wrappedExplosionPool, at);
  board.soundManager->PlaySound("CandyWrap");
  board.ApplyGravity();
}

}  // namespace Tilecraft::Game::Common
