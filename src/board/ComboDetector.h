// Combos: swapping a special candy with another special candy, or with a plain candy, resolves a
// combo effect instead of looking for matches. GetCombo decides which (rules tried in order);
// the effects are the kinds' Resolve.
#pragma once

#include <memory>
#include <vector>

namespace Tilecraft::Game::Common {

class GameBoard;
class Tile;
class FxPool;
class TileGrid;

class Combo {
 public:
  virtual ~Combo() = default;
  Tile* tileA = nullptr;  // the piece the dragged piece was moved onto
  Tile* tileB = nullptr;  // the dragged piece
  // Runs when the swap animation ends; the two pieces have already exchanged cells.
  virtual void Resolve(GameBoard& board, TileGrid& tiles, FxPool& fxPool) = 0;
};

class ColorBombCombo : public Combo {
 public:
  // The base step shared by the colour-bomb combos.
  void Resolve(GameBoard& board, TileGrid& tiles, FxPool& fxPool) override;
};
class ColorBombWithCandyCombo : public ColorBombCombo {
 public:
  void Resolve(GameBoard& board, TileGrid& tiles, FxPool& fxPool) override;
};
class ColorBombWithStripedCandyCombo : public ColorBombCombo {
 public:
  void Resolve(GameBoard& board, TileGrid& tiles, FxPool& fxPool) override;
};
class ColorBombWithWrappedCandyCombo : public ColorBombCombo {
 public:
  void Resolve(GameBoard& board, TileGrid& tiles, FxPool& fxPool) override;
};
class TwoColorBombCombo : public ColorBombCombo {
 public:
  void Resolve(GameBoard& board, TileGrid& tiles, FxPool& fxPool) override;
};
class StripedCandyWithCandyCombo : public Combo {
 public:
  void Resolve(GameBoard& board, TileGrid& tiles, FxPool& fxPool) override;
};
class WrappedCandyWithCandyCombo : public Combo {
 public:
  void Resolve(GameBoard& board, TileGrid& tiles, FxPool& fxPool) override;
};
class TwoStripedCandyCombo : public Combo {
 public:
  void Resolve(GameBoard& board, TileGrid& tiles, FxPool& fxPool) override;
};
class TwoWrappedCandyCombo : public Combo {
 public:
  void Resolve(GameBoard& board, TileGrid& tiles, FxPool& fxPool) override;
};
class WrappedWithStripedCandyCombo : public Combo {
 public:
  void Resolve(GameBoard& board, TileGrid& tiles, FxPool& fxPool) override;
};

class ComboDetector {
 public:
  // A new combo holding the two pieces, or null for an ordinary swap (two plain candies, or any
  // pair with a special block or a collectable).
  std::unique_ptr<Combo> GetCombo(Tile* tileA, Tile* tileB) const;
};

}  // namespace Tilecraft::Game::Common
