#include "board/MatchDetector.h"

#include <cstdint>

#include "board/GameBoard.h"

namespace Tilecraft::Game::Common {
namespace {

// Comparing MatchColor numbers is exactly IsTheSameColor, without building any list; a cell
// outside the grid is -1.
int MatchColorAt(const GameBoard& board, int x, int y) { return MatchDetector::MatchColor(board.GetTile(x, y)); }

// One straight scan; `along` steps along a line, `across` from line to line.
std::vector<Match> ScanLines(const GameBoard& board, const MatchGrid& grid, bool horizontal) {
  std::vector<Match> out;
  const int lines = horizontal ? board.Height() : board.Width();
  const int length = horizontal ? board.Width() : board.Height();
  auto cell = [&](int line, int i) { return horizontal ? grid.Cell(i, line) : grid.Cell(line, i); };
  auto at = [&](int line, int i) { return horizontal ? board.GetTile(i, line) : board.GetTile(line, i); };
  for (int line = 0; line < lines; ++line) {
    int i = 0;
    while (i < length - 2) {
      const int c = grid[cell(line, i)];
      if (c >= 0 && grid[cell(line, i + 1)] == c && grid[cell(line, i + 2)] == c) {
        int j = i + 3;
        while (j < length && grid[cell(line, j)] == c) ++j;
        Match m;
        m.type = horizontal ? MatchType::Horizontal : MatchType::Vertical;
        m.tiles.reserve(j - i);
        for (int k = i; k < j; ++k) m.AddTile(at(line, k));
        out.push_back(std::move(m));
        i = j;  // each run is reported once, with all its pieces
      } else {
        ++i;
      }
    }
  }
  return out;
}

// A shape is given up at its first cell of another colour, and only a found shape builds a list.
std::vector<Match> ScanShapes(const GameBoard& board, const MatchGrid& grid, const std::vector<MatchShape>& shapes,
                              MatchType type) {
  std::vector<Match> out;
  const int w = board.Width(), h = board.Height();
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
  if (!crossing) return out;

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
        Match m;
        m.type = type;
        m.tiles.reserve(shape.offsets.size() + 1 + 2 * shape.arms.size());
        m.AddTile(board.GetTile(x, y));
        for (Pos offset : shape.offsets) m.AddTile(board.GetTile(x + offset.x, y + offset.y));
        for (auto [start, dir] : shape.arms) {
          Pos p = Pos{x, y} + start + dir;
          while (grid[grid.Cell(p.x, p.y)] == c) {
            m.AddTile(board.GetTile(p.x, p.y));
            p = p + dir;
          }
        }
        out.push_back(std::move(m));
      }
    }
  }
  return out;
}

// The grid of a detector asked on its own (kept between calls, so a scan allocates nothing).
const MatchGrid& GridOf(const GameBoard& board) {
  thread_local MatchGrid grid;
  grid.Build(board);
  return grid;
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
  return DetectMatches(board, GridOf(board));
}
std::vector<Match> HorizontalMatchDetector::DetectMatches(const GameBoard& board, const MatchGrid& grid) const {
  return ScanLines(board, grid, true);
}
std::vector<Match> VerticalMatchDetector::DetectMatches(const GameBoard& board) const {
  return DetectMatches(board, GridOf(board));
}
std::vector<Match> VerticalMatchDetector::DetectMatches(const GameBoard& board, const MatchGrid& grid) const {
  return ScanLines(board, grid, false);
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
  return DetectMatches(board, GridOf(board));
}
std::vector<Match> TshapedMatchDetector::DetectMatches(const GameBoard& board, const MatchGrid& grid) const {
  return ScanShapes(board, grid, Shapes(), MatchType::TShaped);
}
std::vector<Match> LshapedMatchDetector::DetectMatches(const GameBoard& board) const {
  return DetectMatches(board, GridOf(board));
}
std::vector<Match> LshapedMatchDetector::DetectMatches(const GameBoard& board, const MatchGrid& grid) const {
  return ScanShapes(board, grid, Shapes(), MatchType::LShaped);
}

}  // namespace Tilecraft::Game::Common
