// Player models for the level checker: people of a few skill levels, each a way of choosing among
// the moves the bot sees. A person notices only some of the possible swaps, takes the plain
// match in front of them over a better one, often misses what a special candy or a combo would
// do, and serves the goals less single-mindedly than the bot. A population is the skill levels
// with their shares of the players.
//
// The figures are set from what is known of people in general (they see and think less than the
// bot; most pass the early levels at the first tries and hard levels take several), not fitted to
// the records of real players: tools/levels/PopulationFit.h fits the shares to analytics files.
#pragma once

#include <string>
#include <vector>

#include "board/LevelBot.h"

namespace LevelCheck {

struct PlayerProfile {
  std::string name;
  double share = 0;         // of the population (the shares sum to 1)
  double see = 1;           // chance of noticing any one possible swap
  double specialSense = 1;  // chance of seeing what a move does with special candies or a combo
  double goalSense = 1;     // weight given to what a move does for the goals (the bot: 1)
  double obvious = 0;       // 0 weighs moves as the bot does, 1 by the pieces lined up alone
  double noise = 0;         // spread of the misjudgement added to each move's value
  double thinkSeconds = 1;  // time taken per move on a time level
};

// A player of one profile choosing among the bot's options.
class PlayerModel : public MoveChooser {
 public:
  explicit PlayerModel(PlayerProfile profile) : profile_(std::move(profile)) {}
  const PlayerProfile& Profile() const { return profile_; }
  size_t Choose(const std::vector<MoveOption>& options, Engine::Random& rng) const override;

 private:
  PlayerProfile profile_;
};

// The population's skill levels, weakest first: novice, casual, typical, keen, expert.
const std::vector<PlayerProfile>& Population();
// The profile of that name; null when there is none.
const PlayerProfile* FindProfile(const std::string& name);
// The typical player's name: the one the default report and the star thresholds use.
inline constexpr const char* kTypicalPlayer = "typical";

}  // namespace LevelCheck
