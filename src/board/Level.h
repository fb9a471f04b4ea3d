// The level file's records: Level and the cell descriptions (LevelTile kinds). The board keeps
// the loaded Level and lowers a cell's elementType in place when a layer is destroyed, so a level
// is reloaded or copied (`Clone`), never reused, to be played again.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardTypes.h"
#include "board/Goal.h"

namespace Tilecraft::Game::Common {

// A cell with a background square and no piece; the base of every cell kind.
struct LevelTile {
  virtual ~LevelTile() = default;
  // True for a HoleTile (gravity asks it of every cell it passes; a virtual call, no cast).
  virtual bool IsHole() const { return false; }
  virtual std::unique_ptr<LevelTile> Clone() const { return std::make_unique<LevelTile>(*this); }
  ElementType elementType = ElementType::None;
};
struct CandyTile : LevelTile {
  std::unique_ptr<LevelTile> Clone() const override { return std::make_unique<CandyTile>(*this); }
  CandyType type = CandyType::BlueCandy;
};
struct SpecialCandyTile : LevelTile {
  std::unique_ptr<LevelTile> Clone() const override { return std::make_unique<SpecialCandyTile>(*this); }
  SpecialCandyType type = SpecialCandyType::BlueCandyHorizontalStriped;
};
struct SpecialBlockTile : LevelTile {
  std::unique_ptr<LevelTile> Clone() const override { return std::make_unique<SpecialBlockTile>(*this); }
  SpecialBlockType type = SpecialBlockType::Marshmallow;
  int marshmallowStep = 0;
};
struct CollectableTile : LevelTile {
  std::unique_ptr<LevelTile> Clone() const override { return std::make_unique<CollectableTile>(*this); }
  CollectableType type = CollectableType::Cherry;
};
// Not part of the board: no piece, no background, never refilled.
struct HoleTile : LevelTile {
  std::unique_ptr<LevelTile> Clone() const override { return std::make_unique<HoleTile>(*this); }
  bool IsHole() const override { return true; }
};

struct Level {
  int id = 0;
  int width = 0;
  int height = 0;
  std::vector<std::unique_ptr<LevelTile>> tiles;  // width x height, row-major; null = empty cell
  LimitType limitType = LimitType::Moves;
  int limit = 0;
  std::vector<std::unique_ptr<Goal>> goals;
  std::vector<CandyColor> availableColors;
  int score1 = 0, score2 = 0, score3 = 0;
  bool awardSpecialCandies = false;
  AwardedSpecialCandyType awardedSpecialCandyType = AwardedSpecialCandyType::Striped;
  int collectableChance = 0;
  std::map<BoosterType, bool> availableBoosters;

  // The cell description at idx, or null when idx is outside the grid.
  LevelTile* GetTile(int idx) const {
    return idx >= 0 && idx < static_cast<int>(tiles.size()) ? tiles[idx].get() : nullptr;
  }
  // The cell's element layer (None for an empty or out-of-range cell).
  ElementType ElementAt(int idx) const {
    LevelTile* t = GetTile(idx);
    return t ? t->elementType : ElementType::None;
  }
  // A copy as it stands, cells and goals included: a level decoded once is played many times from
  // copies (the board changes the one it plays).
  std::unique_ptr<Level> Clone() const;
};

// The most moves or seconds a level may give.
inline constexpr int kMaxLevelLimit = 1000000;

// Checks a decoded level before it is played: positive size, exactly width x height cells, a
// limit from 1 to kMaxLevelLimit, at least one colour, marshmallowStep not negative. False with
// a message naming the member.
bool ValidateLevel(const Level& level, std::string& error);

}  // namespace Tilecraft::Game::Common
