#include "board/MatchDetector.h"

#include <cstdint>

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
  static constexpr int8_t kNone[1] = {-1};
  stride_ = board.tiles.Stride();
  colors_ = kNone;
  inRun_.assign(static_cast<size_t>(w) * h, 0);
  crossings_.clear();
  rowRuns_.clear();
  columnRuns_.clear();
  crossings_.reserve(inRun_.size());  // at most one per cell: no build allocates after the first
  if (static_cast<int>(board.tiles.size()) != w * h || board.tiles.Width() != w) return;
  colors_ = board.tiles.Colors();
  // Runs of three or more along each line, listed and marked per cell.
  rowRuns_.reserve(static_cast<size_t>(h * ((w + 1) / 4 + 1)));  // one run per three cells at most
  columnRuns_.reserve(static_cast<size_t>(w * ((h + 1) / 4 + 1)));
  // A run has its second and third cells alike: where cells i + 1 and i + 2 differ, none starts at
  // i or i + 1. Each run found is whole (the cell before it has another colour).
  auto scan = [](const int8_t* line, int length, int step, auto&& found) {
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
        found(i, j);
        i = j;
      }
    }
  };
  for (int y = 0; y < h; ++y)
    scan(&colors_[static_cast<size_t>(Cell(0, y))], w, 1, [&](int i, int j) {
      rowRuns_.push_back({y, i, j});
      for (int k = i; k < j; ++k) inRun_[static_cast<size_t>(k + y * w)] |= 1;
    });
  for (int x = 0; x < w; ++x)
    scan(&colors_[static_cast<size_t>(Cell(x, 0))], h, stride_, [&](int i, int j) {
      columnRuns_.push_back({x, i, j});
      for (int k = i; k < j; ++k) inRun_[static_cast<size_t>(x + k * w)] |= 2;
    });
  if (!rowRuns_.empty() && !columnRuns_.empty())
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
