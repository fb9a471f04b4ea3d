/*
 * Sizes and clears the grid's lookup tables, and answers piece counts by kind. Reset must run
 * before cells are used, since it precomputes every index the tables share. Refresh then passes
 * each piece through Set again.
 */
#include "board/TileGrid.h"

#include <atomic>
#include <bit>

namespace Tilecraft::Game::Common {

void TileGrid::Reset(int w, int h) {
  const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
  width_ = w;
  height_ = h;
  pieces_.assign(cells, nullptr);
  // Everything starts as kNoMatch; the loop below turns only real cells to kEmpty, so the border
  // keeps kNoMatch.
  colors_.assign(static_cast<size_t>(Stride()) * static_cast<size_t>(h + 2 * kBorder), kNoMatch);
  colorsByColumn_.assign(colors_.size(), kNoMatch);
  bordered_.resize(cells);
  borderedByColumn_.resize(cells);
  cellX_.resize(cells);
  cellY_.resize(cells);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(x + y * w);
      bordered_[i] = static_cast<uint32_t>(Bordered(x, y));
      cellX_[i] = static_cast<uint32_t>(x);
      cellY_[i] = static_cast<uint32_t>(y);
      colors_[bordered_[i]] = kEmpty;
      // Column-major index: cells one row apart are neighbours here.
      borderedByColumn_[i] = static_cast<uint32_t>((y + kBorder) + (x + kBorder) * (h + 2 * kBorder));
      colorsByColumn_[borderedByColumn_[i]] = kEmpty;
    }
  kinds_.assign(cells, 0);
  counts_.fill(0);
  changed_.assign(cells, 0);
  changedList_.assign(cells + 1, 0);
  changedCount_ = 0;
  emptyByColumn_.assign(static_cast<size_t>(w), 0);
  holesByColumn_.assign(static_cast<size_t>(w), 0);
  columnBit_.resize(cells);
  for (size_t i = 0; i < cells; ++i) {
    // Row 3 gives 8. Rows from 64 up get 0, because shifting that far is undefined.
    columnBit_[i] = cellY_[i] < 64 ? uint64_t{1} << cellY_[i] : 0;
    emptyByColumn_[cellX_[i]] |= columnBit_[i];
  }
  allChanged_ = true;
  rowStamp_.assign(static_cast<size_t>(h), 0);
  colStamp_.assign(static_cast<size_t>(w), 0);
  stamp_ = 0;
  // Epochs are unique across grids, so a detector's kept runs never pass from one board to another.
  static std::atomic<uint64_t> epochs{0};
  epoch_ = ++epochs;
}

void TileGrid::Refresh() {
  for (size_t i = 0; i < pieces_.size(); ++i) Set(i, pieces_[i]);
}

// The bit's position is the index: ColorBomb, 1 << 3, reads counts_[3]. Pass a single kind, not a
// combination.
int TileGrid::CountOf(TileKind kind) const {
  return counts_[static_cast<size_t>(std::countr_zero(static_cast<unsigned>(kind)))];
}

}  // namespace Tilecraft::Game::Common
