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
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "board/FileUtils.h"
#include "board/Goal.h"
#include "board/Level.h"
#include "board/LevelBot.h"
#include "board/Utils.h"
#include "engine/Log.h"
#include "engine/Recording.h"
#include "levels/Generator.h"
#include "levels/HtmlReport.h"
#include "levels/LevelDesign.h"
#include "levels/PlayerModel.h"
#include "levels/PopulationFit.h"
#include "levels/Workers.h"

namespace {

using namespace Tilecraft::Game::Common;

// What one level's games came to. playLevel fills it, and it reaches main as JSON through ToJson
// and FromJson even when no worker is forked, so a new field must be added to both or it arrives
// with its default value.
struct LevelRow {
  int level = 0;
  std::string goals, limit;
  int score1 = 0, score2 = 0, score3 = 0;
  int games = 0, wins = 0, stuck = 0;
  // The moves left are a median over the wins, in seconds on a time level; the PerGame figures are
  // means over all of the lead model's games.
  double medianScore = 0, medianMovesLeft = 0, reshufflesPerGame = 0, emptyCellsPerGame = 0, spreadsPerGame = 0;
  int mostEmptyCells = 0;
  double scoreP10 = 0, scoreP25 = 0, scoreP75 = 0, scoreP90 = 0, winScoreP10 = 0;
  int totalMoves = 0;
  int64_t frames = 0;
  // For the rates: moves and frames of the other models' games, and the CPU seconds of each part.
  int64_t modelMoves = 0, modelFrames = 0;
  // The lead's part also holds the time to load the level, since its clock starts before that.
  double leadCpu = 0, modelCpu = 0;
  // Not empty when the level or one of its games failed to load; the medians and percentiles are
  // then not filled in.
  std::string error;
  std::vector<double> scores, lefts;            // every game's final score; moves (seconds) left of each win
  std::vector<LevelCheck::ModelStats> players;  // every model played, the table's own first
};

// Serves both the pipe and the --json table. ReadSkillTable looks up members of that table by
// name, so renaming one there breaks the fit.
nlohmann::json PlayersJson(const LevelRow& r) {
  nlohmann::json out = nlohmann::json::array();
  for (auto& p : r.players) out.push_back(LevelCheck::ToJson(p, r.score1));
  return out;
}

// These short keys only have to agree with FromJson; the --json output in main has its own, longer
// names.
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
          {"model_moves", r.modelMoves},
          {"model_frames", r.modelFrames},
          {"lead_cpu", r.leadCpu},
          {"model_cpu", r.modelCpu},
          {"error", r.error},
          {"scores", r.scores},
          {"lefts", r.lefts},
          {"players", PlayersJson(r)}};
}

// at() throws on a missing key, and on the null row of a worker that died, so main must check the
// result of RunInWorkers before it comes here.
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
  r.modelMoves = j.at("model_moves"), r.modelFrames = j.at("model_frames");
  r.leadCpu = j.at("lead_cpu"), r.modelCpu = j.at("model_cpu");
  r.scores = j.at("scores").get<std::vector<double>>(), r.lefts = j.at("lefts").get<std::vector<double>>();
  for (auto& p : j.at("players")) r.players.push_back(LevelCheck::ModelStatsFromJson(p));
  return r;
}

// The value below which a fraction p of the values lie (nearest rank).
double Percentile(std::vector<double> v, double p) {
  // v is taken by value, so the sorting leaves the caller's order of games alone.
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Adding 0.5 before the cut rounds to the nearest rank: for 20 values and p = 0.10, 0.1 * 19 +
  // 0.5 = 2.4 picks index 2, the third smallest.
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// The mean of the two middle values when the count is even: 1, 3, 4, 10 gives 3.5. No values give
// 0, so a level without a win shows 0 moves left.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Tested from the top down, which relies on the thresholds rising: with 100/200/300, a score of
// 250 earns 2.
int StarsFor(double score, const LevelRow& r) {
  return score >= r.score3 ? 3 : score >= r.score2 ? 2 : score >= r.score1 ? 1 : 0;
}

// CPU seconds this process has used (a worker's own when run in workers).
double ProcessCpuSeconds() {
  // The clock counts processor time and not waiting, so the difference of two readings is the work
  // done in between, however busy the machine is.
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The header takes the game's own seed from o, not the run's base seed, so one file describes one
// game. A failure is reported and returned, but playLevel goes on without the replay.
bool WriteRecording(const std::string& dir, const LevelCheck::BotOptions& o, int game,
                    const std::vector<LevelCheck::RecordedFrame>& frames) {
  std::filesystem::create_directories(dir);
  std::string path = dir + "/level" + std::to_string(o.level) + "-game" + std::to_string(game) + ".jsonl";
  Engine::Recording header;
  header.seed = o.seed;
  header.level = o.level;
  header.levelFile = o.levelFile;
  header.fromLevelStart = true;
  header.tutorial = false;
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

// The player models' table: per level and model the pass rate, the attempts a player needs to pass
// and the share of wins without a star; with the whole population, its expected pass rate.
void PrintPlayers(const std::vector<LevelRow>& rows, bool population, const std::vector<double>* weights) {
  // Only when a person was modelled: the bot alone has the table above.
  const bool people = std::any_of(rows.begin(), rows.end(), [](const LevelRow& r) {
    return std::any_of(r.players.begin(), r.players.end(), [](auto& p) { return p.name != "bot"; });
  });
  // With the bot alone there is nothing to add to the main table.
  if (!people) return;
  std::vector<std::string> names;
  // The headings come from the first level that has models, since a level that failed to load has
  // none. Rows match them by position, which works because each level plays the models in the same
  // order.
  for (auto& r : rows)
    if (!r.players.empty()) {
      for (auto& p : r.players) names.push_back(p.name);
      break;
    }
  std::printf("\nplayers: pass rate per attempt / attempts to pass / wins without a star\n%-5s", "level");
  for (auto& n : names) std::printf(" %-21s", n.c_str());
  if (population) std::printf(" %s", "population");
  std::printf("\n");
  for (auto& r : rows) {
    std::printf("%-5d", r.level);
    for (size_t i = 0; i < names.size(); ++i) {
      // A level that failed before or between its models has fewer entries than there are
      // headings.
      if (i >= r.players.size()) {
        std::printf(" %-21s", "-");
        continue;
      }
      const auto& p = r.players[i];
      char cell[64];
      // The test on p.wins avoids a division by zero: a model that never won shows 0% of wins
      // without a star.
      std::snprintf(cell, sizeof cell, "%3.0f%% %5.1f %4.0f%%", 100 * p.PassRate(), p.AttemptsToPass(),
                    p.wins ? 100.0 * p.WinsWithoutStar(r.score1) / p.wins : 0.0);
      std::printf(" %-21s", cell);
    }
    if (population) std::printf(" %3.0f%%", 100 * LevelCheck::PopulationPassRate(r.players, weights));
    std::printf("\n");
  }
}

}  // namespace

// Runs in a fixed order: choose the models, play the levels, rebuild the rows, update or check the
// stars, then report. The stars come before the reports because --write-stars changes the
// thresholds the reports use. It returns 2 for bad options, failed workers or a file that cannot
// be written, and 1 for a level that failed to load or that the lead never won, or for stale
// stars.
int main(int argc, char** argv) {
  // Must come before the option parser, which would take the word for a level number. The shifted
  // arguments make the subcommand's name its argv[0].
  if (argc > 1 && std::string(argv[1]) == "generate") return LevelCheck::GenerateMain(argc - 1, argv + 1);
  if (argc > 1 && std::string(argv[1]) == "fit") return LevelCheck::FitMain(argc - 1, argv + 1);
  CLI::App cli{
      "Plays packaged levels headless with a bot, or as people of a few skill levels, and prints, per "
      "level: goals, limit, win rate, median score against the three star thresholds, median moves "
      "left, reshuffles, load errors and the typical player's pass rate.\n"
      "Exit status 1 when a level fails to load or is never won.\n"
      "Also: brightvale-levels generate --help (new levels to a difficulty curve), "
      "brightvale-levels fit --help (the population fitted to analytics files)."};
  std::vector<int> levels;
  int games = 20;
  uint64_t seed = 1;
  bool json = false;
  std::string recordDir;
  double think = 1.0;
  double step = 0.2;
  int jobs = 1;
  std::string levelFile, htmlFile, player;
  bool writeStars = false;
  bool checkStars = false;
  std::vector<double> shares;
  cli.add_option("levels", levels, "Level numbers to play (default: 1 to 50)");
  cli.add_option("--player", player,
                 "Who plays: bot, a skill level (novice, casual, typical, keen, expert) or population (all five). "
                 "Default: the bot, with the typical player's pass rate beside it");
  cli.add_option("--shares", shares,
                 "With --player population: the skill levels' shares to weigh (as brightvale-levels fit prints them)")
      ->delimiter(',')
      ->expected(5);
  cli.add_flag("--write-stars", writeStars,
               "Set the star thresholds of the packaged level files from the typical player's wins");
  cli.add_flag("--check-stars", checkStars,
               "Say which packaged levels' thresholds differ from what --write-stars would set (exit status 1)");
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
  // The models played: the first fills the table's own columns, the others add their pass rates.
  std::vector<const LevelCheck::PlayerProfile*> models;
  if (player.empty()) {
    // A null profile stands for the bot throughout. The first entry leads: its games fill the
    // row's own columns, and its name heads the reports.
    models = {nullptr, LevelCheck::FindProfile(LevelCheck::kTypicalPlayer)};
  } else if (player == "bot") {
    models = {nullptr};
  } else if (player == "population") {
    // The typical player goes first to lead, so the models run typical, novice, casual, keen,
    // expert. ReadSkillTable puts them back into the population's order.
    models.push_back(LevelCheck::FindProfile(LevelCheck::kTypicalPlayer));
    for (auto& p : LevelCheck::Population())
      if (p.name != LevelCheck::kTypicalPlayer) models.push_back(&p);
  } else if (const auto* p = LevelCheck::FindProfile(player)) {
    models = {p};
  } else {
    std::fprintf(stderr,
                 "brightvale-levels: --player %s: not bot, population or one of novice, casual, typical, "
                 "keen, expert\n",
                 player.c_str());
    return 2;
  }
  // The thresholds are written by level number into the packaged files, and a level file is played
  // as number 0.
  if ((writeStars || checkStars) && !levelFile.empty()) {
    std::fprintf(stderr,
                 "brightvale-levels: --write-stars and --check-stars are about the packaged levels, not --file\n");
    return 2;
  }
  if (writeStars && checkStars) {
    std::fprintf(stderr, "brightvale-levels: --write-stars or --check-stars, not both\n");
    return 2;
  }
  // The thresholds need the typical player's wins whoever was asked for. The model is added at the
  // end, so the lead stays the same. Comparing pointers works because FindProfile points into the
  // one static population.
  if ((writeStars || checkStars) &&
      std::find(models.begin(), models.end(), LevelCheck::FindProfile(LevelCheck::kTypicalPlayer)) == models.end())
    models.push_back(LevelCheck::FindProfile(LevelCheck::kTypicalPlayer));
  // Takes the place of any level numbers given beside --file.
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
    std::vector<const LevelCheck::PlayerProfile*> models;
  } settings{games, seed, think, step, recordDir, levelFile, models};
  auto started = std::chrono::steady_clock::now();
  // One tick per game of each model: by default 50 levels * 2 models * 20 games = 2000.
  const int total = static_cast<int>(levels.size() * models.size()) * games;
  std::vector<LevelRow> rows(levels.size());

  // One level, K games; onGame after each game (progress).
  // The scene, board and pools, kept from game to game and level to level (a worker process has
  // its own): another level is laid out on them as another game is.
  LevelCheck::BotSession session;
  // Plays the lead's games first and then the other models' on the same session. A load error
  // returns the row at once with error set. It runs inside a worker when there are several jobs,
  // so what it changes in this process's memory stays there: the row and the ticks are what come
  // back.
  auto playLevel = [&settings, &session](int n, const std::function<void()>& onGame) {
    LevelRow row;
    row.level = n;
    const double cpuAtStart = ProcessCpuSeconds();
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
    // level is given away here, so its goals, limit and thresholds have to be copied into the row
    // above.
    session.Hold(n, settings.levelFile, std::move(level));  // decoded once
    const LevelCheck::PlayerProfile* lead = settings.models.front();
    // Lives as long as the loop below, because o.chooser points at it. Empty for the bot, whose
    // chooser stays null.
    std::optional<LevelCheck::PlayerModel> leadPlayer;
    if (lead) leadPlayer.emplace(*lead);
    LevelCheck::ModelStats leadStats;
    leadStats.name = lead ? lead->name : "bot";
    for (int g = 0; g < settings.games; ++g) {
      LevelCheck::BotOptions o;
      o.level = n;
      o.levelFile = settings.levelFile;
      // Made from the base seed, the level and the game number, and not from the worker, so --jobs
      // does not change which games are played.
      o.seed = LevelCheck::GameSeed(settings.seed, n, g);
      // A person's own pace replaces --think, which is used here when the bot leads.
      o.thinkSeconds = lead ? lead->thinkSeconds : settings.think;
      o.frameStep = settings.step;
      o.chooser = leadPlayer ? &*leadPlayer : nullptr;
      std::vector<LevelCheck::RecordedFrame> frames;
      // The frames are gathered only when --record asks for them.
      auto r = LevelCheck::PlayOneGame(o, settings.recordDir.empty() ? nullptr : &frames, &session);
      // One failed game ends the level; the check after the loop then returns the row without
      // playing the other models.
      if (!r.loaded) {
        row.error = r.error;
        break;
      }
      if (!settings.recordDir.empty()) WriteRecording(settings.recordDir, o, g, frames);
      ++row.games;
      // won and stuck add 1 or 0 each.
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
      // The lead is counted a second time in the form the other models use, so the players' list
      // treats them alike. Its moves and frames stay in the row.
      ++leadStats.games, leadStats.wins += r.won, leadStats.stuck += r.stuck;
      leadStats.scores.push_back(r.score);
      if (r.won) leadStats.winScores.push_back(r.score), leadStats.lefts.push_back(r.limitLeft);
      onGame();
    }
    if (!row.error.empty()) return row;
    row.players.push_back(leadStats);
    // This reading closes the lead's share of the CPU time and opens the other models'.
    const double cpuAtModels = ProcessCpuSeconds();
    row.leadCpu = cpuAtModels - cpuAtStart;
    LevelCheck::PlaySettings ps{settings.games, settings.seed, settings.think, settings.step};
    // Starts at 1: model 0 is the lead, already played above.
    for (size_t m = 1; m < settings.models.size(); ++m) {
      LevelCheck::ModelStats stats;
      // On the lead's scene: the level is decoded and its scene built once for every model.
      if (!LevelCheck::PlayModel(n, settings.levelFile, settings.models[m], ps, onGame, stats, error, &session)) {
        row.error = error;
        return row;
      }
      // Kept apart from the lead's totals, so that the summary can give each its own rate.
      row.modelMoves += stats.moves, row.modelFrames += stats.frames;
      row.players.push_back(stats);
    }
    row.modelCpu = ProcessCpuSeconds() - cpuAtModels;
    // Set once the other models are done, so a row with an error carries no scores to chart.
    row.scores = scores;
    row.lefts = left;
    row.medianScore = Median(scores);
    row.scoreP10 = Percentile(scores, 0.10);
    row.scoreP25 = Percentile(scores, 0.25);
    row.scoreP75 = Percentile(scores, 0.75);
    row.scoreP90 = Percentile(scores, 0.90);
    // Over the won games alone, unlike the percentiles above; 0 when there was no win.
    row.winScoreP10 = Percentile(winScores, 0.10);
    row.medianMovesLeft = Median(left);
    row.reshufflesPerGame = row.games ? static_cast<double>(reshuffles) / row.games : 0;
    row.emptyCellsPerGame = row.games ? static_cast<double>(emptyCells) / row.games : 0;
    row.spreadsPerGame = row.games ? static_cast<double>(spreads) / row.games : 0;
    return row;
  };

  int done = 0;
  std::vector<nlohmann::json> played;
  // Blocks until the workers are finished. The ticks arrive in this process, so done needs no
  // lock.
  const bool workersOk = LevelCheck::RunInWorkers(
      levels.size(), jobs,
      [&](size_t i, const std::function<void()>& tick) { return ToJson(playLevel(levels[i], tick)); },
      [&] { LevelCheck::Progress(++done, total); }, played);
  // A worker that died leaves null rows, which FromJson cannot read.
  if (!workersOk) return 2;
  // A level that did not load plays no game: the bar still ends full.
  if (done < total) LevelCheck::Progress(total, total);
  // Rows come back in job order, so rows[i] belongs to levels[i] whichever worker played it.
  for (size_t i = 0; i < levels.size(); ++i) rows[i] = FromJson(played[i]);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  rusage self{}, children{};
  getrusage(RUSAGE_SELF, &self);
  // Counts only children that have been waited for; RunInWorkers waits for its workers before it
  // returns true. With one job the whole cost is in self.
  getrusage(RUSAGE_CHILDREN, &children);
  auto cpu = [](const rusage& u) {
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  const double cpuSeconds = cpu(self) + cpu(children);
  // These hold the lead's games at first; the other models' frames join allFrames just before the
  // summary.
  int64_t allMoves = 0, allFrames = 0;
  for (auto& r : rows) allMoves += r.totalMoves, allFrames += r.frames;

  int staleStars = 0;
  if (writeStars || checkStars) {
    // The packaged thresholds come from the typical player's wins: written to the files, and the
    // table below judges the games against the new ones. Checking says where a level's layout
    // changed after its thresholds were set.
    for (auto& r : rows) {
      const LevelCheck::ModelStats* typical = nullptr;
      for (auto& p : r.players)
        if (p.name == LevelCheck::kTypicalPlayer) typical = &p;
      // Without a typical win there is no score to set thresholds from. The level is passed over
      // and not counted as stale.
      if (!r.error.empty() || !typical || typical->winScores.empty()) {
        std::fprintf(stderr, "level %d: no typical win, thresholds left as they are\n", r.level);
        continue;
      }
      std::string error;
      // The level is loaded again because the row carries its goals as text, and StarsFromWins
      // takes the score goal as a number. 0 stands for no score goal.
      auto level = Utils::LoadLevel(r.level, error);
      int scoreGoal = 0;
      if (level)
        for (auto& g : level->goals)
          if (auto* s = dynamic_cast<const ReachScoreGoal*>(g.get())) scoreGoal = s->score;
      const LevelCheck::StarThresholds t = LevelCheck::StarsFromWins(typical->winScores, scoreGoal);
      if (checkStars) {
        // One differing threshold is enough to make the level stale, and a stale level makes the
        // exit status 1.
        if (t.score1 != r.score1 || t.score2 != r.score2 || t.score3 != r.score3) {
          ++staleStars;
          std::fprintf(stderr, "level %d: stars %d/%d/%d, the typical player's wins give %d/%d/%d\n", r.level, r.score1,
                       r.score2, r.score3, t.score1, t.score2, t.score3);
        }
        continue;
      }
      const std::string path = std::string(BV_CONTENT_DIR) + "/Levels/" + std::to_string(r.level) + ".json";
      // A failed write ends the run, but the levels before it already have their new thresholds.
      if (!LevelCheck::WriteStars(path, t, error)) {
        std::fprintf(stderr, "brightvale-levels: %s\n", error.c_str());
        return 2;
      }
      std::fprintf(stderr, "level %d: stars %d/%d/%d -> %d/%d/%d\n", r.level, r.score1, r.score2, r.score3, t.score1,
                   t.score2, t.score3);
      r.score1 = t.score1, r.score2 = t.score2, r.score3 = t.score3;
    }
  }
  const bool population = player == "population";
  if (!shares.empty() && !population) {
    std::fprintf(stderr, "brightvale-levels: --shares weighs the population: give --player population\n");
    return 2;
  }
  // Written as !(v >= 0) so that a NaN is refused too.
  if (std::any_of(shares.begin(), shares.end(), [](double v) { return !(v >= 0); })) {
    std::fprintf(stderr, "brightvale-levels: --shares must be 0 or more\n");
    return 2;
  }
  const std::vector<double>* weights = shares.empty() ? nullptr : &shares;

  bool failed = false;
  // wins are the lead's own: a level that only another model won still counts as failed.
  for (auto& r : rows) failed = failed || !r.error.empty() || r.wins == 0;

  if (json) {
    nlohmann::json out = nlohmann::json::array();
    for (auto& r : rows) {
      // The fit reads level and players from these rows, so those two names must stay as they are.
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
                     {"load_error", r.error},
                     {"player", models.front() ? models.front()->name : "bot"},
                     {"players", PlayersJson(r)}});
      // Added only when all five skill levels were played, since the rate is taken over the whole
      // population.
      if (population) out.back()["population_pass_rate"] = LevelCheck::PopulationPassRate(r.players, weights);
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
      // 59 characters and three dots fill the column's 62 exactly.
      std::string goals = r.goals.size() > 62 ? r.goals.substr(0, 59) + "..." : r.goals;
      std::string stars = std::to_string(r.score1) + "/" + std::to_string(r.score2) + "/" + std::to_string(r.score3);
      char empty[32];
      std::snprintf(empty, sizeof empty, "%.1f/%d", r.emptyCellsPerGame, r.mostEmptyCells);
      // The text made by std::to_string for the last column lives until the whole printf call is
      // over, so c_str() may point into it.
      std::printf("%-5d %-62s %-10s %4.0f%% %7.0f %-17s %5d %5.1f %6.2f %5.1f %9s %s\n", r.level, goals.c_str(),
                  r.limit.c_str(), r.games ? 100.0 * r.wins / r.games : 0.0, r.medianScore, stars.c_str(),
                  StarsFor(r.medianScore, r), r.medianMovesLeft, r.reshufflesPerGame, r.spreadsPerGame, empty,
                  r.stuck ? ("stuck in " + std::to_string(r.stuck)).c_str() : "");
    }
    PrintPlayers(rows, population, weights);
  }
  if (!htmlFile.empty()) {
    std::vector<LevelCheck::ReportLevel> report;
    for (auto& r : rows)
      report.push_back({r.level, r.goals, r.limit, r.error, r.score1, r.score2, r.score3, r.games, r.wins, r.stuck,
                        r.medianScore, r.medianMovesLeft, r.scores, -1, -1, ""});
    // report was filled in the order of rows, so index i is the same level in both. When the
    // typical player was not among the models, its rate keeps the value set above.
    for (size_t i = 0; i < rows.size(); ++i)
      for (auto& p : rows[i].players)
        if (p.name == LevelCheck::kTypicalPlayer) report[i].typicalPassRate = p.PassRate();
    std::ofstream page(htmlFile, std::ios::binary | std::ios::trunc);
    page << LevelCheck::HtmlReport(
        report, "Brightvale levels",
        models.front() ? "the " + models.front()->name + " player model" : "the checker's bot");
    // Flushing before the test brings out a write error, such as a full disk, that buffered output
    // would still hide.
    if (!page.flush()) {
      std::fprintf(stderr, "brightvale-levels: cannot write %s\n", htmlFile.c_str());
      return 2;
    }
    std::fprintf(stderr, "wrote %s\n", htmlFile.c_str());
  }
  // Every move played counts for the whole run's rate; the lead's games (the bot's, unless a
  // player model leads) and the other models' games also get a rate of their own CPU time.
  int64_t modelMoves = 0;
  double leadCpu = 0, modelCpu = 0;
  for (auto& r : rows)
    modelMoves += r.modelMoves, allFrames += r.modelFrames, leadCpu += r.leadCpu, modelCpu += r.modelCpu;
  // The lead's moves and the other models' together; the lines below split them again.
  const int64_t everyMove = allMoves + modelMoves;
  const std::string leadName = models.front() ? models.front()->name + " player" : "bot";
  // The rate per core divides by the CPU time of this process and its workers together. For
  // example, 20000 moves in 10 s on 40 s of CPU are 2000 moves/s, but 500 per core.
  std::fprintf(stderr,
               "%lld moves played, %lld frames in %.1f s (%.1f s of CPU): %.0f moves/s, %.0f moves/s per core\n",
               static_cast<long long>(everyMove), static_cast<long long>(allFrames), seconds, cpuSeconds,
               seconds > 0 ? everyMove / seconds : 0.0, cpuSeconds > 0 ? everyMove / cpuSeconds : 0.0);
  // This rate leaves out work outside the games, such as the report and the star files, so it can
  // be higher than the whole run's.
  std::fprintf(stderr, "the %s: %lld moves, %.0f moves/s per core", leadName.c_str(), static_cast<long long>(allMoves),
               leadCpu > 0 ? allMoves / leadCpu : 0.0);
  if (models.size() > 1)
    std::fprintf(stderr, "; the other player models: %lld moves, %.0f moves/s per core",
                 static_cast<long long>(modelMoves), modelCpu > 0 ? modelMoves / modelCpu : 0.0);
  std::fprintf(stderr, "\n");
  if (staleStars > 0)
    std::fprintf(
        stderr,
        "brightvale-levels: %d level(s) with thresholds not from their typical wins (--write-stars sets them)\n",
        staleStars);
  return failed || staleStars > 0 ? 1 : 0;
}
