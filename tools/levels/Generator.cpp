/*
 * Makes match boards at random, finds for each the move or time limit at which a model player wins
 * about as often as wanted, and writes the accepted ones as configuration documents. GenerateMain
 * checks its input first, then has workers run GenerateLevel once per level number. That draws
 * boards from MakeCandidate, tunes and judges them, and returns the first kept one or else the
 * closest miss. Results come back from the workers as JSON, so ToJson and GeneratedFromJson have
 * to agree on their keys. Documents are written after the workers have succeeded, with the version
 * last.
 */
#include "levels/Generator.h"

#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/Log.h"
#include "engine/Random.h"
#include "levels/HtmlReport.h"
#include "levels/Workers.h"

namespace LevelCheck {
namespace {

using Editor::Cell;
using Editor::GoalSpec;
using Editor::LevelData;

// The order here is also the order of a level's colour list: MakeCandidate shuffles a copy to
// choose, then sorts the choice back by position in this list.
const std::vector<std::string> kFive = {"Blue", "Green", "Orange", "Red", "Yellow"};

// Count is the bound for the random draw and is not drawn itself, as the upper end of Range is
// exclusive. The values map draws to mechanics, so reordering them changes what a given seed
// makes.
enum class Mechanic { Candy, Ice, Honey, Syrup, Marshmallow, Chocolate, Fruit, Score, Count };

Cell Candy() { return {}; }
Cell Hole() { return {"Hole", "", 0, "None"}; }
Cell Block(const std::string& type, int step = 0) { return {"Block", type, step, "None"}; }

// The list must not be empty, since there would be no index to draw. The result refers into v and
// lasts only as long as v does.
template <class T>
const T& Pick(const std::vector<T>& v, Engine::Random& rng) {
  return v[static_cast<size_t>(rng.Range(0, static_cast<int>(v.size())))];
}

// The cells of the board that are not holes, within the rectangle.
std::vector<int> Region(const LevelData& l, int x0, int y0, int w, int h) {
  // Clips at the right and bottom edges only, so x0 and y0 must not be negative. Cells already
  // turned into blocks or collectables are left out along with the holes. An index is x + y *
  // width: column 2 of row 1 on a board 7 wide is 9.
  std::vector<int> out;
  for (int y = y0; y < y0 + h && y < l.height; ++y)
    for (int x = x0; x < x0 + w && x < l.width; ++x)
      if (l.cells[static_cast<size_t>(x + y * l.width)].kind == "Candy") out.push_back(x + y * l.width);
  return out;
}

std::string Read(const std::string& path) {
  std::string text;
  ReadTextFile(path, text);  // a missing document reads as empty
  return text;
}

}  // namespace

// Draws one board with its goals; the limit set here is provisional, as GenerateLevel tunes it.
// The order and number of rng draws decide the result, so an added draw changes every later choice
// for the same seed.
LevelData MakeCandidate(int level, Engine::Random& rng) {
  LevelData l;
  l.id = level;
  // The upper end is exclusive, so each side comes out as 7, 8 or 9.
  l.width = 7 + rng.Range(0, 3);
  l.height = 7 + rng.Range(0, 3);
  l.cells.assign(static_cast<size_t>(l.width * l.height), Candy());
  const int w = l.width, h = l.height;
  auto cell = [&](int x, int y) -> Cell& { return l.cells[static_cast<size_t>(x + y * w)]; };
  // A shape: the full rectangle, cut corners, notches in the sides, or a gap in the top middle.
  switch (rng.Range(0, 4)) {
    case 1:
      for (int x : {0, w - 1}) cell(x, 0) = Hole(), cell(x, h - 1) = Hole();
      break;
    case 2:
      // The two middle rows lose their end cells: rows 2 and 3 on a board 7 high, rows 3 and 4 on
      // one 8 high.
      for (int y = h / 2 - 1; y <= h / 2; ++y) cell(0, y) = Hole(), cell(w - 1, y) = Hole();
      break;
    case 3:
      // The gap is one cell on an odd width and two on an even one, which keeps it centred: column
      // 3 for width 7, columns 3 and 4 for width 8.
      for (int x = w / 2 - (w % 2 ? 0 : 1); x <= w / 2; ++x) cell(x, 0) = Hole();
      break;
    default:
      break;
  }
  // Colours: four, or on some levels all five (harder to match).
  std::vector<std::string> colours = kFive;
  // A shuffle from the back: each place swaps with a random one at or before it. Cutting the list
  // to four afterwards therefore leaves out a random colour.
  for (size_t i = colours.size(); i > 1; --i)
    std::swap(colours[i - 1], colours[static_cast<size_t>(rng.Range(0, static_cast<int>(i)))]);
  colours.resize(rng.Chance(0.3f) ? 5 : 4);
  std::sort(colours.begin(), colours.end(), [](auto& a, auto& b) {
    return std::find(kFive.begin(), kFive.end(), a) < std::find(kFive.begin(), kFive.end(), b);
  });
  l.colors = colours;
  l.goals.clear();
  l.limitType = "Moves";
  l.limit = 25;
  l.awardSpecialCandies = true;
  l.awardedType = rng.Chance(0.2f) ? "Wrapped" : "Striped";
  l.collectableChance = 0;
  // Every tenth level from 55 on is played against the clock, for a score or a colour.
  const bool timed = level % 10 == 5;
  Mechanic m = static_cast<Mechanic>(rng.Range(0, static_cast<int>(Mechanic::Count)));
  // Level numbers ending in 5 are timed. The mechanic drawn above is replaced, because only a
  // score or a colour goal is wanted against the clock.
  if (timed) {
    m = rng.Chance(0.5f) ? Mechanic::Score : Mechanic::Candy;
    l.limitType = "Time";
    l.limit = 90;
    l.awardSpecialCandies = false;
  }
  // The mechanic's field: a block of rows in the middle or lower half of the board.
  const int rw = 4 + rng.Range(0, w - 4), rh = 3 + rng.Range(0, 3);
  // Centres the field and keeps row 0 and at least the bottom row free. With h = 7 and rh = 5, the
  // start row would be 1, 0 or -1, and the lower bound makes it 1 each time.
  const int rx = (w - rw) / 2, ry = std::max(1, h - rh - 1 - rng.Range(0, 3));
  switch (m) {
    case Mechanic::Ice:
    case Mechanic::Honey: {
      const std::string element = m == Mechanic::Ice ? "Ice" : "Honey";
      const auto field = Region(l, rx, ry, rw, rh);
      for (int i : field) l.cells[static_cast<size_t>(i)].element = element;
      // The amount is the number of cells really covered. Holes inside the rectangle are not in
      // the field, so counting rw * rh instead could ask for more than the board holds.
      l.goals.push_back({"CollectElement", element, static_cast<int>(field.size())});
      break;
    }
    case Mechanic::Syrup: {
      const bool two = rng.Chance(0.4f);
      const auto field = Region(l, rx, ry, rw, rh);
      for (int i : field) l.cells[static_cast<size_t>(i)].element = two ? "Syrup2" : "Syrup1";
      l.goals.push_back({"CollectElement", two ? "Syrup2" : "Syrup1", static_cast<int>(field.size())});
      break;
    }
    case Mechanic::Marshmallow: {
      const int step = rng.Range(0, 2);
      // The field is two rows here, since rh is at least 3. Unlike the elements above, which are
      // laid on a candy, a block replaces the whole cell.
      const auto field = Region(l, rx, ry, rw, std::min(rh, 2));
      for (int i : field) l.cells[static_cast<size_t>(i)] = Block("Marshmallow", step);
      l.goals.push_back({"CollectSpecialBlock", "Marshmallow", static_cast<int>(field.size())});
      break;
    }
    case Mechanic::Chocolate: {
      const auto field = Region(l, rx, ry, rw, rh);
      // Three to six blocks. The set below ignores repeated picks and the loop runs until it holds
      // n cells, so n must not exceed the field's size or the loop would not end.
      const int n = std::min(static_cast<int>(field.size()), 3 + rng.Range(0, 4));
      std::set<int> chosen;
      while (static_cast<int>(chosen.size()) < n) chosen.insert(Pick(field, rng));
      for (int i : chosen) l.cells[static_cast<size_t>(i)] = Block("Chocolate");
      l.goals.push_back({"DestroyAllChocolate", "", 0});
      break;
    }
    case Mechanic::Fruit: {
      const std::string fruit = rng.Chance(0.5f) ? "Cherry" : "Watermelon";
      const auto top = Region(l, 0, 0, w, 1);
      if (!top.empty()) l.cells[static_cast<size_t>(Pick(top, rng))] = {"Collectable", fruit, 0, "None"};
      // The goal asks for three or four fruits while one is placed at the start, so this mechanic
      // also sets collectableChance to 15, 20 or 25; it stays 0 for the others.
      l.goals.push_back({"CollectCollectable", fruit, 3 + rng.Range(0, 2)});
      l.collectableChance = 15 + 5 * rng.Range(0, 3);
      break;
    }
    case Mechanic::Score:
      l.goals.push_back({"ReachScore", "", 5000 + 500 * rng.Range(0, 9)});
      break;
    case Mechanic::Candy:
    default:
      // With five colours each one turns up less often, so the amount starts lower: 24 to 42
      // instead of 30 to 48, in steps of 2.
      l.goals.push_back({"CollectCandy", Pick(l.colors, rng), (l.colors.size() == 5 ? 24 : 30) + 2 * rng.Range(0, 10)});
      break;
  }
  // Sometimes a colour to collect besides.
  if (!timed && m != Mechanic::Candy && m != Mechanic::Score && rng.Chance(0.35f))
    l.goals.push_back({"CollectCandy", Pick(l.colors, rng), 14 + 2 * rng.Range(0, 8)});
  l.score1 = 1000, l.score2 = 2000, l.score3 = 3000;  // set from the typical player's wins
  return l;
}

nlohmann::json ToJson(const GeneratedLevel& g) {
  nlohmann::json players = nlohmann::json::array();
  for (auto& p : g.players) players.push_back(ToJson(p, g.data.score1));
  return {
      {"level", g.level},  {"target", g.target}, {"pass_rate", g.measured},    {"population_pass_rate", g.population},
      {"kept", g.kept},    {"reason", g.reason}, {"candidates", g.candidates}, {"layout", Editor::ToJson(g.data)},
      {"players", players}};
}

// A missing key throws, so a field added here must be added to ToJson as well.
GeneratedLevel GeneratedFromJson(const nlohmann::json& j) {
  GeneratedLevel g;
  g.level = j.at("level"), g.target = j.at("target"), g.measured = j.at("pass_rate");
  g.population = j.at("population_pass_rate"), g.kept = j.at("kept"), g.reason = j.at("reason");
  g.candidates = j.at("candidates");
  std::string error;
  Editor::FromJson(j.at("layout"), g.data, error);
  for (auto& p : j.at("players")) g.players.push_back(ModelStatsFromJson(p));
  return g;
}

// Tries up to settings.tries boards for one level. Each is design-checked, tuned with the typical
// player, then played by the rest of the population and judged. onGame is handed on to PlayModel
// for progress.
GeneratedLevel GenerateLevel(int level, double target, const GenerateSettings& settings,
                             const std::function<void()>& onGame) {
  GeneratedLevel best;
  best.level = level, best.target = target;
  best.reason = "no candidate was made";
  // The stream depends on the seed and the level number alone, so a level is the same whichever
  // worker makes it. The multiplier keeps neighbours apart: with a plain sum, seed 1 level 52 and
  // seed 2 level 51 would share a stream.
  Engine::Random rng(settings.seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(level));
  const std::string dir = settings.workDir.empty() ? std::filesystem::temp_directory_path().string() : settings.workDir;
  // The process id and level number keep parallel workers from overwriting each other's board. The
  // one file is rewritten for each measurement.
  const std::string file =
      dir + "/brightvale-generate-" + std::to_string(getpid()) + "-" + std::to_string(level) + ".json";
  const PlayerProfile& typical = *FindProfile(kTypicalPlayer);
  PlaySettings ps{settings.games, settings.seed, 1, settings.frameStep};
  // Starts above the 1.5 given to a board that could not be measured, so even such a failure
  // replaces the initial "no candidate was made" result.
  double bestDistance = 2;
  for (int attempt = 0; attempt < settings.tries; ++attempt) {
    LevelData candidate = MakeCandidate(level, rng);
    GeneratedLevel g;
    g.level = level, g.target = target, g.candidates = attempt + 1;
    // This check plays no games, so it comes before the costly measuring. A board that fails it
    // does not replace best.
    if (Editor::Problem p = Editor::CheckLevel(candidate); !p.Ok()) {
      g.reason = "breaks a design rule: " + p.key;
      continue;
    }
    const bool timed = candidate.limitType == "Time";
    // The limit in steps: a move, or 5 s of a time level.
    // Fewer than 12 moves reads as a puzzle, not a level: a candidate that needs fewer is too easy.
    const int unit = timed ? 5 : 1, low = timed ? 6 : 12, high = timed ? 36 : 50;
    // Results by step count, so that no limit is played twice. hi, lo and typicalStats point into
    // the map while more entries are added; std::map keeps them valid, a container that moves its
    // elements would not.
    std::map<int, ModelStats> measured;
    std::string error;
    // Plays the board at this many steps and returns the stats, or null with error set. It leaves
    // candidate.limit at the last limit played, which is why the limit is set again after the
    // search.
    auto measure = [&](int steps) -> const ModelStats* {
      if (auto it = measured.find(steps); it != measured.end()) return &it->second;
      candidate.limit = steps * unit;
      if (!WriteTextFile(file, Editor::ToJson(candidate).dump(1) + "\n")) {
        error = "cannot write " + file;
        return nullptr;
      }
      ModelStats s;
      if (!PlayModel(0, file, &typical, ps, onGame, s, error)) return nullptr;
      return &(measured[steps] = s);
    };
    // Pass rates rise with the limit (the same seeds play every limit): bisect for the limit whose
    // rate lies nearest the target.
    const ModelStats* hi = measure(high);
    // Both ends are measured first: 12 and 50 moves, or 30 and 180 seconds. They show whether the
    // target lies between them at all.
    const ModelStats* lo = hi ? measure(low) : nullptr;
    if (!hi || !lo) {
      g.reason = error;
      if (bestDistance > 1.5) best = g, bestDistance = 1.5;
      continue;
    }
    // While bisecting, a stays below the target rate and b at or above it, until they are
    // neighbours. From 12 and 50 the first middle is 31; if that wins too often b becomes 31 and
    // the next is 21. Moves need at most six such steps. If the target lies outside the ends, the
    // search is skipped and the nearer end is taken.
    int a = low, b = high;
    if (hi->PassRate() >= target && lo->PassRate() < target) {
      while (b - a > 1) {
        const int mid = (a + b) / 2;
        const ModelStats* s = measure(mid);
        if (!s) break;
        (s->PassRate() < target ? a : b) = mid;
      }
    }
    // On a tie the shorter limit stays, since b has to be strictly closer to replace a.
    int chosen = a;
    for (int steps : {a, b})
      if (measured.count(steps) &&
          std::fabs(measured[steps].PassRate() - target) < std::fabs(measured[chosen].PassRate() - target))
        chosen = steps;
    if (!measured.count(chosen)) chosen = high;
    candidate.limit = chosen * unit;
    const ModelStats& typicalStats = measured[chosen];
    // Stars from the typical player's wins; a score level keeps its goal as the first star.
    int scoreGoal = 0;
    for (auto& goal : candidate.goals)
      if (goal.kind == "ReachScore") scoreGoal = goal.amount;
    const StarThresholds stars = StarsFromWins(typicalStats.winScores, scoreGoal);
    // Without a usable first threshold the board keeps the provisional 1000, 2000 and 3000.
    if (stars.score1 > 0)
      candidate.score1 = stars.score1, candidate.score2 = stars.score2, candidate.score3 = stars.score3;
    g.data = candidate;
    g.measured = typicalStats.PassRate();
    // The typical player has to come first: GenerateMain reads the front entry for its report.
    g.players = {typicalStats};
    // The rest of the population on the tuned level: their pass rates, and none may get stuck.
    int wins = typicalStats.wins, stuck = typicalStats.stuck;
    // The file still holds the last limit measured and the provisional stars, so the tuned board
    // is written before the others play it.
    bool played = WriteTextFile(file, Editor::ToJson(candidate).dump(1) + "\n");
    for (const PlayerProfile& p : Population()) {
      // The typical player's games are already in wins and stuck; playing them again would count
      // them twice.
      if (!played || p.name == typical.name) continue;
      ModelStats s;
      if (!PlayModel(0, file, &p, ps, onGame, s, error)) {
        played = false;
        break;
      }
      wins += s.wins, stuck += s.stuck;
      g.players.push_back(s);
    }
    g.population = PopulationPassRate(g.players);
    // Checked a second time because the limit and the stars have changed since the first check.
    const Editor::Problem problem = Editor::CheckLevel(candidate);
    Verdict v = Accept(target, g.measured, wins, stuck, played ? problem.key : "the population could not play it",
                       settings.tolerance);
    g.kept = v.kept, g.reason = v.reason;
    // A rejected board carries a penalty of 1, so a kept one wins whatever its gap. A kept board
    // 0.04 off scores 0.04, a rejected one equally close 1.04.
    const double distance = std::fabs(g.measured - target) + (v.kept ? 0 : 1);
    if (distance < bestDistance) best = g, bestDistance = distance;
    if (v.kept) break;
  }
  // With the error code, removing a file that was never written does not throw, as when every
  // board failed the first check.
  std::error_code ec;
  std::filesystem::remove(file, ec);
  return best;
}

// Returns 0 when every level was kept, 1 when some were not, and 2 for bad input or a failed run
// or write. The table or JSON goes to standard output, the closing summary to standard error.
int GenerateMain(int argc, char** argv) {
  CLI::App cli{
      "Makes levels for a range of numbers to a difficulty curve (the typical player's pass rate per level), "
      "from the game's board pieces, goals and limits. Each candidate's limit is tuned with the typical player, "
      "the whole population plays it, and it is kept within the tolerance of its target when it is won, never "
      "stuck and passes the editor's design checks. Kept levels are written as the remote configuration's level "
      "records (level<n>.json, levels_config.json, config_version.json raised) for services/data.",
      "brightvale-levels generate"};
  std::string range = "51-96", curveFile, outDir = "services/data", htmlFile;
  GenerateSettings settings;
  int jobs = 1;
  double tolerance = 5;
  bool json = false;
  cli.add_option("levels", range, "Level numbers to make, FROM-TO (default 51-96)");
  cli.add_option("--curve", curveFile, "Difficulty curve file: \"LEVEL TARGET%\" or \"FROM-TO TARGET%\" a line")
      ->required()
      ->check(CLI::ExistingFile);
  cli.add_option("--out", outDir, "Folder of the remote configuration documents (default services/data)");
  cli.add_option("-k,--games", settings.games, "Games per player model and measurement")->check(CLI::Range(5, 10000));
  cli.add_option("--tries", settings.tries, "Candidates per level before its closest miss is reported")
      ->check(CLI::Range(1, 100));
  cli.add_option("--tolerance", tolerance, "Points either side of the target a kept level may lie")
      ->check(CLI::Range(0.0, 50.0));
  cli.add_option("--seed", settings.seed, "Base seed; the same seed makes the same levels");
  cli.add_option("-j,--jobs", jobs, "Worker processes (one level a job; the levels are the same)")
      ->check(CLI::Range(1, 256));
  cli.add_option("--html", htmlFile, "Also write a web page of the target curve against the measured one");
  cli.add_flag("--json", json, "Print the results as JSON");
  CLI11_PARSE(cli, argc, argv);
  // The option is in percentage points while pass rates are fractions: 5 becomes 0.05.
  settings.tolerance = tolerance / 100;
  Engine::Log::SetConsoleLevel(Engine::Log::Level::Error);

  int from = 0, to = 0;
  char dash = 0;
  std::istringstream rs(range);
  // For "51-96" the first read stops at the dash, which is then read as a character. A single
  // number such as "60" fails there and is read again below as a range of one level.
  if (!(rs >> from) || !(rs >> dash) || dash != '-' || !(rs >> to) || from < 1 || to < from) {
    std::istringstream one(range);
    if (!(one >> from) || from < 1) {
      std::fprintf(stderr, "brightvale-levels generate: levels %s: expected FROM-TO, for example 51-96\n",
                   range.c_str());
      return 2;
    }
    to = from;
  }
  std::map<int, double> targets;
  std::string error;
  if (!ReadCurve(Read(curveFile), targets, error)) {
    std::fprintf(stderr, "brightvale-levels generate: %s: %s\n", curveFile.c_str(), error.c_str());
    return 2;
  }
  std::vector<int> levels;
  for (int n = from; n <= to; ++n) {
    // A gap in the curve stops the run before any game is played. It also means the lookup in the
    // worker finds an existing entry.
    if (!targets.count(n)) {
      std::fprintf(stderr, "brightvale-levels generate: %s has no target for level %d\n", curveFile.c_str(), n);
      return 2;
    }
    levels.push_back(n);
  }
  if (!std::filesystem::is_directory(outDir)) {
    std::fprintf(stderr, "brightvale-levels generate: %s is not a folder\n", outDir.c_str());
    return 2;
  }

  // The remote configuration's list, read before the work so a broken one stops it at once.
  std::set<int> listed;
  const std::string listPath = outDir + "/levels_config.json";
  if (std::filesystem::exists(listPath)) {
    // The other remote levels are kept: a list that does not read is not overwritten blind.
    auto old = nlohmann::json::parse(Read(listPath), nullptr, false);
    if (!old.is_array() || !std::all_of(old.begin(), old.end(), [](auto& n) { return n.is_number_integer(); })) {
      std::fprintf(stderr, "brightvale-levels generate: %s is not an array of level numbers; nothing written\n",
                   listPath.c_str());
      return 2;
    }
    // Numbers inside the range are dropped here and come back only if their new level is kept.
    // With 40, 51 and 60 listed and the range 51-96, only 40 remains at this point.
    for (auto& n : old)
      if (n.get<int>() < from || n.get<int>() > to) listed.insert(n.get<int>());
  }
  // Progress counts candidates' games loosely: a level's share is its tuning plus the population.
  const int perLevel = settings.games * 12;
  // The real number of games varies with the tuning and the tries, so it can pass the estimate.
  // The callback stops one short of the total, and the full mark is shown once the workers have
  // returned.
  int done = 0;
  const int total = perLevel * static_cast<int>(levels.size());
  std::vector<nlohmann::json> rows;
  const bool ok = RunInWorkers(
      levels.size(), jobs,
      [&](size_t i, const std::function<void()>& tick) {
        return ToJson(GenerateLevel(levels[i], targets[levels[i]], settings, tick));
      },
      [&] { Progress(std::min(++done, total - 1), total); }, rows);
  Progress(total, total);
  // Leaves before any document is touched, so a failed run does not change the configuration.
  if (!ok) return 2;
  std::vector<GeneratedLevel> made;
  for (auto& r : rows) made.push_back(GeneratedFromJson(r));

  // The remote configuration: every kept level's record, the list of remote levels (numbers
  // outside this range kept as they were), and a raised version so devices fetch the new set.
  int kept = 0;
  for (auto& g : made) {
    const std::string path = outDir + "/level" + std::to_string(g.level) + ".json";
    if (g.kept) {
      if (!WriteTextFile(path, Editor::ToJson(g.data).dump(1) + "\n")) {
        std::fprintf(stderr, "brightvale-levels generate: cannot write %s\n", path.c_str());
        return 2;
      }
      // Listed only once its file has been written, so the list does not name a level whose write
      // failed.
      listed.insert(g.level);
      ++kept;
    } else {
      std::error_code ec;
      std::filesystem::remove(path, ec);  // an older run's level of this number is not served
    }
  }
  nlohmann::json list = nlohmann::json::array();
  for (int n : listed) list.push_back(n);
  // A missing or unreadable version counts as 0, which makes the first one written 1.
  int64_t version = 0;
  if (auto v = nlohmann::json::parse(Read(outDir + "/config_version.json"), nullptr, false);
      v.is_object() && v.contains("Version") && v["Version"].is_number_integer())
    version = v["Version"].get<int64_t>();
  // The list goes first, and a failure there skips the version. The version thus rises only after
  // the level files and the list are in place.
  if (!WriteTextFile(listPath, list.dump() + "\n") ||
      !WriteTextFile(outDir + "/config_version.json", nlohmann::json{{"Version", version + 1}}.dump() + "\n")) {
    std::fprintf(stderr, "brightvale-levels generate: cannot write the documents in %s\n", outDir.c_str());
    return 2;
  }

  if (json) {
    nlohmann::json out = nlohmann::json::array();
    for (auto& r : rows) {
      // The rows were decoded into made earlier, so dropping the board here does not affect the
      // web page below.
      r.erase("layout");
      out.push_back(r);
    }
    std::printf("%s\n", out.dump(2).c_str());
  } else {
    std::printf("%-5s %6s %8s %10s %6s %5s  %s\n", "level", "target", "typical", "population", "limit", "tries",
                "kept / why not");
    for (auto& g : made)
      std::printf("%-5d %5.0f%% %7.0f%% %9.0f%% %6d %5d  %s\n", g.level, 100 * g.target, 100 * g.measured,
                  100 * g.population, g.data.limit, g.candidates, g.kept ? "kept" : g.reason.c_str());
  }
  std::fprintf(stderr, "%d of %zu levels kept within %.0f points of their targets; written to %s\n", kept, made.size(),
               tolerance, outDir.c_str());
  if (!htmlFile.empty()) {
    std::vector<ReportLevel> report;
    for (auto& g : made) {
      ReportLevel r;
      r.level = g.level;
      // Joins the goals as text and leaves out an empty target or a zero amount, for example
      // "CollectElement Ice 12; CollectCandy Red 20", or just "DestroyAllChocolate".
      for (auto& goal : g.data.goals)
        r.goals += (r.goals.empty() ? "" : "; ") + goal.kind + (goal.target.empty() ? "" : " " + goal.target) +
                   (goal.amount ? " " + std::to_string(goal.amount) : "");
      r.limit = std::to_string(g.data.limit) + (g.data.limitType == "Time" ? " s" : " moves");
      r.score1 = g.data.score1, r.score2 = g.data.score2, r.score3 = g.data.score3;
      // There are no players when no board could be measured; the level is then still reported,
      // with its reason as the note.
      if (!g.players.empty()) {
        const ModelStats& t = g.players.front();
        r.games = t.games, r.wins = t.wins, r.stuck = t.stuck, r.scores = t.scores;
        // Sorts a copy, so the stats keep their order. For an even count the upper of the two
        // middle values is taken: the third of four.
        std::vector<double> lefts = t.lefts;
        std::sort(lefts.begin(), lefts.end());
        r.medianLeft = lefts.empty() ? 0 : lefts[lefts.size() / 2];
        std::vector<double> scores = t.scores;
        std::sort(scores.begin(), scores.end());
        r.medianScore = scores.empty() ? 0 : scores[scores.size() / 2];
      }
      r.target = g.target;  // the win rate drawn is the typical player's own
      r.note = g.kept ? "" : "not kept: " + g.reason;
      report.push_back(r);
    }
    std::ofstream page(htmlFile, std::ios::binary | std::ios::trunc);
    page << HtmlReport(report, "Brightvale generated levels", "the typical player model");
    // Flushing pushes the buffered text out now, so a write that fails late, such as on a full
    // disk, is noticed before success is reported.
    if (!page.flush()) {
      std::fprintf(stderr, "brightvale-levels generate: cannot write %s\n", htmlFile.c_str());
      return 2;
    }
    std::fprintf(stderr, "wrote %s\n", htmlFile.c_str());
  }
  return kept == static_cast<int>(made.size()) ? 0 : 1;
}

}  // namespace LevelCheck
