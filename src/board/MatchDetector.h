// Match detection: four detectors scan the grid for straight runs and T- and L-shaped groups of
// one colour; their results go to match resolution, which decides which matches count.
// Purple never takes part in a match.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "board/BoardTypes.h"
#include "board/Tile.h"

namespace Tilecraft::Game::Common {

class GameBoard;
class Tile;
class TileGrid;

struct Pos {
  int x = 0, y = 0;
  constexpr Pos operator+(Pos o) const { return {x + o.x, y + o.y}; }
  constexpr bool operator==(const Pos&) const = default;
};

struct Match {
  MatchType type = MatchType::Horizontal;
  std::vector<Tile*> tiles;  // in the order they were added
  void AddTile(Tile* tile) { tiles.push_back(tile); }
  void AddTiles(const std::vector<Tile*>& list) { tiles.insert(tiles.end(), list.begin(), list.end()); }
};

// The matches of one detection in storage kept between detections: Clear() keeps every match and
// its list of pieces, so detecting again allocates nothing once as many and as long matches were
// seen (the board's resolution passes allocate nothing in the steady state).
class MatchList {
 public:
  // Empties the list, keeping room for `matches` matches of up to `tiles` pieces each (a board's
  // bounds: the storage then never grows after the first detections).
  void Clear(size_t matches, size_t tiles) {
    size_ = 0;
    tilesPerMatch_ = tiles;
    if (items_.size() < matches) {
      items_.reserve(matches);
      while (items_.size() < matches) items_.emplace_back().tiles.reserve(tiles);
    }
  }
  // An empty match of that type at the end, reusing a kept one's storage.
  Match& Add(MatchType type) {
    if (size_ == items_.size()) items_.emplace_back().tiles.reserve(tilesPerMatch_);
    Match& m = items_[size_++];
    m.type = type;
    m.tiles.clear();
    return m;
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Match& operator[](size_t i) const { return items_[i]; }
  const Match* begin() const { return items_.data(); }
  const Match* end() const { return items_.data() + size_; }
  // A copy as a plain list (tests and tools).
  std::vector<Match> ToVector() const { return {begin(), end()}; }

 private:
  std::vector<Match> items_;
  size_t size_ = 0;
  size_t tilesPerMatch_ = 0;
};

// Two neighbouring pieces whose exchange makes a match.
struct Swap {
  Tile* tileA = nullptr;
  Tile* tileB = nullptr;
  bool operator==(const Swap&) const = default;
};

// The runs of one resolution pass, found on the board's kept colour grid (TileGrid: a colour
// number per cell, bordered, so offsets up to two cells away need no bounds test) and read by all
// four detectors. The build also lists the crossings: the cells that lie in a row run of three and
// in a column run of three of their colour. Every T and L shape has one at its junction, so the
// shape detectors look nowhere else.
class MatchGrid {
 public:
  void Build(const GameBoard& board);
  int Stride() const { return stride_; }
  int Cell(int x, int y) const { return (x + 2) + (y + 2) * stride_; }
  // The colour number of a bordered cell: negative never matches.
  int8_t operator[](int cell) const { return colors_[cell]; }
  // The crossings, in cell order (row by row, left to right).
  const std::vector<Pos>& Crossings() const { return crossings_; }
  // A straight run of three or more: cells start to end - 1 along line `line` (a row's y or a
  // column's x).
  struct Run {
    int line, start, end;
  };
  // Row runs top to bottom, then left to right; column runs left to right, then top to bottom.
  const std::vector<Run>& RowRuns() const { return rowRuns_; }
  const std::vector<Run>& ColumnRuns() const { return columnRuns_; }

 private:
  int stride_ = 0;
  const int8_t* colors_ = nullptr;  // the board's, valid until its cells change
  // The grid and the change count the last build saw; each line's runs (rows, then columns).
  const TileGrid* source_ = nullptr;
  uint64_t epoch_ = 0, builtAt_ = 0;
  std::vector<std::vector<Run>> lineRuns_;
  std::vector<uint8_t> inRun_;  // per cell (x + y * width): 1 in a row run, 2 in a column run
  std::vector<Pos> crossings_;
  std::vector<Run> rowRuns_, columnRuns_;
};

class MatchDetector {
 public:
  virtual ~MatchDetector() = default;
  virtual std::vector<Match> DetectMatches(const GameBoard& board) const = 0;

  // False for Purple or an empty cell; else true exactly when the piece is a Candy (striped and
  // wrapped included) of that colour.
  static bool IsTheSameColor(const Tile* tile, CandyColor color);
  // False for Purple or an empty list; else true when every piece has that colour.
  static bool IsTheSameColor(CandyColor color, const std::vector<Tile*>& tiles);
  // The colour a piece matches with, as a number: its CandyColor for a candy that is not Purple,
  // else -1 (empty, block, collectable, colour bomb, Purple). Two pieces make part of one run
  // exactly when their numbers are equal and not -1.
  static int MatchColor(const Tile* tile) {
    const Candy* candy = AsCandy(tile);
    return candy && candy->color != CandyColor::Purple ? static_cast<int>(candy->color) : -1;
  }
  // The pieces at origin + each offset, in order; nullopt when any cell is outside or empty.
  static std::optional<std::vector<Tile*>> GetShapedTiles(const GameBoard& board, Pos origin,
                                                          const std::vector<Pos>& shape);
};

class HorizontalMatchDetector : public MatchDetector {
 public:
  std::vector<Match> DetectMatches(const GameBoard& board) const override;
  // The same on a grid already built for the board, into kept storage (cleared first).
  void DetectMatches(const GameBoard& board, const MatchGrid& grid, MatchList& out) const;
};
class VerticalMatchDetector : public MatchDetector {
 public:
  std::vector<Match> DetectMatches(const GameBoard& board) const override;
  // The same on a grid already built for the board, into kept storage (cleared first).
  void DetectMatches(const GameBoard& board, const MatchGrid& grid, MatchList& out) const;
};

// A shape: offsets from the origin (the origin itself is part of the group) and the arms that are
// extended afterwards, each as (start offset, direction). The junction is the cell (as an offset)
// where the shape's row of three crosses its column of three.
struct MatchShape {
  std::vector<Pos> offsets;
  std::vector<std::pair<Pos, Pos>> arms;
  Pos junction{};
};

class TshapedMatchDetector : public MatchDetector {
 public:
  static const std::vector<MatchShape>& Shapes();  // TShaped1..TShaped4
  std::vector<Match> DetectMatches(const GameBoard& board) const override;
  // The same on a grid already built for the board, into kept storage (cleared first).
  void DetectMatches(const GameBoard& board, const MatchGrid& grid, MatchList& out) const;
};
class LshapedMatchDetector : public MatchDetector {
 public:
  static const std::vector<MatchShape>& Shapes();  // LShaped1..LShaped4
  std::vector<Match> DetectMatches(const GameBoard& board) const override;
  // The same on a grid already built for the board, into kept storage (cleared first).
  void DetectMatches(const GameBoard& board, const MatchGrid& grid, MatchList& out) const;
};

}  // namespace Tilecraft::Game::Common
