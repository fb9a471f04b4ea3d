// Level goals: all must be complete to win. Each kind judges itself against the running tally.
#pragma once

#include <memory>
#include <string>

#include "board/BoardTypes.h"

namespace Tilecraft::Game::Common {

struct GameState;

struct Goal {
  virtual ~Goal() = default;
  virtual bool IsComplete(const GameState& state) const = 0;
  // The display text ("Reach 1000 points", "Collect 5 Blue").
  virtual std::string ToString() const = 0;
  // A copy as loaded (a kept level is copied for each game).
  virtual std::unique_ptr<Goal> Clone() const = 0;
};

struct ReachScoreGoal final : Goal {
  int score = 0;
  bool IsComplete(const GameState& state) const override;
  std::string ToString() const override;
  std::unique_ptr<Goal> Clone() const override { return std::make_unique<ReachScoreGoal>(*this); }
};
struct CollectCandyGoal final : Goal {
  CandyColor candyType = CandyColor::Blue;
  int amount = 0;
  bool IsComplete(const GameState& state) const override;
  std::string ToString() const override;
  std::unique_ptr<Goal> Clone() const override { return std::make_unique<CollectCandyGoal>(*this); }
};
struct CollectElementGoal final : Goal {
  ElementType elementType = ElementType::None;
  int amount = 0;
  bool IsComplete(const GameState& state) const override;
  std::string ToString() const override;
  std::unique_ptr<Goal> Clone() const override { return std::make_unique<CollectElementGoal>(*this); }
};
struct CollectSpecialBlockGoal final : Goal {
  SpecialBlockType specialBlockType = SpecialBlockType::Marshmallow;
  int amount = 0;
  bool IsComplete(const GameState& state) const override;
  std::string ToString() const override;
  std::unique_ptr<Goal> Clone() const override { return std::make_unique<CollectSpecialBlockGoal>(*this); }
};
struct CollectCollectableGoal final : Goal {
  CollectableType collectableType = CollectableType::Cherry;
  int amount = 0;
  bool IsComplete(const GameState& state) const override;
  std::string ToString() const override;
  std::unique_ptr<Goal> Clone() const override { return std::make_unique<CollectCollectableGoal>(*this); }
};
// Complete only once the HUD's goal display has set `completed` after the last chocolate went.
struct DestroyAllChocolateGoal final : Goal {
  bool completed = false;
  bool IsComplete(const GameState& state) const override;
  std::string ToString() const override;
  std::unique_ptr<Goal> Clone() const override { return std::make_unique<DestroyAllChocolateGoal>(*this); }
};

}  // namespace Tilecraft::Game::Common
