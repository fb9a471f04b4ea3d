// The board's cells: the piece in each (null for an empty cell) and, kept true on every write, a
// compact copy of what the rules read per cell, so detection and the swap search never go back to
// the piece objects: the colour a cell matches with (bordered, one byte) and its piece's kind bits,
// with a count per kind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "board/MatchDetector.h"
#include "board/Tile.h"

namespace Tilecraft::Game::Common {

class TileGrid {
 public:
  // Colour numbers: a candy's CandyColor (Purple excepted) matches; these never do.
  static constexpr int8_t kNoMatch = -1;  // a piece that matches nothing, and the border
  static constexpr int8_t kEmpty = -2;    // no piece
  static constexpr int kBorder = 2;       // border cells on every side: offsets up to 2 need no bounds test

  // A writable cell: it reads as its piece, and assigning it keeps the compact grid true. It names
  // the cell, not the piece: `auto c = tiles[i]` reads whatever the cell holds later, so keep a
  // piece as `Tile* t = tiles[i]`.
  class Cell {
   public:
    operator Tile*() const { return grid_->pieces_[i_]; }
    Tile* operator->() const { return grid_->pieces_[i_]; }
    Cell& operator=(Tile* t) {
      grid_->Set(i_, t);
      return *this;
    }
    Cell& operator=(const Cell& other) { return *this = static_cast<Tile*>(other); }
    Cell(const Cell&) = default;

   private:
    friend class TileGrid;
    Cell(TileGrid* grid, size_t i) : grid_(grid), i_(i) {}
    TileGrid* grid_;
    size_t i_;
  };

  // w x h empty cells (the storage is kept when the size stays).
  void Reset(int w, int h);

  size_t size() const { return pieces_.size(); }
  bool empty() const { return pieces_.empty(); }
  Tile* operator[](size_t i) const { return pieces_[i]; }
  Cell operator[](size_t i) { return Cell(this, i); }
  Tile* const* begin() const { return pieces_.data(); }
  Tile* const* end() const { return pieces_.data() + pieces_.size(); }
  const std::vector<Tile*>& Pieces() const { return pieces_; }

  void Set(size_t i, Tile* t) {
    pieces_[i] = t;
    SetColor(i, ColorOf(t));
    const uint16_t k = t ? t->Kinds() : 0;
    if (k != kinds_[i]) {
      Count(kinds_[i], -1);
      Count(k, 1);
      kinds_[i] = k;
    }
  }

  // Moves the piece of cell `from` to cell `to` (whose piece, if any, leaves the board) and
  // empties `from`.
  void Move(size_t from, size_t to) {
    if (pieces_[to]) Set(to, nullptr);
    // The piece, its colour and its kinds go along: the counts stay.
    pieces_[to] = pieces_[from];
    SetColor(to, colors_[bordered_[from]]);
    kinds_[to] = kinds_[from];
    pieces_[from] = nullptr;
    SetColor(from, kEmpty);
    kinds_[from] = 0;
  }
  // Exchanges the pieces of two cells.
  void Swap(size_t a, size_t b) {
    Tile* t = pieces_[a];
    Set(a, pieces_[b]);
    Set(b, t);
  }
  // The same for a look that is undone at once by the same call (a hint or a bot trying a swap):
  // the cells are not reported as changed, since they end as they were. Nothing may detect
  // matches or search swaps in between.
  void TrialSwap(size_t a, size_t b) {
    std::swap(pieces_[a], pieces_[b]);
    std::swap(colors_[bordered_[a]], colors_[bordered_[b]]);
    std::swap(colorsByColumn_[borderedByColumn_[a]], colorsByColumn_[borderedByColumn_[b]]);
    std::swap(kinds_[a], kinds_[b]);
  }

  // Reads every piece again: only for a piece changed in place while on the board (tests that
  // recolour pieces); the game never does.
  void Refresh();

  int Width() const { return width_; }
  int Stride() const { return width_ + 2 * kBorder; }
  // Bordered index of cell (x, y) in Colors().
  int Bordered(int x, int y) const { return (x + kBorder) + (y + kBorder) * Stride(); }
  int Bordered(size_t i) const { return static_cast<int>(bordered_[i]); }
  int CellX(size_t i) const { return static_cast<int>(cellX_[i]); }
  int CellY(size_t i) const { return static_cast<int>(cellY_[i]); }
  // Colour number per cell, bordered (kNoMatch around the grid).
  const int8_t* Colors() const { return colors_.data(); }
  // The same column by column (a column's cells side by side, x and y exchanged), so a column
  // reads like a row: column x starts at ColumnStart(x), its cells one apart.
  const int8_t* ColumnStart(int x) const {
    return colorsByColumn_.data() + (kBorder + (x + kBorder) * (height_ + 2 * kBorder));
  }
  int8_t ColorAt(size_t i) const { return colors_[bordered_[i]]; }
  // Columns of up to 64 cells as masks: bit y for a cell that is free (no piece, not a hole).
  bool ColumnsMasked() const { return height_ <= 64; }
  uint64_t FreeInColumn(int x) const {
    return emptyByColumn_[static_cast<size_t>(x)] & ~holesByColumn_[static_cast<size_t>(x)];
  }
  // The highest set bit of a mask, or -1 for none, without a branch on zero.
  static int HighestBit(uint64_t m) { return 63 - __builtin_clzll(m | 1) - static_cast<int>(m == 0); }
  // A cell that never holds a piece (laid out with the level).
  void SetHole(size_t i) { holesByColumn_[cellX_[i]] |= columnBit_[i]; }

  // Colour changes so far, and whether a row's or a column's cells changed colour after the
  // count was `since`; a new epoch after every Reset.
  uint64_t Stamp() const { return stamp_; }
  uint64_t Epoch() const { return epoch_; }
  bool RowChangedSince(int y, uint64_t since) const { return rowStamp_[static_cast<size_t>(y)] > since; }
  bool ColumnChangedSince(int x, uint64_t since) const { return colStamp_[static_cast<size_t>(x)] > since; }
  // Cells holding a piece of that kind (or one built on it).
  int CountOf(TileKind kind) const;

  // The cells whose colour number changed since the last call (each once, in the order they first
  // changed), then forgotten; `all` is true when every cell must be taken as changed (after Reset).
  template <class Fn>
  bool TakeChanges(Fn&& each) {
    const bool all = allChanged_;
    allChanged_ = false;
    for (size_t k = 0; k < changedCount_; ++k) {
      if (!all) each(static_cast<size_t>(changedList_[k]));
      changed_[changedList_[k]] = 0;
    }
    changedCount_ = 0;
    return all;
  }

  static int8_t ColorOf(const Tile* t) { return t ? static_cast<int8_t>(MatchDetector::MatchColor(t)) : kEmpty; }

 private:
  static constexpr int kKindBits = 9;
  // Without branches on the colours (they are random, so such branches mispredict): a write of
  // the same colour changes nothing but the stamps, which only makes a line be scanned again.
  void SetColor(size_t i, int8_t c) {
    int8_t& cell = colors_[bordered_[i]];
    const uint8_t differs = cell != c;
    cell = c;
    colorsByColumn_[borderedByColumn_[i]] = c;
    rowStamp_[cellY_[i]] = colStamp_[cellX_[i]] = ++stamp_;
    const uint64_t bit = columnBit_[i];
    uint64_t& empty = emptyByColumn_[cellX_[i]];
    empty = (empty & ~bit) | (c == kEmpty ? bit : 0);
    // Listed once: the next free place is overwritten until a cell is new to the list.
    changedList_[changedCount_] = static_cast<uint32_t>(i);
    changedCount_ += differs & (changed_[i] ^ 1);
    changed_[i] |= differs;
  }
  void Count(uint16_t kinds, int by) {
    for (int b = 0; kinds; ++b, kinds >>= 1)
      if (kinds & 1) counts_[static_cast<size_t>(b)] += by;
  }
  int width_ = 0, height_ = 0;
  std::vector<Tile*> pieces_;
  std::vector<int8_t> colors_, colorsByColumn_;
  std::vector<uint32_t> borderedByColumn_;
  std::vector<uint32_t> bordered_;  // per cell, its index in colors_
  std::vector<uint32_t> cellX_, cellY_;
  std::vector<uint64_t> rowStamp_, colStamp_;
  uint64_t stamp_ = 0, epoch_ = 0;
  std::vector<uint16_t> kinds_;
  std::array<int, kKindBits> counts_{};
  std::vector<uint8_t> changed_;
  std::vector<uint32_t> changedList_;  // one place more than cells, for the write past the end
  size_t changedCount_ = 0;
  // Per column, bit y for an empty cell (y < 64: taller columns are not masked); per cell its bit.
  std::vector<uint64_t> emptyByColumn_, holesByColumn_, columnBit_;
  bool allChanged_ = true;
};

}  // namespace Tilecraft::Game::Common
