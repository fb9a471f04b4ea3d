// The level being edited: the level file's members as plain values (enumerations by their file
// names), painting of cells, board resizing, undo and redo, and reading and writing the file
// format of docs/levels.md. The game's own loader checks every document before it is saved.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Editor {

struct Cell {
  // The file's cell kinds: "Empty" (no $type), "Candy", "Special", "Block", "Collectable", "Hole".
  std::string kind = "Candy";
  std::string type = "RandomCandy";  // CandyType / SpecialCandyType / SpecialBlockType / CollectableType
  int marshmallowStep = 0;
  std::string element = "None";  // ElementType
  bool operator==(const Cell&) const = default;
};

struct GoalSpec {
  // "ReachScore", "CollectCandy", "CollectElement", "CollectSpecialBlock", "CollectCollectable",
  // "DestroyAllChocolate".
  std::string kind = "ReachScore";
  std::string target;  // the colour, element, block or fruit; empty for score and chocolate
  int amount = 0;      // the score on a score goal
  bool operator==(const GoalSpec&) const = default;
};

struct LevelData {
  int id = 0;  // kept as the file had it (the game shows it as the level's number)
  int width = 7, height = 7;
  std::vector<Cell> cells = std::vector<Cell>(49);
  std::string limitType = "Moves";
  int limit = 20;
  std::vector<GoalSpec> goals = {{"ReachScore", "", 3000}};
  std::vector<std::string> colors = {"Blue", "Green", "Red", "Yellow"};
  int score1 = 3000, score2 = 5000, score3 = 7000;
  bool awardSpecialCandies = true;
  std::string awardedType = "Striped";
  int collectableChance = 0;
  std::map<std::string, bool> boosters = {{"Lollipop", true}, {"Bomb", true}, {"Switch", true}, {"ColorBomb", true}};
  bool operator==(const LevelData&) const = default;
};

// What one stroke of the brush does to a cell.
struct Brush {
  enum class Kind { Piece, Element, ClearElement } kind = Kind::Piece;
  Cell piece;                    // Piece: the cell's new piece (its element is kept where allowed)
  std::string element = "None";  // Element: the layer laid on the cell
};

// The palette: every tile kind, layer, block, fruit and hole of the format, in palette order.
struct PaletteEntry {
  std::string id;      // stable name (tests, the message key "editor_tool_<id>")
  std::string sprite;  // what the palette shows
  Brush brush;
};
const std::vector<PaletteEntry>& Palette();

// Limits of the editor's controls.
constexpr int kMinSize = 3, kMaxSize = 9, kMaxGoals = 4;
extern const std::vector<std::string> kColors;        // the five colours in play
extern const std::vector<std::string> kGoalKinds;     // GoalSpec::kind values in cycle order
extern const std::vector<std::string> kBoosterNames;  // file names of the boosters

// The targets a goal kind takes (empty for score and all chocolate).
const std::vector<std::string>& GoalTargets(const std::string& kind);

// The file text of a level (every member written out, as our level files are).
nlohmann::json ToJson(const LevelData& level);
// Reads a level document. False with a message naming the member when it is not a level in our
// format; the game's loader decides first, so what opens here also plays.
bool FromJson(const nlohmann::json& doc, LevelData& level, std::string& error);
// The first thing that keeps a level from playing as designed: a message key of the message
// table ("editor_problem_...") and its arguments. An empty key: the level is fine.
struct Problem {
  std::string key;
  std::vector<std::string> args;
  bool Ok() const { return key.empty(); }
};
// The game's loader, then the design rules of docs/levels.md.
Problem CheckLevel(const LevelData& level);

class LevelDocument {
 public:
  const LevelData& Data() const { return data_; }
  bool Dirty() const { return dirty_; }
  int Revision() const { return revision_; }  // rises on every change (the estimate restarts)

  // Painting: Begin/EndStroke group every cell of one drag into one undo step.
  void BeginStroke();
  bool Paint(int x, int y, const Brush& brush);  // true when the cell changed
  void EndStroke();

  // Any other change: the whole level is replaced as one undo step (no step when nothing changed).
  void Apply(const LevelData& changed);
  void Resize(int width, int height);

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  void Undo();
  void Redo();

  // Files. Load keeps the document unchanged when the file does not open (error says why).
  bool Load(const std::string& path, std::string& error);
  // Writes the file (through a temporary file and a rename, so a failed save loses nothing).
  bool Save(const std::string& path, std::string& error);
  void Reset(const LevelData& data);

 private:
  void Changed();
  LevelData data_;
  std::vector<LevelData> undo_, redo_;
  bool stroking_ = false, strokeChanged_ = false;
  LevelData strokeStart_;
  bool dirty_ = false;
  int revision_ = 0;
};

}  // namespace Editor
