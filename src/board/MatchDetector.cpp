#include "board/MatchDetector.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "board/GameBoard.h"

namespace Tilecraft::Game::Common {
namespace {

// The runs the grid found, as matches of the board's pieces.
void ScanLines(const GameBoard& board, const MatchGrid& grid, bool horizontal, MatchList& out) {
  const int lines = horizontal ? board.Height() : board.Width();
  const int length = horizontal ? board.Width() : board.Height();
  // At most one run of three per three cells, each at most a line long.
  out.Clear(static_cast<size_t>(lines * ((length + 1) / 4 + 1)), static_cast<size_t>(length));
  const int w = board.Width();
  const TileGrid& tiles = board.tiles;
  for (const MatchGrid::Run& run : horizontal ? grid.RowRuns() : grid.ColumnRuns()) {
    Match& m = out.Add(horizontal ? MatchType::Horizontal : MatchType::Vertical);
    for (int k = run.start; k < run.end; ++k)
      m.AddTile(tiles[static_cast<size_t>(horizontal ? k + run.line * w : run.line + k * w)]);
  }
}

// A shape can only stand where its junction is a crossing of the grid, so only rows holding a
// crossing are looked at, and in them only the origins whose shape junctions are crossings. The
// order is that of a scan of every cell and shape: cell order, then shape order.
void ScanShapes(const GameBoard& board, const MatchGrid& grid, const std::vector<MatchShape>& shapes, MatchType type,
                MatchList& out) {
  const int w = board.Width(), h = board.Height();
  // A shape spans at most a row and a column; one found per cell is already more than a board holds.
  out.Clear(static_cast<size_t>(w * h), static_cast<size_t>(w + h));
  const std::vector<Pos>& crossings = grid.Crossings();
  if (crossings.empty()) return;
  const int stride = grid.Stride();
  auto isCrossing = [&](int x, int y) {
    for (Pos p : crossings)
      if (p.x == x && p.y == y) return true;
    return false;
  };
  int lastRow = -1;
  for (Pos crossing : crossings) {
    if (crossing.y == lastRow) continue;
    const int y = lastRow = crossing.y;
    for (int x = 0; x < w; ++x) {
      const int origin = grid.Cell(x, y);
      const int8_t c = grid[origin];
      if (c < 0) continue;
      for (const MatchShape& shape : shapes) {
        if (!isCrossing(x + shape.junction.x, y + shape.junction.y)) continue;
        bool whole = true;
        for (Pos offset : shape.offsets) {
          if (grid[origin + offset.x + offset.y * stride] != c) {
            whole = false;
            break;
          }
        }
        if (!whole) continue;
        Match& m = out.Add(type);
        m.AddTile(board.GetTile(x, y));
        for (Pos offset : shape.offsets) m.AddTile(board.GetTile(x + offset.x, y + offset.y));
        for (auto [start, dir] : shape.arms) {
          Pos p = Pos{x, y} + start + dir;
          while (grid[grid.Cell(p.x, p.y)] == c) {
            m.AddTile(board.GetTile(p.x, p.y));
            p = p + dir;
          }
        }
      }
    }
  }
}

// Bit i (i < 8) set when the colours at p[i] and p[i + 1] are one that matches (not negative):
// eight byte comparisons in one word.
uint64_t SameAsNext8(const int8_t* p) {
  uint64_t a, b;
  std::memcpy(&a, p, 8);
  std::memcpy(&b, p + 1, 8);
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t x = a ^ b;
  // The top bit of each byte where x is zero, then where a's top bit is clear too.
  const uint64_t alike = ~(((x & kLow7) + kLow7) | x | kLow7) & ~a;
  // One bit per byte, gathered into the low byte.
  return ((alike >> 7) * 0x0102040810204080ull) >> 56;
}

// The runs of a line longer than a mask holds, cell by cell. A run has its second and third cells
// alike: where cells i + 1 and i + 2 differ, none starts at i or i + 1.
void ScanLong(const int8_t* line, int length, int step, int index, std::vector<MatchGrid::Run>& found) {
  found.clear();
  int i = 0;
  while (i + 2 < length) {
    const int8_t c = line[(i + 2) * step];
    if (c < 0 || line[(i + 1) * step] != c) {
      i += 2;
    } else if (line[i * step] != c) {
      i += 1;
    } else {
      int j = i + 3;
      while (j < length && line[j * step] == c) ++j;
      found.push_back({index, i, j});
      i = j;
    }
  }
}

// A detector asked on its own: a grid of its own, and a copy of the matches.
template <class Detector>
std::vector<Match> DetectAlone(const Detector& detector, const GameBoard& board) {
  MatchGrid grid;
  grid.Build(board);
  MatchList list;
  detector.DetectMatches(board, grid, list);
  return list.ToVector();
}

constexpr Pos kLeft{-1, 0}, kRight{1, 0}, kUp{0, -1}, kDown{0, 1};

}  // namespace

void MatchGrid::Build(const GameBoard& board) {
  const int w = board.Width(), h = board.Height();
  const TileGrid& cells = board.tiles;
  static constexpr int8_t kNone[1] = {-1};
  stride_ = cells.Stride();
  colors_ = kNone;
  crossings_.clear();
  rowRuns_.clear();
  columnRuns_.clear();
  if (static_cast<int>(cells.size()) != w * h || cells.Width() != w) {
    source_ = nullptr;
    return;
  }
  colors_ = cells.Colors();
  // A line none of whose cells changed colour since the last build on this grid keeps its runs.
  const bool all = source_ != &cells || epoch_ != cells.Epoch() || static_cast<int>(lineRuns_.size()) != w + h;
  if (all) {
    lineRuns_.resize(static_cast<size_t>(w + h));
    for (int k = 0; k < w + h; ++k)
      lineRuns_[static_cast<size_t>(k)].reserve(static_cast<size_t>((k < h ? w : h) / 3 + 1));
    inRun_.assign(static_cast<size_t>(w) * h, 0);
    crossings_.reserve(inRun_.size());  // at most one per cell: no build allocates after the first
    rowRuns_.reserve(static_cast<size_t>(h * (w / 3 + 1)));
    columnRuns_.reserve(static_cast<size_t>(w * (h / 3 + 1)));
  }
  // Colours are random, so a scan that branches on each cell mispredicts often. A line of up to
  // 64 cells becomes a mask, eight cells at a time and without branching: bit i when cells i and
  // i + 1 have one colour (that matches). A run is a stretch of two or more set bits; a line has
  // none, the usual case, when no bit is set next to another. Both ways the cells lie side by side
  // (columns in the grid's column-wise copy).
  auto scan = [](const int8_t* line, int length, int index, std::vector<Run>& found) {
    found.clear();
    uint64_t same = 0;
    for (int i = 0; i + 1 < length; i += 8) same |= SameAsNext8(line + i) << i;
    if (length < 65) same &= (uint64_t{1} << (length - 1)) - 1;
    uint64_t starts = same & (same >> 1);
    while (starts) {
      const int start = std::countr_zero(starts);
      const int end = start + std::countr_one(same >> start) + 1;  // one cell past the last alike
      found.push_back({index, start, end});
      starts = end >= 64 ? 0 : starts & (~uint64_t{0} << end);
    }
  };
  for (int y = 0; y < h; ++y) {
    std::vector<Run>& line = lineRuns_[static_cast<size_t>(y)];
    if (all || cells.RowChangedSince(y, builtAt_)) {
      if (w <= 64)
        scan(&colors_[Cell(0, y)], w, y, line);
      else
        ScanLong(&colors_[Cell(0, y)], w, 1, y, line);
    }
    if (!line.empty()) rowRuns_.insert(rowRuns_.end(), line.begin(), line.end());
  }
  for (int x = 0; x < w; ++x) {
    std::vector<Run>& line = lineRuns_[static_cast<size_t>(h + x)];
    if (all || cells.ColumnChangedSince(x, builtAt_)) {
      if (h <= 64)
        scan(cells.ColumnStart(x), h, x, line);
      else
        ScanLong(&colors_[Cell(x, 0)], h, stride_, x, line);
    }
    if (!line.empty()) columnRuns_.insert(columnRuns_.end(), line.begin(), line.end());
  }
  source_ = &cells;
  epoch_ = cells.Epoch();
  builtAt_ = cells.Stamp();
  if (rowRuns_.empty() || columnRuns_.empty()) return;
  // Crossings: cells marked by a row run and a column run.
  std::fill(inRun_.begin(), inRun_.end(), 0);
  for (const Run& run : rowRuns_)
    for (int k = run.start; k < run.end; ++k) inRun_[static_cast<size_t>(k + run.line * w)] = 1;
  for (const Run& run : columnRuns_)
    for (int k = run.start; k < run.end; ++k) inRun_[static_cast<size_t>(run.line + k * w)] |= 2;
  for (const Run& run : rowRuns_)
    for (int x = run.start; x < run.end; ++x)
      if (inRun_[static_cast<size_t>(x + run.line * w)] == 3) crossings_.push_back({x, run.line});
}

bool MatchDetector::IsTheSameColor(const Tile* tile, CandyColor color) {
  if (color == CandyColor::Purple || !tile) return false;
  const Candy* candy = AsCandy(tile);
  return candy && candy->color == color;
}

bool MatchDetector::IsTheSameColor(CandyColor color, const std::vector<Tile*>& tiles) {
  if (color == CandyColor::Purple || tiles.empty()) return false;
  for (const Tile* t : tiles)
    if (!IsTheSameColor(t, color)) return false;
  return true;
}

std::optional<std::vector<Tile*>> MatchDetector::GetShapedTiles(const GameBoard& board, Pos origin,
                                                                const std::vector<Pos>& shape) {
  std::vector<Tile*> out;
  for (Pos offset : shape) {
    Pos p = origin + offset;
    Tile* t = board.GetTile(p.x, p.y);
    if (!t) return std::nullopt;
    out.push_back(t);
  }
  return out;
}

std::vector<Match> HorizontalMatchDetector::DetectMatches(const GameBoard& board) const {
  return DetectAlone(*this, board);
}
void HorizontalMatchDetector::DetectMatches(const GameBoard& board, const MatchGrid& grid, MatchList& out) const {
  ScanLines(board, grid, true, out);
}
std::vector<Match> VerticalMatchDetector::DetectMatches(const GameBoard& board) const {
  return DetectAlone(*this, board);
}
void VerticalMatchDetector::DetectMatches(const GameBoard& board, const MatchGrid& grid, MatchList& out) const {
  ScanLines(board, grid, false, out);
}

const std::vector<MatchShape>& TshapedMatchDetector::Shapes() {
  static const std::vector<MatchShape> shapes = {
      {{{1, 0}, {2, 0}, {0, -1}, {0, 1}}, {{{2, 0}, kRight}, {{0, -1}, kUp}, {{0, 1}, kDown}}},
      {{{1, 0}, {2, 0}, {2, -1}, {2, 1}}, {{{0, 0}, kLeft}, {{2, -1}, kUp}, {{2, 1}, kDown}}, {2, 0}},
      {{{-1, 0}, {1, 0}, {0, -1}, {0, -2}}, {{{-1, 0}, kLeft}, {{1, 0}, kRight}, {{0, -2}, kUp}}},
      {{{-1, 0}, {1, 0}, {0, 1}, {0, 2}}, {{{-1, 0}, kLeft}, {{1, 0}, kRight}, {{0, 2}, kDown}}},
  };
  return shapes;
}
const std::vector<MatchShape>& LshapedMatchDetector::Shapes() {
  static const std::vector<MatchShape> shapes = {
      {{{1, 0}, {2, 0}, {0, 1}, {0, 2}}, {{{2, 0}, kRight}, {{0, 2}, kDown}}},
      {{{1, 0}, {2, 0}, {0, -1}, {0, -2}}, {{{2, 0}, kRight}, {{0, -2}, kUp}}},
      {{{-1, 0}, {-2, 0}, {0, 1}, {0, 2}}, {{{-2, 0}, kLeft}, {{0, 2}, kDown}}},
      {{{-1, 0}, {-2, 0}, {0, -1}, {0, -2}}, {{{-2, 0}, kLeft}, {{0, -2}, kUp}}},
  };
  return shapes;
}

std::vector<Match> TshapedMatchDetector::DetectMatches(const GameBoard& board) const {
  return DetectAlone(*this, board);
}
void TshapedMatchDetector::DetectMatches(const GameBoard& board, const MatchGrid& grid, MatchList& out) const {
  ScanShapes(board, grid, Shapes(), MatchType::TShaped, out);
}
std::vector<Match> LshapedMatchDetector::DetectMatches(const GameBoard& board) const {
  return DetectAlone(*this, board);
}
void LshapedMatchDetector::DetectMatches(const GameBoard& board, const MatchGrid& grid, MatchList& out) const {
  ScanShapes(board, grid, Shapes(), MatchType::LShaped, out);
}

}  // namespace Tilecraft::Game::Common
