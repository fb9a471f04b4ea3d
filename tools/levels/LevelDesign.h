// What the level tools decide from games: a player model's figures on one level, the star
// thresholds people's wins give, the generator's acceptance rule and the difficulty curve file.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board/LevelBot.h"
#include "levels/PlayerModel.h"

namespace LevelCheck {

// One model's games on one level.
struct ModelStats {
  std::string name;  // "bot" or a player profile's name
  int games = 0, wins = 0, stuck = 0;
  std::vector<double> scores, winScores, lefts;  // every game's score; the wins' scores and moves left
  int64_t moves = 0, frames = 0;                 // played in all games, for the checker's rate (not in the table)
  double PassRate() const { return games ? static_cast<double>(wins) / games : 0; }
  // Attempts a player of this model needs on average to pass once (games per win; 0 when never won).
  double AttemptsToPass() const { return wins ? static_cast<double>(games) / wins : 0; }
  // Wins that earned no star against that first threshold.
  int WinsWithoutStar(int score1) const;
};
nlohmann::json ToJson(const ModelStats& s, int score1);
ModelStats ModelStatsFromJson(const nlohmann::json& j);

struct PlaySettings {
  int games = 20;
  uint64_t seed = 1;
  double botThinkSeconds = 1;  // a player model thinks its profile's time
  double frameStep = 0.2;
};

// The seed of game g of level n: the checker's tables have always used it.
uint64_t GameSeed(uint64_t seed, int level, int game);

// Plays settings.games games of a level (number, or the file when levelFile is set) with the bot
// (profile null) or a player of that profile. onGame after each game. False with error when the
// level does not load. With a session, its scene is played on when it holds the same level (the
// games play as on a scene of their own; a level file must not change between the games).
bool PlayModel(int level, const std::string& levelFile, const PlayerProfile* profile, const PlaySettings& settings,
               const std::function<void()>& onGame, ModelStats& out, std::string& error, BotSession* session = nullptr);

// The population's expected pass rate: the profiles' pass rates weighted by their shares (models
// missing from stats count for nothing; the weights are those present). shares, when given, are
// other shares in the population's order (a fit's, `fit` prints them).
double PopulationPassRate(const std::vector<ModelStats>& stats, const std::vector<double>* shares = nullptr);

// Star thresholds from people's winning scores: the first star at every win (under the lowest
// winning score; on a score level the goal itself), the third for the best fifth of the wins, the
// second halfway, in steps of 100 and rising. scoreGoal 0: the level has no score goal.
struct StarThresholds {
  int score1 = 0, score2 = 0, score3 = 0;
};
StarThresholds StarsFromWins(const std::vector<double>& winScores, int scoreGoal);
// Writes those thresholds into a level file (every other member as it was). False with error.
bool WriteStars(const std::string& path, const StarThresholds& stars, std::string& error);

// The generator's acceptance rule: a candidate is kept when the typical player's measured pass rate
// is within tolerance of the target, it was won at all, no game got stuck, and the editor's
// design checks passed (designProblem empty).
struct Verdict {
  bool kept = false;
  std::string reason;  // why not, for the report
};
Verdict Accept(double target, double measured, int wins, int stuckGames, const std::string& designProblem,
               double tolerance = 0.05);

// Files of the level tools: the whole text of a file (false when it cannot be read), and a file
// written through a temporary file and a rename, so a failed write leaves the old one.
bool ReadTextFile(const std::string& path, std::string& text);
bool WriteTextFile(const std::string& path, const std::string& text);

// A difficulty curve file: one "level target" pair a line, the target a typical pass rate in per
// cent (0 to 100); "#" starts a comment; "51-60 70" gives a range one target. False with error
// naming the line.
bool ReadCurve(const std::string& text, std::map<int, double>& targets, std::string& error);

}  // namespace LevelCheck
