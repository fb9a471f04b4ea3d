// brightvale-levels: plays every packaged level (or the ones named) K times with the bot and
// prints a table a level designer can act on. Run from the repository root.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Recording.h"
#include "board/Goal.h"
#include "board/Level.h"
#include "board/Utils.h"
#include "board/FileUtils.h"
#include "engine/Log.h"
#include "levels/LevelBot.h"

namespace {

using namespace Tilecraft::Game::Common;

struct LevelRow {
  int level = 0;
  std::string goals, limit;
  int score1 = 0, score2 = 0, score3 = 0;
  int games = 0, wins = 0, stuck = 0;
  double medianScore = 0, medianMovesLeft = 0, reshufflesPerGame = 0;
  double scoreP10 = 0, scoreP25 = 0, scoreP75 = 0, scoreP90 = 0, winScoreP10 = 0;
  int totalMoves = 0;
  std::string error;
};

// The value below which a fraction p of the values lie (nearest rank).
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int StarsFor(double score, const LevelRow& r) {
  return score >= r.score3 ? 3 : score >= r.score2 ? 2 : score >= r.score1 ? 1 : 0;
}

void Progress(int done, int total) {
  const int width = 40;
  int filled = total ? done * width / total : width;
  std::fprintf(stderr, "\r[%s%s] %d/%d games", std::string(filled, '#').c_str(), std::string(width - filled, '.').c_str(),
               done, total);
  if (done == total) std::fprintf(stderr, "\n");
  std::fflush(stderr);
}

bool WriteRecording(const std::string& dir, const LevelCheck::BotOptions& o, int game,
                    const std::vector<LevelCheck::RecordedFrame>& frames) {
  std::filesystem::create_directories(dir);
  std::string path = dir + "/level" + std::to_string(o.level) + "-game" + std::to_string(game) + ".jsonl";
  App::Recording header;
  header.seed = o.seed;
  header.level = o.level;
  header.levelFile = o.levelFile;
  App::Recorder rec;
  std::string error;
  if (!rec.Open(path, header, error)) {
    std::fprintf(stderr, "\ncannot write %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  for (auto& f : frames) rec.AddFrame(f.dt, f.events);
  rec.Close();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{
      "Plays packaged levels headless with a bot and prints, per level: goals, limit, win rate, median "
      "score against the three star thresholds, median moves left, reshuffles and load errors.\n"
      "Exit status 1 when a level fails to load or is never won."};
  std::vector<int> levels;
  int games = 20;
  uint64_t seed = 1;
  bool json = false;
  std::string recordDir;
  double think = 1.0;
  double step = 0.1;
  cli.add_option("levels", levels, "Level numbers to play (default: 1 to 50)");
  cli.add_option("-k,--games", games, "Games per level")->check(CLI::Range(1, 100000));
  cli.add_option("--seed", seed, "Base seed; the same seed gives the same table");
  cli.add_flag("--json", json, "Print the table as JSON");
  cli.add_option("--record", recordDir, "Keep a replay file of every bot game in this directory");
  cli.add_option("--think", think, "Seconds the bot takes per move on a time level")->check(CLI::Range(0.0, 30.0));
  cli.add_option("--step", step, "Seconds per frame while the board moves")->check(CLI::Range(0.001, 0.25));
  CLI11_PARSE(cli, argc, argv);
  if (levels.empty())
    for (int i = 1; i <= 50; ++i) levels.push_back(i);
  // The board logs every refused level and miss; the table reports them.
  Engine::Log::SetConsoleLevel(Engine::Log::Level::Error);

  std::vector<LevelRow> rows;
  const int total = static_cast<int>(levels.size()) * games;
  int done = 0;
  int64_t allMoves = 0, allFrames = 0;
  auto started = std::chrono::steady_clock::now();
  for (int n : levels) {
    LevelRow row;
    row.level = n;
    std::string error;
    auto level = Utils::LoadLevel(n, error);
    if (!level) {
      row.error = error;
      rows.push_back(row);
      done += games;
      Progress(done, total);
      continue;
    }
    for (auto& g : level->goals) row.goals += (row.goals.empty() ? "" : "; ") + g->ToString();
    row.limit = std::to_string(level->limit) + (level->limitType == LimitType::Time ? " s" : " moves");
    row.score1 = level->score1, row.score2 = level->score2, row.score3 = level->score3;
    std::vector<double> scores, left, winScores;
    int reshuffles = 0;
    for (int g = 0; g < games; ++g) {
      LevelCheck::BotOptions o;
      o.level = n;
      o.seed = seed * 1000003ull + static_cast<uint64_t>(n) * 1000ull + static_cast<uint64_t>(g);
      o.thinkSeconds = think;
      o.frameStep = step;
      std::vector<LevelCheck::RecordedFrame> frames;
      auto r = LevelCheck::PlayOneGame(o, recordDir.empty() ? nullptr : &frames);
      if (!r.loaded) {
        row.error = r.error;
        break;
      }
      if (!recordDir.empty()) WriteRecording(recordDir, o, g, frames);
      ++row.games;
      row.wins += r.won;
      row.stuck += r.stuck;
      scores.push_back(r.score);
      if (r.won) left.push_back(r.limitLeft);
      if (r.won) winScores.push_back(r.score);
      reshuffles += r.regenerations;
      row.totalMoves += r.movesMade;
      allMoves += r.movesMade;
      allFrames += r.frames;
      Progress(++done, total);
    }
    if (row.games < games) {
      done += games - row.games;
      Progress(done, total);
    }
    row.medianScore = Median(scores);
    row.scoreP10 = Percentile(scores, 0.10);
    row.scoreP25 = Percentile(scores, 0.25);
    row.scoreP75 = Percentile(scores, 0.75);
    row.scoreP90 = Percentile(scores, 0.90);
    row.winScoreP10 = Percentile(winScores, 0.10);
    row.medianMovesLeft = Median(left);
    row.reshufflesPerGame = row.games ? static_cast<double>(reshuffles) / row.games : 0;
    rows.push_back(row);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  bool failed = false;
  for (auto& r : rows) failed = failed || !r.error.empty() || r.wins == 0;

  if (json) {
    nlohmann::json out = nlohmann::json::array();
    for (auto& r : rows) {
      out.push_back({{"level", r.level}, {"goals", r.goals}, {"limit", r.limit}, {"games", r.games},
                     {"wins", r.wins}, {"win_rate", r.games ? double(r.wins) / r.games : 0.0},
                     {"median_score", r.medianScore}, {"score_p10", r.scoreP10}, {"score_p25", r.scoreP25},
                     {"score_p75", r.scoreP75}, {"score_p90", r.scoreP90}, {"won_score_p10", r.winScoreP10},
                     {"total_moves", r.totalMoves}, {"score1", r.score1}, {"score2", r.score2},
                     {"score3", r.score3}, {"median_stars", StarsFor(r.medianScore, r)},
                     {"median_moves_left", r.medianMovesLeft}, {"reshuffles_per_game", r.reshufflesPerGame},
                     {"stuck_games", r.stuck}, {"load_error", r.error}});
    }
    std::cout << out.dump(2) << "\n";
  } else {
    std::printf("%-5s %-44s %-10s %5s %8s %-20s %5s %6s %6s %s\n", "level", "goals", "limit", "win%", "score",
                "stars 1/2/3", "stars", "left", "reshuf", "load error");
    for (auto& r : rows) {
      if (!r.error.empty()) {
        std::printf("%-5d %-44s %-10s %5s %8s %-20s %5s %6s %6s %s\n", r.level, "-", "-", "-", "-", "-", "-", "-", "-",
                    r.error.c_str());
        continue;
      }
      std::string goals = r.goals.size() > 44 ? r.goals.substr(0, 41) + "..." : r.goals;
      std::string stars = std::to_string(r.score1) + "/" + std::to_string(r.score2) + "/" + std::to_string(r.score3);
      std::printf("%-5d %-44s %-10s %4.0f%% %8.0f %-20s %5d %6.1f %6.2f %s\n", r.level, goals.c_str(), r.limit.c_str(),
                  r.games ? 100.0 * r.wins / r.games : 0.0, r.medianScore, stars.c_str(), StarsFor(r.medianScore, r),
                  r.medianMovesLeft, r.reshufflesPerGame, r.stuck ? ("stuck in " + std::to_string(r.stuck)).c_str() : "");
    }
  }
  std::fprintf(stderr, "%lld bot moves, %lld frames in %.1f s: %.0f moves/s\n", static_cast<long long>(allMoves),
               static_cast<long long>(allFrames), seconds, seconds > 0 ? allMoves / seconds : 0.0);
  return failed ? 1 : 0;
}
