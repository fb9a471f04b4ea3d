#include "board/MatchDetector.h"

#include <cstdint>

#include "board/GameBoard.h"

namespace Tilecraft::Game::Common {
namespace {

// Comparing MatchColor numbers is exactly IsTheSameColor, without building any list; a cell
// outside the grid is -1.
int MatchColorAt(const GameBoard& board, int x, int y) { return MatchDetector::MatchColor(board.GetTile(x, y)); }

// One straight scan; `along` steps along a line, `across` from line to line.
void ScanLines(const GameBoard& board, const MatchGrid& grid, bool horizontal, MatchList& out) {
  const int lines = horizontal ? board.Height() : board.Width();
  const int length = horizontal ? board.Width() : board.Height();
  // At most one run of three per three cells, each at most a line long.
  out.Clear(static_cast<size_t>(lines * ((length + 1) / 4 + 1)), static_cast<size_t>(length));
  auto cell = [&](int line, int i) { return horizontal ? grid.Cell(i, line) : grid.Cell(line, i); };
  auto at = [&](int line, int i) { return horizontal ? board.GetTile(i, line) : board.GetTile(line, i); };
  for (int line = 0; line < lines; ++line) {
    int i = 0;
    while (i < length - 2) {
      const int c = grid[cell(line, i)];
      if (c >= 0 && grid[cell(line, i + 1)] == c && grid[cell(line, i + 2)] == c) {
        int j = i + 3;
        while (j < length && grid[cell(line, j)] == c) ++j;
        Match& m = out.Add(horizontal ? MatchType::Horizontal : MatchType::Vertical);
        for (int k = i; k < j; ++k) m.AddTile(at(line, k));
        i = j;  // each run is reported once, with all its pieces
      } else {
        ++i;
      }
    }
  }
}

// A shape is given up at its first cell of another colour, and only a found shape builds a list.
void ScanShapes(const GameBoard& board, const MatchGrid& grid, const std::vector<MatchShape>& shapes, MatchType type,
                MatchList& out) {
  const int w = board.Width(), h = board.Height();
  // A shape spans at most a row and a column; one found per cell is already more than a board holds.
  out.Clear(static_cast<size_t>(w * h), static_cast<size_t>(w + h));
  const int stride = grid.Stride();

  // Every T and L shape holds a row of three and a column of three of one colour that share a
  // cell. Most boards have no such cell, and then no shape needs testing.
  auto inRun = [&grid](int o, int step) {
    const int8_t c = grid[o];
    const bool before = grid[o - step] == c, after = grid[o + step] == c;
    return (before && (after || grid[o - 2 * step] == c)) || (after && grid[o + 2 * step] == c);
  };
  bool crossing = false;
  for (int y = 0; y < h && !crossing; ++y)
    for (int x = 0; x < w && !crossing; ++x) {
      const int o = grid.Cell(x, y);
      crossing = grid[o] >= 0 && inRun(o, 1) && inRun(o, stride);
    }
  if (!crossing) return;

  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int origin = grid.Cell(x, y);
      const int8_t c = grid[origin];
      if (c < 0) continue;
      for (const MatchShape& shape : shapes) {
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
  stride_ = w + 4;
  colors_.assign(static_cast<size_t>(stride_) * (h + 4), -1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      colors_[static_cast<size_t>(Cell(x, y))] = static_cast<int8_t>(MatchColorAt(board, x, y));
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
      {{{1, 0}, {2, 0}, {2, -1}, {2, 1}}, {{{0, 0}, kLeft}, {{2, -1}, kUp}, {{2, 1}, kDown}}},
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
