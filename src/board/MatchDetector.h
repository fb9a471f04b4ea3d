// Match detection: four detectors scan the grid for straight runs and T- and L-shaped groups of
// one colour; their results go to match resolution, which decides which matches count.
// Purple never takes part in a match.
#pragma once

#include <optional>
#include <vector>

#include "board/BoardTypes.h"
#include "board/Tile.h"

namespace Tilecraft::Game::Common {

class GameBoard;
class Tile;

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

// Two neighbouring pieces whose exchange makes a match.
struct Swap {
  Tile* tileA = nullptr;
  Tile* tileB = nullptr;
  bool operator==(const Swap&) const = default;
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
};
class VerticalMatchDetector : public MatchDetector {
 public:
  std::vector<Match> DetectMatches(const GameBoard& board) const override;
};

// A shape: offsets from the origin (the origin itself is part of the group) and the arms that are
// extended afterwards, each as (start offset, direction).
struct MatchShape {
  std::vector<Pos> offsets;
  std::vector<std::pair<Pos, Pos>> arms;
};

class TshapedMatchDetector : public MatchDetector {
 public:
  static const std::vector<MatchShape>& Shapes();  // TShaped1..TShaped4
  std::vector<Match> DetectMatches(const GameBoard& board) const override;
};
class LshapedMatchDetector : public MatchDetector {
 public:
  static const std::vector<MatchShape>& Shapes();  // LShaped1..LShaped4
  std::vector<Match> DetectMatches(const GameBoard& board) const override;
};

}  // namespace Tilecraft::Game::Common
