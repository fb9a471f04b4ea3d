// Fitting the player population to what players did: reads the analytics files the game writes
// (one analytics.jsonl per player: level starts "bright_live_cost", results "bright_results" with
// the moves left of a win, or -1 for a loss), and fits the shares of the population's skill levels
// so that the checker's per-level pass rates of each skill explain the players' attempts best
// (maximum likelihood: every player is one skill level, unknown; the shares are found by
// expectation-maximisation). The same module makes analytics from the model itself, which is how
// the fit is tested: a population with known shares must be found again.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace LevelCheck {

// What one player did on one level.
struct LevelRecord {
  int starts = 0, wins = 0, losses = 0;
  std::vector<int> movesLeft;  // of each win
};
using PlayerRecord = std::map<int, LevelRecord>;  // by level number

// Reads one player's analytics lines. Other events are passed over; lines that are not JSON, or
// level events whose level or moves are not numbers, are skipped and counted in skippedLines.
PlayerRecord ReadAnalytics(const std::string& text, int& skippedLines);

// Per level and skill level: the pass rate per attempt, from a population table of the checker
// (`brightvale-levels --player population --json`).
struct SkillTable {
  std::vector<std::string> skills;               // in the population's order
  std::map<int, std::vector<double>> passRates;  // level -> rate per skill
  std::map<int, std::vector<double>> movesLeft;  // level -> median moves left of a win per skill
};
bool ReadSkillTable(const nlohmann::json& table, SkillTable& out, std::string& error);

struct FitResult {
  std::vector<double> shares;  // per skill, summing to 1
  double logLikelihood = 0;
  int players = 0, attempts = 0, iterations = 0;
};
// Fits the shares to the players' records. Levels the table lacks are left out.
FitResult FitShares(const SkillTable& table, const std::vector<PlayerRecord>& players);

// Analytics lines of `players` players drawn from the population with those shares: each plays the
// table's levels in order, attempting each until passed (up to maxAttempts, then stops playing),
// in the game's own event format.
std::vector<std::string> SimulateAnalytics(const SkillTable& table, const std::vector<double>& shares, int players,
                                           uint64_t seed, int maxAttempts = 30);

// `brightvale-levels fit ...` (argv[0] is "fit").
int FitMain(int argc, char** argv);

}  // namespace LevelCheck
