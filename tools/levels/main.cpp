// brightvale-levels: plays every packaged level (or the ones named) K times with the bot and
// prints a table a level designer can act on. Run from the repository root.
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "board/FileUtils.h"
#include "board/Goal.h"
#include "board/Level.h"
#include "board/LevelBot.h"
#include "board/Utils.h"
#include "engine/Log.h"
#include "engine/Recording.h"
#include "levels/HtmlReport.h"

namespace {

using namespace Tilecraft::Game::Common;

struct LevelRow {
  int level = 0;
  std::string goals, limit;
  int score1 = 0, score2 = 0, score3 = 0;
  int games = 0, wins = 0, stuck = 0;
  double medianScore = 0, medianMovesLeft = 0, reshufflesPerGame = 0, emptyCellsPerGame = 0, spreadsPerGame = 0;
  int mostEmptyCells = 0;
  double scoreP10 = 0, scoreP25 = 0, scoreP75 = 0, scoreP90 = 0, winScoreP10 = 0;
  int totalMoves = 0;
  int64_t frames = 0;
  std::string error;
  std::vector<double> scores, lefts;  // every game's final score; moves (seconds) left of each win
};

nlohmann::json ToJson(const LevelRow& r) {
  return {{"level", r.level},
          {"goals", r.goals},
          {"limit", r.limit},
          {"s1", r.score1},
          {"s2", r.score2},
          {"s3", r.score3},
          {"games", r.games},
          {"wins", r.wins},
          {"stuck", r.stuck},
          {"median", r.medianScore},
          {"left", r.medianMovesLeft},
          {"reshuffles", r.reshufflesPerGame},
          {"empty", r.emptyCellsPerGame},
          {"empty_max", r.mostEmptyCells},
          {"spreads", r.spreadsPerGame},
          {"p10", r.scoreP10},
          {"p25", r.scoreP25},
          {"p75", r.scoreP75},
          {"p90", r.scoreP90},
          {"wp10", r.winScoreP10},
          {"moves", r.totalMoves},
          {"frames", r.frames},
          {"error", r.error},
          {"scores", r.scores},
          {"lefts", r.lefts}};
}

LevelRow FromJson(const nlohmann::json& j) {
  LevelRow r;
  r.level = j.at("level"), r.goals = j.at("goals"), r.limit = j.at("limit");
  r.score1 = j.at("s1"), r.score2 = j.at("s2"), r.score3 = j.at("s3");
  r.games = j.at("games"), r.wins = j.at("wins"), r.stuck = j.at("stuck");
  r.medianScore = j.at("median"), r.medianMovesLeft = j.at("left"), r.reshufflesPerGame = j.at("reshuffles");
  r.emptyCellsPerGame = j.at("empty");
  r.mostEmptyCells = j.at("empty_max");
  r.spreadsPerGame = j.at("spreads");
  r.scoreP10 = j.at("p10"), r.scoreP25 = j.at("p25"), r.scoreP75 = j.at("p75"), r.scoreP90 = j.at("p90");
  r.winScoreP10 = j.at("wp10"), r.totalMoves = j.at("moves"), r.frames = j.at("frames"), r.error = j.at("error");
  r.scores = j.at("scores").get<std::vector<double>>(), r.lefts = j.at("lefts").get<std::vector<double>>();
  return r;
}

void Progress(int done, int total);

// Plays the levels in `jobs` worker processes (the engine runs one runtime per process), level i
// in worker i mod jobs. Each worker reports "g" per finished game and one JSON row per level on
// its pipe. False when a worker could not be started or died.
bool PlayInWorkers(const std::vector<int>& levels, int jobs,
                   const std::function<LevelRow(int, const std::function<void()>&)>& playLevel,
                   std::vector<LevelRow>& rows, int total) {
  struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string buffer;
  };
  std::vector<Worker> workers;
  std::fflush(stdout);
  std::fflush(stderr);
  for (int j = 0; j < jobs && j < static_cast<int>(levels.size()); ++j) {
    int fds[2];
    if (pipe(fds) != 0) {
      std::perror("brightvale-levels: pipe");
      return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
      std::perror("brightvale-levels: fork");
      return false;
    }
    if (pid == 0) {
      close(fds[0]);
      FILE* out = fdopen(fds[1], "w");
      for (size_t i = static_cast<size_t>(j); i < levels.size(); i += static_cast<size_t>(jobs)) {
        LevelRow row = playLevel(levels[i], [out] {
          std::fputs("g\n", out);
          std::fflush(out);
        });
        nlohmann::json line = ToJson(row);
        line["index"] = i;
        std::fprintf(out, "%s\n", line.dump().c_str());
        std::fflush(out);
      }
      std::fclose(out);
      std::_Exit(0);
    }
    close(fds[1]);
    workers.push_back({pid, fds[0], {}});
  }
  int done = 0;
  size_t open = workers.size();
  bool ok = true;
  while (open > 0) {
    std::vector<pollfd> polls;
    for (auto& w : workers)
      if (w.fd >= 0) polls.push_back({w.fd, POLLIN, 0});
    if (poll(polls.data(), polls.size(), -1) < 0) continue;
    for (auto& w : workers) {
      if (w.fd < 0) continue;
      char chunk[4096];
      ssize_t n = read(w.fd, chunk, sizeof chunk);
      if (n < 0) continue;
      if (n == 0) {
        close(w.fd);
        w.fd = -1;
        --open;
        continue;
      }
      w.buffer.append(chunk, static_cast<size_t>(n));
      size_t nl;
      while ((nl = w.buffer.find('\n')) != std::string::npos) {
        std::string line = w.buffer.substr(0, nl);
        w.buffer.erase(0, nl + 1);
        if (line == "g") {
          Progress(++done, total);
          continue;
        }
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.contains("index")) continue;
        rows[j.at("index").get<size_t>()] = FromJson(j);
      }
    }
  }
  for (auto& w : workers) {
    int status = 0;
    waitpid(w.pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
  }
  if (!ok) std::fprintf(stderr, "\nbrightvale-levels: a worker process failed\n");
  if (done < total) Progress(total, total);
  return ok;
}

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
  std::fprintf(stderr, "\r[%s%s] %d/%d games", std::string(filled, '#').c_str(),
               std::string(width - filled, '.').c_str(), done, total);
  if (done == total) std::fprintf(stderr, "\n");
  std::fflush(stderr);
}

bool WriteRecording(const std::string& dir, const LevelCheck::BotOptions& o, int game,
                    const std::vector<LevelCheck::RecordedFrame>& frames) {
  std::filesystem::create_directories(dir);
  std::string path = dir + "/level" + std::to_string(o.level) + "-game" + std::to_string(game) + ".jsonl";
  Engine::Recording header;
  header.seed = o.seed;
  header.level = o.level;
  header.levelFile = o.levelFile;
  Engine::Recorder rec;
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
  double step = 0.2;
  int jobs = 1;
  std::string levelFile, htmlFile;
  cli.add_option("levels", levels, "Level numbers to play (default: 1 to 50)");
  cli.add_option("-k,--games", games, "Games per level")->check(CLI::Range(1, 100000));
  cli.add_option("--seed", seed, "Base seed; the same seed gives the same table");
  cli.add_flag("--json", json, "Print the table as JSON");
  cli.add_option("--record", recordDir, "Keep a replay file of every bot game in this directory");
  cli.add_option("--think", think, "Seconds the bot takes per move on a time level")->check(CLI::Range(0.0, 30.0));
  cli.add_option("--step", step, "Seconds per frame while the board moves (time levels: at most 1/60)")
      ->check(CLI::Range(0.001, 0.25));
  cli.add_option("-j,--jobs", jobs, "Worker processes (levels are shared out; the table is the same)")
      ->check(CLI::Range(1, 256));
  cli.add_option("--file", levelFile, "Play this level file instead of packaged levels (level design)")
      ->check(CLI::ExistingFile);
  cli.add_option("--html", htmlFile, "Also write the table as a web page of charts to this file");
  CLI11_PARSE(cli, argc, argv);
  if (!levelFile.empty()) levels = {0};  // level 0 stands for the file
  if (levels.empty())
    for (int i = 1; i <= 50; ++i) levels.push_back(i);
  // The board logs every refused level and miss; the table reports them.
  Engine::Log::SetConsoleLevel(Engine::Log::Level::Error);

  struct Settings {
    int games;
    uint64_t seed;
    double think, step;
    std::string recordDir, levelFile;
  } settings{games, seed, think, step, recordDir, levelFile};
  auto started = std::chrono::steady_clock::now();
  const int total = static_cast<int>(levels.size()) * games;
  std::vector<LevelRow> rows(levels.size());

  // One level, K games; onGame after each game (progress).
  auto playLevel = [&settings](int n, const std::function<void()>& onGame) {
    LevelRow row;
    row.level = n;
    std::string error;
    auto level = settings.levelFile.empty() ? Utils::LoadLevel(n, error) : LoadLevelFile(settings.levelFile, error);
    if (!level) {
      row.error = error;
      return row;
    }
    for (auto& g : level->goals) row.goals += (row.goals.empty() ? "" : "; ") + g->ToString();
    row.limit = std::to_string(level->limit) + (level->limitType == LimitType::Time ? " s" : " moves");
    row.score1 = level->score1, row.score2 = level->score2, row.score3 = level->score3;
    std::vector<double> scores, left, winScores;
    int reshuffles = 0, emptyCells = 0, spreads = 0;
    LevelCheck::BotSession session;  // the level's scene and pools, kept from game to game
    for (int g = 0; g < settings.games; ++g) {
      LevelCheck::BotOptions o;
      o.level = n;
      o.levelFile = settings.levelFile;
      o.seed = settings.seed * 1000003ull + static_cast<uint64_t>(n) * 1000ull + static_cast<uint64_t>(g);
      o.thinkSeconds = settings.think;
      o.frameStep = settings.step;
      std::vector<LevelCheck::RecordedFrame> frames;
      auto r = LevelCheck::PlayOneGame(o, settings.recordDir.empty() ? nullptr : &frames, &session);
      if (!r.loaded) {
        row.error = r.error;
        break;
      }
      if (!settings.recordDir.empty()) WriteRecording(settings.recordDir, o, g, frames);
      ++row.games;
      row.wins += r.won;
      row.stuck += r.stuck;
      scores.push_back(r.score);
      if (r.won) left.push_back(r.limitLeft);
      if (r.won) winScores.push_back(r.score);
      reshuffles += r.regenerations;
      emptyCells += r.emptyCells;
      row.mostEmptyCells = std::max(row.mostEmptyCells, r.emptyCells);
      spreads += r.chocolateSpreads;
      row.totalMoves += r.movesMade;
      row.frames += r.frames;
      onGame();
    }
    row.scores = scores;
    row.lefts = left;
    row.medianScore = Median(scores);
    row.scoreP10 = Percentile(scores, 0.10);
    row.scoreP25 = Percentile(scores, 0.25);
    row.scoreP75 = Percentile(scores, 0.75);
    row.scoreP90 = Percentile(scores, 0.90);
    row.winScoreP10 = Percentile(winScores, 0.10);
    row.medianMovesLeft = Median(left);
    row.reshufflesPerGame = row.games ? static_cast<double>(reshuffles) / row.games : 0;
    row.emptyCellsPerGame = row.games ? static_cast<double>(emptyCells) / row.games : 0;
    row.spreadsPerGame = row.games ? static_cast<double>(spreads) / row.games : 0;
    return row;
  };

  int done = 0;
  if (jobs <= 1 || levels.size() <= 1) {
    for (size_t i = 0; i < levels.size(); ++i) {
      rows[i] = playLevel(levels[i], [&] { Progress(++done, total); });
      // A level that did not load plays no game: its share still counts as done.
      if (done != static_cast<int>(i + 1) * games) {
        done = static_cast<int>(i + 1) * games;
        Progress(done, total);
      }
    }
  } else if (!PlayInWorkers(levels, jobs, playLevel, rows, total)) {
    return 2;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  rusage self{}, children{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  auto cpu = [](const rusage& u) {
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  const double cpuSeconds = cpu(self) + cpu(children);
  int64_t allMoves = 0, allFrames = 0;
  for (auto& r : rows) allMoves += r.totalMoves, allFrames += r.frames;

  bool failed = false;
  for (auto& r : rows) failed = failed || !r.error.empty() || r.wins == 0;

  if (json) {
    nlohmann::json out = nlohmann::json::array();
    for (auto& r : rows) {
      out.push_back({{"level", r.level},
                     {"goals", r.goals},
                     {"limit", r.limit},
                     {"games", r.games},
                     {"wins", r.wins},
                     {"win_rate", r.games ? double(r.wins) / r.games : 0.0},
                     {"median_score", r.medianScore},
                     {"score_p10", r.scoreP10},
                     {"score_p25", r.scoreP25},
                     {"score_p75", r.scoreP75},
                     {"score_p90", r.scoreP90},
                     {"won_score_p10", r.winScoreP10},
                     {"total_moves", r.totalMoves},
                     {"score1", r.score1},
                     {"score2", r.score2},
                     {"score3", r.score3},
                     {"median_stars", StarsFor(r.medianScore, r)},
                     {"median_moves_left", r.medianMovesLeft},
                     {"reshuffles_per_game", r.reshufflesPerGame},
                     {"stuck_games", r.stuck},
                     {"empty_cells_at_end", r.emptyCellsPerGame},
                     {"most_empty_cells_at_end", r.mostEmptyCells},
                     {"chocolate_spreads_per_game", r.spreadsPerGame},
                     {"scores", r.scores},
                     {"moves_left", r.lefts},
                     {"load_error", r.error}});
    }
    std::cout << out.dump(2) << "\n";
  } else {
    // median: median final score; stars: what the median score earns; left: median moves (seconds)
    // left when the goals were met; reshuf: reshuffles per game; choc: chocolate spreads per game;
    // empty: cells left without a piece at the end of a game (mean / most in one game); the last
    // column names load errors and stuck games.
    std::printf("%-5s %-62s %-10s %5s %7s %-17s %5s %5s %6s %5s %9s %s\n", "level", "goals", "limit", "win%", "median",
                "stars at 1/2/3", "stars", "left", "reshuf", "choc", "empty", "load error / stuck");
    for (auto& r : rows) {
      if (!r.error.empty()) {
        std::printf("%-5d %-62s %-10s %5s %7s %-17s %5s %5s %6s %5s %9s %s\n", r.level, "-", "-", "-", "-", "-", "-",
                    "-", "-", "-", "-", r.error.c_str());
        continue;
      }
      std::string goals = r.goals.size() > 62 ? r.goals.substr(0, 59) + "..." : r.goals;
      std::string stars = std::to_string(r.score1) + "/" + std::to_string(r.score2) + "/" + std::to_string(r.score3);
      char empty[32];
      std::snprintf(empty, sizeof empty, "%.1f/%d", r.emptyCellsPerGame, r.mostEmptyCells);
      std::printf("%-5d %-62s %-10s %4.0f%% %7.0f %-17s %5d %5.1f %6.2f %5.1f %9s %s\n", r.level, goals.c_str(),
                  r.limit.c_str(), r.games ? 100.0 * r.wins / r.games : 0.0, r.medianScore, stars.c_str(),
                  StarsFor(r.medianScore, r), r.medianMovesLeft, r.reshufflesPerGame, r.spreadsPerGame, empty,
                  r.stuck ? ("stuck in " + std::to_string(r.stuck)).c_str() : "");
    }
  }
  if (!htmlFile.empty()) {
    std::vector<LevelCheck::ReportLevel> report;
    for (auto& r : rows)
      report.push_back({r.level, r.goals, r.limit, r.error, r.score1, r.score2, r.score3, r.games, r.wins, r.stuck,
                        r.medianScore, r.medianMovesLeft, r.scores});
    std::ofstream page(htmlFile, std::ios::binary | std::ios::trunc);
    page << LevelCheck::HtmlReport(report, "Brightvale levels");
    if (!page.flush()) {
      std::fprintf(stderr, "brightvale-levels: cannot write %s\n", htmlFile.c_str());
      return 2;
    }
    std::fprintf(stderr, "wrote %s\n", htmlFile.c_str());
  }
  std::fprintf(stderr, "%lld bot moves, %lld frames in %.1f s (%.1f s of CPU): %.0f moves/s, %.0f moves/s per core\n",
               static_cast<long long>(allMoves), static_cast<long long>(allFrames), seconds, cpuSeconds,
               seconds > 0 ? allMoves / seconds : 0.0, cpuSeconds > 0 ? allMoves / cpuSeconds : 0.0);
  return failed ? 1 : 0;
}
