/*
 * Holds the level under edit as plain values, turns it into the game's JSON and back, and judges
 * whether it is fit to play. FromJson asks the game's loader first, then reads the same document
 * again into LevelData; CheckLevel sends a level through ToJson and FromJson before it applies the
 * design rules. LevelDocument keeps whole copies of the level on an undo and a redo stack, fed by
 * painting, Apply and Resize. Its revision number rises with every change of the data and never
 * goes back, so a caller can compare it to notice an edit.
 */
#include "editor/LevelDocument.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "board/FileUtils.h"
#include "board/Level.h"
#include "engine/FileRead.h"

namespace Editor {
namespace {

// ToJson puts this in front of every $type it writes and FromJson cuts it off by its length, so
// both must share one text.
constexpr const char* kTypePrefix = "Tilecraft.Game.Common.";
// Each undo step is a full copy of the level, so the history is bounded; EndStroke and Apply drop
// the oldest step beyond it.
constexpr size_t kMaxUndo = 200;

// The step matters for a Marshmallow only, as ToJson writes it for no other piece. The layer stays
// at its default "None".
Cell Piece(const std::string& kind, const std::string& type, int step = 0) {
  Cell c;
  c.kind = kind;
  c.type = type;
  c.marshmallowStep = step;
  return c;
}

PaletteEntry PieceTool(std::string id, std::string sprite, Cell piece) {
  PaletteEntry e{std::move(id), std::move(sprite), {}};
  e.brush.kind = Brush::Kind::Piece;
  e.brush.piece = std::move(piece);
  return e;
}

// The element "None" makes an eraser, which Paint accepts on any cell, while a real layer needs a
// candy under it.
PaletteEntry ElementTool(std::string id, std::string sprite, std::string element) {
  PaletteEntry e{std::move(id), std::move(sprite), {}};
  e.brush.kind = element == "None" ? Brush::Kind::ClearElement : Brush::Kind::Element;
  e.brush.element = std::move(element);
  return e;
}

// Only these two kinds may carry a layer: Paint refuses to lay one elsewhere, and CheckLevel
// reports one it finds elsewhere.
bool HoldsCandy(const Cell& c) { return c.kind == "Candy" || c.kind == "Special"; }

// The colour a fixed candy shows ("" for a random candy or anything else).
std::string FixedColour(const Cell& c) {
  // Special candies also give "", so a striped red candy neither counts towards a ready-made line
  // in CheckLevel nor needs red among the level's colours.
  if (c.kind != "Candy" || c.type == "RandomCandy") return "";
  return c.type.substr(0, c.type.size() - 5);  // "BlueCandy" -> "Blue"
}

}  // namespace

// The names double as building blocks: Palette adds "Candy" to get both the piece type and the
// sprite, and FixedColour cuts it off to compare with this list.
const std::vector<std::string> kColors = {"Blue", "Green", "Orange", "Red", "Yellow"};
// These must match the file's goal types without their ending: ToJson adds "Goal" and FromJson
// removes it.
const std::vector<std::string> kGoalKinds = {"ReachScore",          "CollectCandy",       "CollectElement",
                                             "CollectSpecialBlock", "CollectCollectable", "DestroyAllChocolate"};
const std::vector<std::string> kBoosterNames = {"Lollipop", "Bomb", "Switch", "ColorBomb"};

// Returns a reference to a list that lives as long as the program. An unknown kind gets the empty
// list, just like a kind without targets.
const std::vector<std::string>& GoalTargets(const std::string& kind) {
  static const std::vector<std::string> none;
  static const std::vector<std::string> elements = {"Honey", "Ice", "Syrup1", "Syrup2"};
  static const std::vector<std::string> blocks = {"Marshmallow", "Chocolate"};
  static const std::vector<std::string> fruit = {"Cherry", "Watermelon"};
  if (kind == "CollectCandy") return kColors;
  if (kind == "CollectElement") return elements;
  if (kind == "CollectSpecialBlock") return blocks;
  if (kind == "CollectCollectable") return fruit;
  return none;
}

// Built once, on the first call. The order matters because the session stores the chosen tool as
// an index: its default 1 is the first entry of kColors, Blue, right after the random candy.
const std::vector<PaletteEntry>& Palette() {
  static const std::vector<PaletteEntry> palette = [] {
    std::vector<PaletteEntry> p;
    p.push_back(PieceTool("random", "Sprites/Game/PurpleCandy", Piece("Candy", "RandomCandy")));
    for (const auto& colour : kColors)
      p.push_back(PieceTool(colour, "Sprites/Game/" + colour + "Candy", Piece("Candy", colour + "Candy")));
    p.push_back(PieceTool("striped_h", "Sprites/Game/RedCandyStripedH", Piece("Special", "RedCandyHorizontalStriped")));
    p.push_back(PieceTool("striped_v", "Sprites/Game/RedCandyStripedV", Piece("Special", "RedCandyVerticalStriped")));
    p.push_back(PieceTool("wrapped", "Sprites/Game/RedCandyWrapped", Piece("Special", "RedCandyWrapped")));
    p.push_back(PieceTool("colorbomb", "Sprites/Game/ColorBomb", Piece("Special", "ColorBomb")));
    p.push_back(PieceTool("marshmallow", "Sprites/Game/Marshmallow0", Piece("Block", "Marshmallow", 0)));
    p.push_back(PieceTool("marshmallow1", "Sprites/Game/Marshmallow1", Piece("Block", "Marshmallow", 1)));
    p.push_back(PieceTool("marshmallow2", "Sprites/Game/Marshmallow2", Piece("Block", "Marshmallow", 2)));
    p.push_back(PieceTool("chocolate", "Sprites/Game/Chocolate", Piece("Block", "Chocolate")));
    p.push_back(PieceTool("unbreakable", "Sprites/Game/Unbreakable", Piece("Block", "Unbreakable")));
    p.push_back(PieceTool("cherry", "Sprites/Game/Cherry", Piece("Collectable", "Cherry")));
    p.push_back(PieceTool("watermelon", "Sprites/Game/Watermelon", Piece("Collectable", "Watermelon")));
    p.push_back(PieceTool("empty", "Sprites/Game/BgLight", Piece("Empty", "")));
    p.push_back(PieceTool("hole", "Sprites/UI/Mask", Piece("Hole", "")));
    p.push_back(ElementTool("honey", "Sprites/Game/Honey", "Honey"));
    p.push_back(ElementTool("ice", "Sprites/Game/Ice", "Ice"));
    p.push_back(ElementTool("syrup1", "Sprites/Game/Syrup1", "Syrup1"));
    p.push_back(ElementTool("syrup2", "Sprites/Game/Syrup2", "Syrup2"));
    p.push_back(ElementTool("clear_layer", "Sprites/UI/CloseButton", "None"));
    return p;
  }();
  return palette;
}

// Expects cells and goals to hold known kind names. FromJson reads back what this writes, so a
// member added here needs its counterpart there, or it is lost when the file is opened again.
nlohmann::json ToJson(const LevelData& l) {
  using nlohmann::json;
  json tiles = json::array();
  for (const Cell& c : l.cells) {
    json t = json::object();
    // An empty cell is told apart by having no $type, which FromJson maps back to "Empty".
    if (c.kind == "Empty") {
      t["elementType"] = c.element;
    } else if (c.kind == "Hole") {
      t["$type"] = std::string(kTypePrefix) + "HoleTile";
    } else {
      static const std::map<std::string, std::string> names = {{"Candy", "CandyTile"},
                                                               {"Special", "SpecialCandyTile"},
                                                               {"Block", "SpecialBlockTile"},
                                                               {"Collectable", "CollectableTile"}};
      // at() throws for a kind that is not in the table, so a new cell kind has to be added here
      // and in FromJson's table.
      t["$type"] = std::string(kTypePrefix) + names.at(c.kind);
      t["type"] = c.type;
      if (c.kind == "Block" && c.type == "Marshmallow") t["marshmallowStep"] = c.marshmallowStep;
      if (c.element != "None") t["elementType"] = c.element;
    }
    tiles.push_back(std::move(t));
  }
  json goals = json::array();
  for (const GoalSpec& g : l.goals) {
    json j = {{"$type", std::string(kTypePrefix) + g.kind + "Goal"}};
    if (g.kind == "ReachScore") j["score"] = g.amount;
    if (g.kind == "CollectCandy") j["candyType"] = g.target;
    if (g.kind == "CollectElement") j["elementType"] = g.target;
    if (g.kind == "CollectSpecialBlock") j["specialBlockType"] = g.target;
    if (g.kind == "CollectCollectable") j["collectableType"] = g.target;
    // A chocolate goal has no amount and a score goal has stored its number as "score" above, so
    // only the collecting goals write "amount".
    if (g.kind == "DestroyAllChocolate")
      j["completed"] = false;
    else if (g.kind != "ReachScore")
      j["amount"] = g.amount;
    goals.push_back(std::move(j));
  }
  json boosters = json::object();
  // Each known booster is written, with false for one the map lacks; other names in the map are
  // dropped.
  for (const auto& name : kBoosterNames) boosters[name] = l.boosters.count(name) ? l.boosters.at(name) : false;
  return {{"id", l.id},
          {"width", l.width},
          {"height", l.height},
          {"tiles", tiles},
          {"limitType", l.limitType},
          {"limit", l.limit},
          {"goals", goals},
          {"availableColors", l.colors},
          {"score1", l.score1},
          {"score2", l.score2},
          {"score3", l.score3},
          {"awardSpecialCandies", l.awardSpecialCandies},
          {"awardedSpecialCandyType", l.awardedType},
          {"collectableChance", l.collectableChance},
          {"availableBoosters", boosters}};
}

// Members come from two sources: those taken from the loaded level accept whatever form the loader
// accepts, while those read from the document must have the form tested here. On failure out is
// untouched and error is set.
bool FromJson(const nlohmann::json& doc, LevelData& out, std::string& error) {
  using namespace Tilecraft::Game::Common;
  // The game's loader first: what it refuses would not play.
  auto level = FileUtils::LoadJsonData<Level>(doc.dump(), "level", error);
  if (!level) return false;
  if (!ValidateLevel(*level, error)) return false;
  // Checked before any cell is read, so a level that plays but has, say, 10 columns is refused
  // with its size in the message.
  if (level->width < kMinSize || level->width > kMaxSize || level->height < kMinSize || level->height > kMaxSize) {
    error = "the board is " + std::to_string(level->width) + "x" + std::to_string(level->height) +
            "; the editor takes 3x3 to 9x9";
    return false;
  }
  LevelData l;
  try {
    l.id = doc.value("id", 0);
    l.width = doc.at("width");
    l.height = doc.at("height");
    l.cells.clear();
    for (const auto& t : doc.at("tiles")) {
      Cell c;
      if (t.is_null()) {
        c = Piece("Empty", "");
      } else {
        std::string type = t.value("$type", "");
        // The prefix is optional for a cell: a bare "HoleTile" is understood as well.
        if (type.rfind(kTypePrefix, 0) == 0) type = type.substr(std::string(kTypePrefix).size());
        static const std::map<std::string, std::string> kinds = {{"", "Empty"},
                                                                 {"CandyTile", "Candy"},
                                                                 {"SpecialCandyTile", "Special"},
                                                                 {"SpecialBlockTile", "Block"},
                                                                 {"CollectableTile", "Collectable"},
                                                                 {"HoleTile", "Hole"}};
        auto kind = kinds.find(type);
        // Caught below like the JSON library's own exceptions, so every bad member ends as one
        // message and a false result.
        if (kind == kinds.end()) throw std::runtime_error("unknown cell kind " + type);
        c.kind = kind->second;
        c.type = c.kind == "Empty" || c.kind == "Hole" ? "" : t.at("type").get<std::string>();
        // Layers are stored by name; an integer is the enumeration's position.
        if (t.contains("elementType") && c.kind != "Hole") {
          const auto& e = t.at("elementType");
          static const std::vector<std::string> elements = {"None", "Honey", "Ice", "Syrup1", "Syrup2"};
          // An integer 2 gives "Ice"; 5 or more makes at() throw, which ends in the catch below.
          c.element = e.is_string() ? e.get<std::string>() : elements.at(e.get<size_t>());
        }
        c.marshmallowStep = t.value("marshmallowStep", 0);
      }
      l.cells.push_back(c);
    }
    l.limitType = level->limitType == LimitType::Time ? "Time" : "Moves";
    l.limit = level->limit;
    l.goals.clear();
    for (const auto& g : doc.at("goals")) {
      GoalSpec s;
      std::string type = g.at("$type");
      // The prefix has 22 characters and "Goal" has 4: "Tilecraft.Game.Common.ReachScoreGoal" has
      // 36, so 10 characters from position 22 remain, "ReachScore".
      s.kind = type.substr(std::string(kTypePrefix).size(), type.size() - std::string(kTypePrefix).size() - 4);
      if (s.kind == "ReachScore") s.amount = g.at("score");
      for (const char* member : {"candyType", "elementType", "specialBlockType", "collectableType"})
        if (g.contains(member)) s.target = g.at(member).get<std::string>();
      if (g.contains("amount")) s.amount = g.at("amount");
      l.goals.push_back(s);
    }
    // Colours are read as names, so a list of integers throws here even if the loader took it.
    l.colors = doc.at("availableColors").get<std::vector<std::string>>();
    l.score1 = level->score1, l.score2 = level->score2, l.score3 = level->score3;
    l.awardSpecialCandies = level->awardSpecialCandies;
    l.awardedType = level->awardedSpecialCandyType == AwardedSpecialCandyType::Wrapped ? "Wrapped" : "Striped";
    l.collectableChance = level->collectableChance;
    for (const auto& name : kBoosterNames)
      l.boosters[name] = doc.contains("availableBoosters") && doc["availableBoosters"].value(name, false);
  } catch (const std::exception& e) {
    // The loader takes integers for enumerations too; the editor reads the names we write.
    error = std::string("the editor cannot read this level: ") + e.what();
    return false;
  }
  // Assigned only after the whole document was read, so a failure halfway never leaves the caller
  // with a mixed level.
  out = std::move(l);
  return true;
}

// Returns at the first problem, so the order of the checks decides which message is shown.
// Positions and goal numbers in the arguments count from 1.
Problem CheckLevel(const LevelData& l) {
  std::string error;
  LevelData copy;
  // The round trip tests the level in the form Save would write it. The copy itself is not used;
  // the checks below look at l.
  if (!FromJson(ToJson(l), copy, error)) return {"editor_problem_load", {error}};
  if (l.colors.size() < 3 || l.colors.size() > 5) return {"editor_problem_colours", {}};
  if (l.goals.empty()) return {"editor_problem_no_goal", {}};
  // The three star scores must be positive and strictly rising; two equal scores are a problem
  // too.
  if (!(l.score1 > 0 && l.score1 < l.score2 && l.score2 < l.score3)) return {"editor_problem_stars", {}};
  if (l.limit <= 0) return {"editor_problem_limit", {}};
  if (l.limitType == "Moves" && !l.awardSpecialCandies) return {"editor_problem_award", {}};
  const int w = l.width, h = l.height;
  // Cells are stored row by row: on a board 7 wide, x = 2, y = 3 is index 2 + 3 * 7 = 23.
  auto at = [&](int x, int y) -> const Cell& { return l.cells[static_cast<size_t>(x + y * w)]; };
  std::map<std::string, int> layers, blocks, fruit;
  int playable = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Cell& c = at(x, y);
      const std::string col = std::to_string(x + 1), row = std::to_string(y + 1);
      if (c.element != "None" && !HoldsCandy(c)) return {"editor_problem_layer", {col, row}};
      if (c.element != "None") ++layers[c.element];
      if (c.kind == "Block") ++blocks[c.type];
      if (c.kind == "Collectable") ++fruit[c.type];
      if (c.kind != "Hole") ++playable;
      // Below an unbreakable block the column may hold only holes and more unbreakable blocks down
      // to the last row. One in the bottom row has nothing below it and passes.
      if (c.kind == "Block" && c.type == "Unbreakable") {
        for (int below = y + 1; below < h; ++below) {
          const Cell& b = at(x, below);
          if (!(b.kind == "Hole" || (b.kind == "Block" && b.type == "Unbreakable")))
            return {"editor_problem_unbreakable", {col, row}};
        }
      }
      const std::string colour = FixedColour(c);
      if (!colour.empty()) {
        // Looking left and up is enough, because the scan reaches the last cell of a run after the
        // others. Three reds at x = 1, 2 and 3 are reported at x = 3, as column 4.
        if ((x >= 2 && FixedColour(at(x - 1, y)) == colour && FixedColour(at(x - 2, y)) == colour) ||
            (y >= 2 && FixedColour(at(x, y - 1)) == colour && FixedColour(at(x, y - 2)) == colour))
          return {"editor_problem_line", {col, row}};
        if (std::find(l.colors.begin(), l.colors.end(), colour) == l.colors.end())
          return {"editor_problem_colour_off", {col, row}};
      }
    }
  }
  if (playable == 0) return {"editor_problem_no_cells", {}};
  // Syrup2 cells also count for a Syrup1 goal, but not the other way round: with 3 Syrup1 and 2
  // Syrup2 cells, a Syrup1 goal may ask for 5 and a Syrup2 goal for 2.
  layers["Syrup1"] += layers["Syrup2"];
  for (size_t i = 0; i < l.goals.size(); ++i) {
    const GoalSpec& g = l.goals[i];
    const std::string n = std::to_string(i + 1);
    if (g.kind != "DestroyAllChocolate" && g.amount <= 0) return {"editor_problem_amount", {n}};
    // A target the board lacks counts as 0, since operator[] adds a missing entry with that value.
    // A marshmallow counts once whatever its step.
    if ((g.kind == "CollectElement" && g.amount > layers[g.target]) ||
        (g.kind == "CollectSpecialBlock" && g.amount > blocks[g.target]))
      return {"editor_problem_goal_board", {n}};
    if (g.kind == "DestroyAllChocolate" && blocks["Chocolate"] == 0) return {"editor_problem_goal_board", {n}};
    // With a goal of 2 cherries, 3 on the board are too many, and 1 is too few unless
    // collectableChance can bring more. Exactly 2 pass even with a chance of 0.
    if (g.kind == "CollectCollectable" && fruit[g.target] > g.amount) return {"editor_problem_fruit_placed", {n}};
    if (g.kind == "CollectCollectable" && fruit[g.target] < g.amount && l.collectableChance <= 0)
      return {"editor_problem_fruit_chance", {n}};
    if (g.kind == "CollectCandy" && std::find(l.colors.begin(), l.colors.end(), g.target) == l.colors.end())
      return {"editor_problem_goal_colour", {n}};
  }
  return {};
}

// Called after a new edit. The redo steps followed from the state before it and would overwrite
// the edit, so they go. Undo and Redo must not call this, as it would empty the stack they work
// with.
void LevelDocument::Changed() {
  dirty_ = true;
  ++revision_;
  redo_.clear();
}

// Copies the level before the first cell changes; EndStroke makes that copy the undo step.
void LevelDocument::BeginStroke() {
  stroking_ = true;
  strokeChanged_ = false;
  strokeStart_ = data_;
}

// Outside the board nothing happens, so a drag may leave it. The new cell is worked out in a copy
// first, so that a stroke without effect can be told from a real change.
bool LevelDocument::Paint(int x, int y, const Brush& brush) {
  if (x < 0 || y < 0 || x >= data_.width || y >= data_.height) return false;
  Cell& c = data_.cells[static_cast<size_t>(x + y * data_.width)];
  Cell next = c;
  switch (brush.kind) {
    case Brush::Kind::Piece:
      next = brush.piece;
      // A layer stays under a new candy; blocks, fruit and holes take none.
      next.element = HoldsCandy(next) ? c.element : "None";
      break;
    case Brush::Kind::Element:
      if (!HoldsCandy(c)) return false;
      next.element = brush.element;
      break;
    case Brush::Kind::ClearElement:
      next.element = "None";
      break;
  }
  // A drag that stays on one cell paints it again and again; stopping here keeps the revision and
  // the redo steps as they are.
  if (next == c) return false;
  // A single Paint outside a stroke is its own undo step, so the old level has to be stored before
  // c is overwritten.
  if (!stroking_) undo_.push_back(data_);
  c = next;
  if (stroking_) strokeChanged_ = true;
  Changed();
  return true;
}

// A stroke that changed nothing leaves no step. Without a BeginStroke before it, the call has no
// effect.
void LevelDocument::EndStroke() {
  if (stroking_ && strokeChanged_) {
    undo_.push_back(std::move(strokeStart_));
    if (undo_.size() > kMaxUndo) undo_.erase(undo_.begin());
  }
  stroking_ = false;
}

// The comparison covers every member, so confirming a setting without changing it does not mark
// the level as dirty.
void LevelDocument::Apply(const LevelData& changed) {
  if (changed == data_) return;
  undo_.push_back(data_);
  if (undo_.size() > kMaxUndo) undo_.erase(undo_.begin());
  data_ = changed;
  Changed();
}

// Sizes outside the limits are clamped, not refused. Going through Apply makes a resize one undo
// step, or none if the size stays the same.
void LevelDocument::Resize(int width, int height) {
  width = std::clamp(width, kMinSize, kMaxSize);
  height = std::clamp(height, kMinSize, kMaxSize);
  LevelData next = data_;
  next.width = width;
  next.height = height;
  // New cells start as random candies without a layer. The cells are copied one by one because the
  // row length changes: x = 0, y = 1 is index 7 at width 7 but index 9 at width 9.
  next.cells.assign(static_cast<size_t>(width * height), Cell{});
  // The top-left part that both sizes share is kept.
  for (int y = 0; y < std::min(height, data_.height); ++y)
    for (int x = 0; x < std::min(width, data_.width); ++x)
      next.cells[static_cast<size_t>(x + y * width)] = data_.cells[static_cast<size_t>(x + y * data_.width)];
  Apply(next);
}

// Swaps the current level with the newest undo step and keeps it for Redo. Does nothing when there
// is no step.
void LevelDocument::Undo() {
  if (undo_.empty()) return;
  redo_.push_back(data_);
  data_ = undo_.back();
  undo_.pop_back();
  // Set even if this step leads back to the saved state, as the document does not remember which
  // state that was.
  dirty_ = true;
  ++revision_;
}

void LevelDocument::Redo() {
  if (redo_.empty()) return;
  undo_.push_back(data_);
  data_ = redo_.back();
  redo_.pop_back();
  dirty_ = true;
  ++revision_;
}

// The history belongs to the old level, so it is dropped. The revision still rises instead of
// starting again at 0, so a number remembered from the old level cannot match the new one.
void LevelDocument::Reset(const LevelData& data) {
  data_ = data;
  undo_.clear();
  redo_.clear();
  dirty_ = false;
  ++revision_;
}

bool LevelDocument::Load(const std::string& path, std::string& error) {
  auto text = Engine::ReadFileBounded(path, Engine::kMaxLevelFileBytes, error);
  if (!text) return false;
  // With false as the last argument the parser returns a discarded value instead of throwing.
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded()) {
    error = path + ": not valid JSON";
    return false;
  }
  LevelData data;
  if (!FromJson(doc, data, error)) {
    error = path + ": " + error;
    return false;
  }
  // Reached only after reading, parsing and checking have succeeded; until here the open document
  // and its history are untouched.
  Reset(data);
  return true;
}

// Leaves the history and the revision alone, so undo still works after saving.
bool LevelDocument::Save(const std::string& path, std::string& error) {
  std::error_code ec;
  const std::filesystem::path target(path);
  // ec is not examined: if the folder cannot be made, the write below fails and supplies the
  // message.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  if (!Engine::WriteFileAtomic(path, ToJson(data_).dump(1) + "\n", error)) return false;
  dirty_ = false;
  return true;
}

}  // namespace Editor
