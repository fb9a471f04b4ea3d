/*
 * Turns games played on a level into figures and decisions. PlayModel runs the games and fills a
 * ModelStats, whose pass rate PopulationPassRate weighs and whose winning scores are what
 * StarsFromWins takes; WriteStars stores such thresholds in a level file. ReadCurve gives targets
 * as fractions from 0 to 1, the same unit as the pass rates, so Accept can compare the two
 * directly. No state is kept here between calls; only a session passed to PlayModel carries over.
 */
#include "levels/LevelDesign.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace LevelCheck {

// Strictly below: a win that equals score1 has its star, as in StarsOf.
int ModelStats::WinsWithoutStar(int score1) const {
  return static_cast<int>(std::count_if(winScores.begin(), winScores.end(), [&](double s) { return s < score1; }));
}

// The rates are derived values for readers of the file; ModelStatsFromJson skips them and the
// methods compute them again. moves and frames are not written, so they read back as 0.
nlohmann::json ToJson(const ModelStats& s, int score1) {
  return {{"player", s.name},
          {"games", s.games},
          {"wins", s.wins},
          {"stuck_games", s.stuck},
          {"pass_rate", s.PassRate()},
          {"attempts_to_pass", s.AttemptsToPass()},
          {"wins_without_star", s.wins ? static_cast<double>(s.WinsWithoutStar(score1)) / s.wins : 0.0},
          {"scores", s.scores},
          {"win_scores", s.winScores},
          {"moves_left", s.lefts}};
}

// at() and get() throw on a missing member or a wrong type, so the caller has to expect
// exceptions.
ModelStats ModelStatsFromJson(const nlohmann::json& j) {
  ModelStats s;
  s.name = j.at("player").get<std::string>();
  s.games = j.at("games").get<int>(), s.wins = j.at("wins").get<int>(), s.stuck = j.at("stuck_games").get<int>();
  s.scores = j.at("scores").get<std::vector<double>>();
  s.winScores = j.at("win_scores").get<std::vector<double>>();
  s.lefts = j.at("moves_left").get<std::vector<double>>();
  return s;
}

uint64_t GameSeed(uint64_t seed, int level, int game) {
  // Seed 1, level 12, game 3 gives 1000003 + 12000 + 3 = 1012006. Game numbers below 1000 never
  // run into the next level's seeds.
  return seed * 1000003ull + static_cast<uint64_t>(level) * 1000ull + static_cast<uint64_t>(game);
}

bool PlayModel(int level, const std::string& levelFile, const PlayerProfile* profile, const PlaySettings& settings,
               const std::function<void()>& onGame, ModelStats& out, std::string& error, BotSession* session) {
  out = {};
  out.name = profile ? profile->name : "bot";
  // Stays null for the bot, and the chooser below is then null too. One model serves all the
  // games, so it must outlive the loop.
  std::unique_ptr<PlayerModel> player = profile ? std::make_unique<PlayerModel>(*profile) : nullptr;
  BotSession own;  // the level's scene and pools, kept from game to game
  BotSession& kept = session ? *session : own;
  for (int g = 0; g < settings.games; ++g) {
    BotOptions o;
    o.level = level;
    o.levelFile = levelFile;
    o.seed = GameSeed(settings.seed, level, g);
    o.thinkSeconds = profile ? profile->thinkSeconds : settings.botThinkSeconds;
    o.frameStep = settings.frameStep;
    o.chooser = player.get();
    GameResult r = PlayOneGame(o, nullptr, &kept);
    if (!r.loaded) {
      // out keeps the games finished before the failure.
      error = r.error;
      return false;
    }
    ++out.games;
    out.wins += r.won;
    out.stuck += r.stuck;
    out.moves += r.movesMade, out.frames += r.frames;
    out.scores.push_back(r.score);
    // Both lists grow together, so the same index in each means the same win; scores also holds
    // the lost games.
    if (r.won) out.winScores.push_back(r.score), out.lefts.push_back(r.limitLeft);
    if (onGame) onGame();
  }
  return true;
}

double PopulationPassRate(const std::vector<ModelStats>& stats, const std::vector<double>* shares) {
  const auto& population = Population();
  double sum = 0, weight = 0;
  for (const ModelStats& s : stats)
    for (size_t i = 0; i < population.size(); ++i)
      if (population[i].name == s.name) {
        // An index past the end of shares falls back to the profile's own share.
        const double w = shares && i < shares->size() ? (*shares)[i] : population[i].share;
        sum += w * s.PassRate(), weight += w;
      }
  // Divides by the weights found: shares 0.5 and 0.3 with rates 0.8 and 0.4 give 0.52 / 0.8 =
  // 0.65.
  return weight > 0 ? sum / weight : 0;
}

StarThresholds StarsFromWins(const std::vector<double>& winScores, int scoreGoal) {
  StarThresholds t;
  if (winScores.empty()) return t;
  std::vector<double> v = winScores;
  std::sort(v.begin(), v.end());
  // Rounds down so that the first star stays under the lowest win: 4730 * 0.85 = 4020.5 becomes
  // 4000.
  auto down100 = [](double s) { return static_cast<int>(std::floor(s / 100)) * 100; };
  auto near100 = [](double s) { return static_cast<int>(std::lround(s / 100)) * 100; };
  // Under the lowest win by a margin, so the weaker wins of other seeds still earn their star (with 0.95
  // of it, 13 of 50 levels had a win of the next seed without a star; with 0.85, 2).
  t.score1 = std::max(100, down100(0.85 * v.front()));
  // On a score level the goal is the first star: every win reaches it.
  if (scoreGoal > 0) t.score1 = scoreGoal;
  // The best fifth of the wins: the score four fifths of the way up.
  const double top = v[static_cast<size_t>(std::floor(0.8 * static_cast<double>(v.size() - 1) + 0.5))];
  // With 10 wins, top is index 7, the eighth lowest. The gap of at least 200 leaves room for
  // score2: a score1 of 4000 and a top of 9000 give 6500 and 9000.
  t.score3 = std::max(near100(top), t.score1 + 200);
  t.score2 = std::max(near100((t.score1 + t.score3) / 2.0), t.score1 + 100);
  if (t.score2 >= t.score3) t.score3 = t.score2 + 100;
  return t;
}

bool ReadTextFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  text = s.str();
  return !in.bad();
}

bool WriteTextFile(const std::string& path, const std::string& text) {
  const std::string temp = path + ".tmp";
  {
    // The inner block closes the file before the rename, which Windows may refuse for an open
    // file.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Buffered text may fail only when flushed, so this check must come before the old file is
    // replaced.
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

bool WriteStars(const std::string& path, const StarThresholds& stars, std::string& error) {
  std::string text;
  if (!ReadTextFile(path, text)) {
    error = path + ": cannot be read";
    return false;
  }
  // The ordered type keeps the file's member order; the last argument makes bad JSON come back as
  // discarded instead of throwing.
  nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("score1")) {
    error = path + ": not a level file";
    return false;
  }
  doc["score1"] = stars.score1, doc["score2"] = stars.score2, doc["score3"] = stars.score3;
  if (!WriteTextFile(path, doc.dump(1) + "\n")) {
    error = path + ": cannot be written";
    return false;
  }
  return true;
}

Verdict Accept(double target, double measured, int wins, int stuckGames, const std::string& designProblem,
               double tolerance) {
  char text[96];
  // The first failed check gives the reason, so a broken design rule hides a missed target.
  if (!designProblem.empty()) return {false, "breaks a design rule: " + designProblem};
  if (wins == 0) return {false, "never won"};
  if (stuckGames > 0) return {false, "stuck in " + std::to_string(stuckGames) + " games"};
  // A hair of slack so 75 % against a target of 80 % counts as within 5 points.
  if (std::fabs(measured - target) > tolerance + 1e-9) {
    std::snprintf(text, sizeof text, "typical pass rate %.0f %% against a target of %.0f %%", 100 * measured,
                  100 * target);
    return {false, text};
  }
  return {true, ""};
}

bool ReadCurve(const std::string& text, std::map<int, double>& targets, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string levels;
    if (!(words >> levels)) continue;
    double percent = 0;
    std::string rest;
    int from = 0, to = 0;
    char dash = 0;
    std::istringstream range(levels);
    bool ok = static_cast<bool>(range >> from);
    // "51-60" reads as 51, '-' and 60, and the peek rejects anything after it; a lone "51" has no
    // dash and becomes the range 51 to 51.
    if (ok && range >> dash)
      ok = dash == '-' && static_cast<bool>(range >> to) && range.peek() == EOF;
    else
      to = from;
    if (!ok || from < 1 || to < from || !(words >> percent) || (words >> rest) || !(percent >= 0 && percent <= 100)) {
      error = "line " + std::to_string(number) +
              ": expected \"LEVEL TARGET\" or \"FROM-TO TARGET\" with a target of 0 to 100";
      return false;
    }
    // A later line wins: "51-60 70" followed by "55 60" leaves level 55 at 0.6. The map is not
    // cleared first, so entries already in it stay.
    for (int n = from; n <= to; ++n) targets[n] = percent / 100;
  }
  if (targets.empty()) {
    error = "no levels in the curve";
    return false;
  }
  return true;
}

}  // namespace LevelCheck
