// Level goals: all must be complete to win. Each kind judges itself against the running tally.
#pragma once

#include <string>

#include "board/BoardTypes.h"

namespace Tilecraft::Game::Common {

struct GameState;

struct Goal {
  virtual ~Goal() = default;
  virtual bool IsComplete(const GameState& state) const = 0;
  // The display text ("Reach 1000 points", "Collect 5 Blue").
  virtual std::string ToString() const = 0;
};

struct ReachScoreGoal final : Goal {
  int score = 0;
  bool IsComplete(const GameState& state) const override;
  std::string ToString() const override;
};
struct CollectCandyGoal final : Goal {
  CandyColor candyType = CandyColor::Blue;
  int amount = 0;
  bool IsComplete(const GameState& state) const override;
  std::string ToString() const override;
};
struct CollectElementGoal final : Goal {
  ElementType elementType = ElementType::None;
  int amount = 0;
  bool IsComplete(const GameState& state) const override;
  std::string ToString() const override;
};
struct CollectSpecialBlockGoal final : Goal {
  SpecialBlockType specialBlockType = SpecialBlockType::Marshmallow;
  int amount = 0;
  bool IsComplete(const GameState& state) const override;
  std::string ToString() const override;
};
struct CollectCollectableGoal final : Goal {
  CollectableType collectableType = CollectableType::Cherry;
  int amount = 0;
  bool IsComplete(const GameState& state) const override;
  std::string ToString() const override;
};
// Complete only once the HUD's goal display has set `completed` after the last chocolate went.
struct DestroyAllChocolateGoal final : Goal {
  bool completed = false;
  bool IsComplete(const GameState& state) const override;
  std::string ToString() const override;
};

}  // namespace Tilecraft::Game::Common
