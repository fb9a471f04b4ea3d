// The level generator: makes levels for a range of numbers to a difficulty curve. Each candidate
// is a layout of the game's own board pieces, goals and limits; its limit is tuned until the
// typical player passes it at the curve's target, the whole population plays it, and it is kept
// when it passes the acceptance rule (levels/LevelDesign.h: Accept). Its star thresholds come from
// the typical player's wins, as the packaged levels' do.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "editor/LevelDocument.h"
#include "levels/LevelDesign.h"

namespace Engine {
class Random;
}

namespace LevelCheck {

struct GenerateSettings {
  int games = 60;  // per player model and measurement
  uint64_t seed = 1;
  int tries = 4;  // candidates per level before the closest miss is reported
  double frameStep = 0.2;
  double tolerance = 0.05;
  std::string workDir;  // where candidates are written to be played (default: the system's temp folder)
};

struct GeneratedLevel {
  int level = 0;
  double target = 0;
  double measured = -1;  // the typical player's pass rate
  double population = -1;
  bool kept = false;
  std::string reason;  // why the level was not kept
  int candidates = 0;
  Editor::LevelData data;
  std::vector<ModelStats> players;  // typical first, then the rest of the population
};
nlohmann::json ToJson(const GeneratedLevel& g);
GeneratedLevel GeneratedFromJson(const nlohmann::json& j);

// A candidate layout for level number n from the generator's own draws: board size and shape,
// colours, one mechanic with its pieces and goal (sometimes a second goal), and a first limit.
Editor::LevelData MakeCandidate(int level, Engine::Random& rng);

// Makes level n to the target (0 to 1). onGame after each game played (progress).
GeneratedLevel GenerateLevel(int level, double target, const GenerateSettings& settings,
                             const std::function<void()>& onGame);

// `brightvale-levels generate ...` (argv[0] is "generate").
int GenerateMain(int argc, char** argv);

}  // namespace LevelCheck
