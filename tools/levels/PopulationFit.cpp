/*
 * Turns players' event logs into shares of the population's skill levels, and can make such logs
 * from known shares. FitMain drives it: the pass-rate table is read first, then either players are
 * simulated and written out, or each log becomes one player's counts per level and the shares are
 * fitted to them and printed. The order of table.skills ties the parts together: pass rates, moves
 * left, shares and log-likelihoods are all indexed by it, so they must keep the same length and
 * order.
 */
#include "levels/PopulationFit.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Random.h"
#include "levels/LevelDesign.h"
#include "levels/PlayerModel.h"

namespace LevelCheck {
namespace {

// The game's event names (host/Statistic.h): a level start spends a life, a result follows the end.
constexpr const char* kStart = "bright_live_cost";
constexpr const char* kResult = "bright_results";

// The game writes its numbers as JSON strings, so a bare JSON number is refused. "12" and "-1"
// pass; "12a" and "" do not, and out is then left as it was.
bool ToInt(const nlohmann::json& v, int& out) {
  if (!v.is_string()) return false;
  const std::string& s = v.get_ref<const std::string&>();
  char* end = nullptr;
  const long n = std::strtol(s.c_str(), &end, 10);
  // The empty text needs its own test: strtol stops at once on it and *end is already '\0'. The
  // limits also catch a number too long for strtol, which returns the largest or smallest long.
  if (s.empty() || *end != '\0' || n < -1000000 || n > 1000000) return false;
  out = static_cast<int>(n);
  return true;
}

// A pass rate kept off 0 and 1, so one unlikely attempt does not rule a skill out for ever.
double Clamp(double p) { return std::min(0.99, std::max(0.01, p)); }

}  // namespace

// Adds to skippedLines without resetting it, so a caller can sum the count over many files.
PlayerRecord ReadAnalytics(const std::string& text, int& skippedLines) {
  PlayerRecord record;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    auto j = nlohmann::json::parse(line, nullptr, false);
    // With exceptions off, a bad line parses to a discarded value, so a half-written line costs
    // that line alone.
    if (j.is_discarded() || !j.is_object()) {
      ++skippedLines;
      continue;
    }
    const auto code = j.find("code");
    if (code == j.end() || !code->is_string()) continue;
    const bool start = *code == kStart, result = *code == kResult;
    if (!start && !result) continue;
    int level = 0, left = 0;
    // entrance is read for a result alone; for a start, left stays 0 and goes unused. The record
    // is made after this check, so a refused line leaves no empty level behind.
    if (!j.contains("object") || !ToInt(j["object"], level) || level < 1 ||
        (result && (!j.contains("entrance") || !ToInt(j["entrance"], left)))) {
      ++skippedLines;
      continue;
    }
    LevelRecord& r = record[level];
    if (start) {
      ++r.starts;
    } else if (left >= 0) {
      // 0 left is still a win, made with the last move; a negative figure marks a loss.
      ++r.wins;
      r.movesLeft.push_back(left);
    } else {
      ++r.losses;
    }
  }
  return record;
}

// Turns the table's rows into vectors with one entry per skill. Each level kept must have the same
// skills as the first, so index s means the same skill on each level. On false, error is set and
// out may be partly filled.
bool ReadSkillTable(const nlohmann::json& table, SkillTable& out, std::string& error) {
  out = {};
  if (!table.is_array()) {
    error = "not a table of levels (a JSON array from brightvale-levels --player population --json)";
    return false;
  }
  // at() throws on a missing member and get() on a wrong type; the one catch below reports both.
  try {
    for (const auto& row : table) {
      const int level = row.at("level").get<int>();
      std::vector<double> rates, lefts;
      std::vector<std::string> names;
      // In the population's order, whatever order the table played them in.
      for (const PlayerProfile& profile : Population()) {
        for (const auto& p : row.at("players")) {
          if (p.at("player").get<std::string>() != profile.name) continue;
          names.push_back(profile.name);
          rates.push_back(p.at("pass_rate").get<double>());
          std::vector<double> m = p.at("moves_left").get<std::vector<double>>();
          std::sort(m.begin(), m.end());
          // The upper of the two middle values when the count is even: 2, 5, 9, 12 gives 9. A
          // skill that never won gets 0.
          lefts.push_back(m.empty() ? 0 : m[m.size() / 2]);
          break;
        }
      }
      // A row without any known player model is left out and does not fail the table.
      if (names.empty()) continue;
      if (out.skills.empty()) out.skills = names;
      if (names != out.skills) {
        error = "level " + std::to_string(level) + ": other player models than the first level's";
        return false;
      }
      out.passRates[level] = rates;
      out.movesLeft[level] = lefts;
    }
  } catch (const nlohmann::json::exception& e) {
    error = std::string("a level row lacks a member: ") + e.what();
    return false;
  }
  if (out.skills.empty()) {
    error = "no player models in the table (play it with --player population)";
    return false;
  }
  return true;
}

// Expectation-maximisation: each round splits every player over the skills by how well each skill
// explains their attempts, then takes the mean split as the new shares. It needs at least one
// skill, which a successful ReadSkillTable ensures.
FitResult FitShares(const SkillTable& table, const std::vector<PlayerRecord>& players) {
  const size_t k = table.skills.size();
  FitResult fit;
  // The start must give each skill something: a share of 0 is multiplied in each round and would
  // stay 0.
  fit.shares.assign(k, 1.0 / static_cast<double>(k));
  // Each player's log-likelihood under each skill: their passes and failures, level by level.
  std::vector<std::vector<double>> logL;
  for (const PlayerRecord& p : players) {
    std::vector<double> l(k, 0);
    int attempts = 0;
    for (const auto& [level, r] : p) {
      auto it = table.passRates.find(level);
      if (it == table.passRates.end()) continue;
      // A start with no result (the game was closed mid-level) is a failed attempt too.
      const int fails = std::max(r.losses, r.starts - r.wins);
      // With 5 starts, 1 win and 3 losses, fails is max(3, 5 - 1) = 4, which makes 5 attempts.
      attempts += r.wins + fails;
      // One pass and two failures score 3 * ln 0.5 = -2.08 at a rate of 0.5, but ln 0.1 + 2 * ln
      // 0.9 = -2.51 at 0.1, so the first skill explains them better.
      for (size_t s = 0; s < k; ++s)
        l[s] += r.wins * std::log(Clamp(it->second[s])) + fails * std::log(1 - Clamp(it->second[s]));
    }
    // Such a player says nothing about skill and would only echo the current shares.
    if (attempts == 0) continue;
    fit.attempts += attempts;
    logL.push_back(l);
  }
  fit.players = static_cast<int>(logL.size());
  if (logL.empty()) return fit;
  for (fit.iterations = 1; fit.iterations <= 500; ++fit.iterations) {
    std::vector<double> next(k, 0);
    double total = 0;
    for (const auto& l : logL) {
      // Log-likelihoods of long records are so low that exp would give 0 for each skill, and the
      // division by sum would fail. Measured from the best one, that skill's factor is exp(0) = 1;
      // top is added back in total.
      const double top = *std::max_element(l.begin(), l.end());
      std::vector<double> r(k);
      double sum = 0;
      // With shares 0.5 and 0.5 and log-likelihoods -2 and -3, r is 0.5 and 0.184, sum is 0.684,
      // and the player counts 0.73 to the first skill and 0.27 to the second.
      for (size_t s = 0; s < k; ++s) sum += r[s] = fit.shares[s] * std::exp(l[s] - top);
      for (size_t s = 0; s < k; ++s) next[s] += r[s] / sum;
      total += top + std::log(sum);
    }
    double change = 0;
    for (size_t s = 0; s < k; ++s) {
      // Each player added 1 in total, however many attempts they made, so the division makes the
      // shares sum to 1 again.
      next[s] /= static_cast<double>(logL.size());
      change = std::max(change, std::fabs(next[s] - fit.shares[s]));
    }
    fit.shares = next;
    fit.logLikelihood = total;
    if (change < 1e-6) break;
  }
  return fit;
}

// One generator serves the players in turn, so a seed fixes the whole set. shares must be
// non-empty and in the order of table.skills, since the drawn index also picks the pass rate.
std::vector<std::string> SimulateAnalytics(const SkillTable& table, const std::vector<double>& shares, int players,
                                           uint64_t seed, int maxAttempts) {
  std::vector<std::string> files;
  Engine::Random rng(seed);
  for (int i = 0; i < players; ++i) {
    // The player's skill, drawn by the shares.
    double u = rng.Value(), acc = 0;
    // The last skill is the fallback for when rounding leaves the running sum just under u. With
    // shares 0.2, 0.5, 0.3 and u = 0.6, the sum reaches 0.7 at index 1, which is taken.
    size_t skill = shares.size() - 1;
    for (size_t s = 0; s < shares.size(); ++s)
      if (u <= (acc += shares[s])) {
        skill = s;
        break;
      }
    std::string lines;
    auto event = [&](const char* code, const std::string& entrance, const std::string& tab, int level) {
      lines +=
          nlohmann::json{
              {"code", code}, {"object", std::to_string(level)}, {"entrance", entrance}, {"tab", tab}, {"remark", ""}}
              .dump() +
          "\n";
    };
    bool playing = true;
    for (const auto& [level, rates] : table.passRates) {
      if (!playing) break;
      for (int attempt = 1;; ++attempt) {
        event(kStart, std::to_string(attempt), "LatestLevel", level);
        // A win reports the skill's median moves left, cut to a whole number, so ReadAnalytics can
        // read it back.
        if (rng.Value() < rates[skill]) {
          const auto& lefts = table.movesLeft.at(level);
          event(kResult, std::to_string(static_cast<int>(lefts[skill])), "1", level);
          break;
        }
        event(kResult, "-1", "0", level);
        if (attempt >= maxAttempts) {
          playing = false;  // gave up the game
          break;
        }
      }
    }
    files.push_back(lines);
  }
  return files;
}

// Returns 0 when done, 2 for input or output it cannot use and 1 when the logs hold no attempt at
// the table's levels. The report goes to stdout, messages to stderr.
int FitMain(int argc, char** argv) {
  CLI::App cli{
      "Fits the shares of the player population's skill levels to the analytics files the game writes "
      "(analytics.jsonl of each player's profile), using a population table of the checker "
      "(brightvale-levels --player population --json). With --simulate, writes analytics files of players "
      "drawn from the model instead, to try the fit on.",
      "brightvale-levels fit"};
  std::string tableFile, outDir;
  std::vector<std::string> files;
  int simulate = 0;
  std::vector<double> shares;
  uint64_t seed = 1;
  cli.add_option("--table", tableFile, "Population table (JSON)")->required()->check(CLI::ExistingFile);
  cli.add_option("files", files, "Analytics files, or folders searched for analytics.jsonl");
  cli.add_option("--simulate", simulate, "Write this many players' analytics files to --out instead of fitting")
      ->check(CLI::Range(1, 1000000));
  cli.add_option("--shares", shares, "Shares of the skill levels for --simulate (default: the model's own)")
      ->delimiter(',');
  cli.add_option("--out", outDir, "Folder for --simulate's files");
  cli.add_option("--seed", seed, "Seed of --simulate");
  CLI11_PARSE(cli, argc, argv);

  SkillTable table;
  std::string error;
  std::string tableText;
  ReadTextFile(tableFile, tableText);
  auto doc = nlohmann::json::parse(tableText, nullptr, false);
  if (doc.is_discarded() || !ReadSkillTable(doc, table, error)) {
    std::fprintf(stderr, "brightvale-levels fit: %s: %s\n", tableFile.c_str(),
                 doc.is_discarded() ? "not JSON" : error.c_str());
    return 2;
  }
  if (simulate > 0) {
    // FindProfile cannot return null here: ReadSkillTable takes its skill names from Population().
    if (shares.empty())
      for (const std::string& s : table.skills) shares.push_back(FindProfile(s)->share);
    double sum = 0;
    for (double s : shares) sum += s;
    // Written as !(sum > 0) so that a NaN is refused along with a list of zeros; the division
    // below needs a positive sum.
    if (shares.size() != table.skills.size() || !(sum > 0) ||
        std::any_of(shares.begin(), shares.end(), [](double s) { return s < 0; })) {
      std::fprintf(stderr, "brightvale-levels fit: --shares needs %zu numbers of 0 or more\n", table.skills.size());
      return 2;
    }
    for (double& s : shares) s /= sum;
    if (outDir.empty()) {
      std::fprintf(stderr, "brightvale-levels fit: --simulate needs --out\n");
      return 2;
    }
    std::filesystem::create_directories(outDir);
    const auto made = SimulateAnalytics(table, shares, simulate, seed);
    for (size_t i = 0; i < made.size(); ++i) {
      const std::string path = outDir + "/player" + std::to_string(i) + ".jsonl";
      if (!WriteTextFile(path, made[i])) {
        std::fprintf(stderr, "brightvale-levels fit: cannot write %s\n", path.c_str());
        return 2;
      }
    }
    std::fprintf(stderr, "wrote %zu analytics files to %s\n", made.size(), outDir.c_str());
    return 0;
  }
  std::vector<std::string> paths;
  for (const std::string& f : files) {
    // A folder gives each .jsonl file below it, so the simulated player0.jsonl is found too; a
    // file named outright is taken whatever its ending.
    if (std::filesystem::is_directory(f)) {
      for (auto& e : std::filesystem::recursive_directory_iterator(f))
        if (e.is_regular_file() && (e.path().filename() == "analytics.jsonl" || e.path().extension() == ".jsonl"))
          paths.push_back(e.path().string());
    } else {
      paths.push_back(f);
    }
  }
  // Folders are walked in no set order; sorting makes the same files give the same run.
  std::sort(paths.begin(), paths.end());
  if (paths.empty()) {
    std::fprintf(stderr, "brightvale-levels fit: no analytics files given\n");
    return 2;
  }
  std::vector<PlayerRecord> players;
  int skipped = 0;
  for (const std::string& p : paths) {
    if (!std::filesystem::is_regular_file(p)) {
      std::fprintf(stderr, "brightvale-levels fit: %s: no such file\n", p.c_str());
      return 2;
    }
    std::string text;
    if (!ReadTextFile(p, text)) {
      std::fprintf(stderr, "brightvale-levels fit: %s: cannot be read\n", p.c_str());
      return 2;
    }
    // One file is one player: two logs of the same person count as two players.
    players.push_back(ReadAnalytics(text, skipped));
  }
  if (skipped)
    std::fprintf(stderr, "brightvale-levels fit: %d lines were not level events the game writes, skipped\n", skipped);
  const FitResult fit = FitShares(table, players);
  if (fit.players == 0) {
    std::fprintf(stderr, "brightvale-levels fit: no attempts at the table's levels in these files\n");
    return 1;
  }
  std::printf("%d players, %d attempts; fitted shares (the model's own in brackets):\n", fit.players, fit.attempts);
  for (size_t s = 0; s < table.skills.size(); ++s)
    std::printf("  %-8s %5.1f%%  (%4.1f%%)\n", table.skills[s].c_str(), 100 * fit.shares[s],
                100 * FindProfile(table.skills[s])->share);
  std::printf("  the checker weighs them with: --player population --shares ");
  for (size_t s = 0; s < fit.shares.size(); ++s) std::printf("%s%.3f", s ? "," : "", fit.shares[s]);
  std::printf("\n");
  // Per level: the players' pass rate per attempt and moves left against the fitted model's.
  std::printf("\n%-5s %8s %8s %9s %9s %8s\n", "level", "attempts", "passed", "fitted", "left", "fitted");
  for (const auto& [level, rates] : table.passRates) {
    int attempts = 0, wins = 0;
    std::vector<int> lefts;
    for (auto& p : players)
      if (auto it = p.find(level); it != p.end()) {
        attempts += it->second.wins + it->second.losses;
        wins += it->second.wins;
        lefts.insert(lefts.end(), it->second.movesLeft.begin(), it->second.movesLeft.end());
      }
    if (attempts == 0) continue;
    // A skill's attempts per player are 1/p: the attempt-weighted rate of the fitted population.
    double num = 0, den = 0, left = 0;
    // Weak players make more attempts, so they weigh more in a rate per attempt. Shares 0.5 and
    // 0.5 with rates 0.8 and 0.2 give den = 0.625 + 2.5 = 3.125 and a rate of 32%, not 50%.
    for (size_t s = 0; s < rates.size(); ++s) {
      num += fit.shares[s];
      den += fit.shares[s] / Clamp(rates[s]);
      left += fit.shares[s] * table.movesLeft.at(level)[s];
    }
    std::sort(lefts.begin(), lefts.end());
    std::printf("%-5d %8d %7.0f%% %8.0f%% %9d %8.1f\n", level, attempts, 100.0 * wins / attempts, 100 * num / den,
                lefts.empty() ? 0 : lefts[lefts.size() / 2], left);
  }
  return 0;
}

}  // namespace LevelCheck
