// The editor's level document: the file format both ways, painting strokes, undo and redo,
// resizing and the design rules it checks before a level is played or saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <typeinfo>

#include "board/FileUtils.h"
#include "board/Level.h"
#include "editor/LevelDocument.h"

using namespace Editor;

namespace {

// The process id in the directory name keeps test processes that run at the same time from
// overwriting each other's files.
std::string TempPath(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("bv_editor_doc_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// An unknown id marks the test as failed but does not stop it; the caller goes on with a default
// brush.
Brush PieceBrush(const std::string& id) {
  for (const auto& e : Palette())
    if (e.id == id) return e.brush;
  ADD_FAILURE() << "no tool " << id;
  return {};
}

}  // namespace

TEST(LevelDocument, EveryPackagedLevelReadsWritesBackAndPassesTheRules) {
  for (int n = 1; n <= 50; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    LevelDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Load(std::string(BV_TEST_SOURCE_DIR) + "/content/Levels/" + std::to_string(n) + ".json", error))
        << error;
    // Writing and reading back must give equal data, so a field that the writer or the reader
    // dropped would show up here as a difference.
    LevelData again;
    ASSERT_TRUE(FromJson(ToJson(doc.Data()), again, error)) << error;
    EXPECT_TRUE(again == doc.Data());
    const Problem p = CheckLevel(doc.Data());
    EXPECT_TRUE(p.Ok()) << p.key << (p.args.empty() ? "" : " " + p.args[0]);
  }
}

TEST(LevelDocument, AStrokeIsOneUndoStepAndLayersFollowTheirCandy) {
  LevelDocument doc;
  // Everything painted up to EndStroke becomes one undo step; paints outside a stroke are a step
  // each.
  doc.BeginStroke();
  EXPECT_TRUE(doc.Paint(0, 0, PieceBrush("Red")));
  EXPECT_TRUE(doc.Paint(1, 0, PieceBrush("Red")));
  EXPECT_FALSE(doc.Paint(1, 0, PieceBrush("Red"))) << "painting the same again changes nothing";
  EXPECT_FALSE(doc.Paint(9, 0, PieceBrush("Red"))) << "outside the board";
  doc.EndStroke();
  doc.Paint(2, 0, PieceBrush("honey"));
  doc.Paint(2, 0, PieceBrush("Blue"));
  EXPECT_EQ(doc.Data().cells[2].element, "Honey") << "a new candy keeps the layer under it";
  doc.Paint(2, 0, PieceBrush("chocolate"));
  // Chocolate replaces the candy and clears the honey, because a block cannot carry a layer.
  EXPECT_EQ(doc.Data().cells[2].element, "None") << "a block takes no layer";
  EXPECT_FALSE(doc.Paint(2, 0, PieceBrush("ice"))) << "no layer on a block";

  // Three undos are enough for this cell: the refused ice paint left no step behind.
  doc.Undo();  // chocolate
  doc.Undo();  // blue
  doc.Undo();  // honey
  EXPECT_EQ(doc.Data().cells[2], Cell{});
  EXPECT_EQ(doc.Data().cells[1].type, "RedCandy");
  // One undo takes back both red candies and empties the history, so the two refused paints within
  // the stroke added nothing either.
  doc.Undo();  // the whole stroke
  EXPECT_EQ(doc.Data().cells[0], Cell{});
  EXPECT_EQ(doc.Data().cells[1], Cell{});
  EXPECT_FALSE(doc.CanUndo());
  doc.Redo();
  EXPECT_EQ(doc.Data().cells[1].type, "RedCandy");
  // Painted after an undo and a redo.
  doc.Paint(5, 5, PieceBrush("hole"));
  EXPECT_FALSE(doc.CanRedo()) << "a new edit drops what could be redone";
}

TEST(LevelDocument, ResizeKeepsTheSharedCornerWithinLimits) {
  LevelDocument doc;
  // On the default 7x7 board this cell has index 1 + 1 * 7 = 8. At width 4 the same cell is index
  // 5, so a resize has to copy by coordinates and not by index.
  doc.Paint(1, 1, PieceBrush("cherry"));
  doc.Paint(6, 6, PieceBrush("hole"));
  // The height of 12 is cut to the limit of 9, which leaves 4 * 9 = 36 cells. The hole at (6, 6)
  // falls outside the new width.
  doc.Resize(4, 12);
  EXPECT_EQ(doc.Data().width, 4);
  EXPECT_EQ(doc.Data().height, 9);
  ASSERT_EQ(doc.Data().cells.size(), 36u);
  EXPECT_EQ(doc.Data().cells[1 + 1 * 4].type, "Cherry");
  // Index 35 is (3, 8), a row the old board did not have.
  EXPECT_EQ(doc.Data().cells[35], Cell{}) << "new cells are random candies";
  doc.Resize(1, 1);
  EXPECT_EQ(doc.Data().width, kMinSize);
  // Each resize is one step, and undoing both brings back even the cells that were cut off, such
  // as the hole.
  doc.Undo();
  doc.Undo();
  EXPECT_EQ(doc.Data().cells[6 + 6 * 7].kind, "Hole");
}

// Every case spoils a fresh default level in one respect and expects the key of the problem found;
// an empty key means the level passes.
TEST(LevelDocument, CheckNamesTheFirstProblem) {
  struct Case {
    const char* name;
    std::function<void(LevelData&)> edit;
    const char* key;
  };
  // The return type is spelled out because a lambda would otherwise return a copy, and the edits
  // would never reach the level.
  auto cell = [](LevelData& l, int x, int y) -> Cell& { return l.cells[static_cast<size_t>(x + y * l.width)]; };
  // Two cases mark exact limits: two colours are too few, and equal second and third star scores
  // already count as falling.
  const std::vector<Case> cases = {
      {"fine", [](LevelData&) {}, ""},
      {"two colours",
       [](LevelData& l) {
         l.colors = {"Blue", "Red"};
       },
       "editor_problem_colours"},
      {"no goal", [](LevelData& l) { l.goals.clear(); }, "editor_problem_no_goal"},
      {"stars fall", [](LevelData& l) { l.score2 = l.score3; }, "editor_problem_stars"},
      {"moves level without award", [](LevelData& l) { l.awardSpecialCandies = false; }, "editor_problem_award"},
      {"line of three",
       [&](LevelData& l) {
         // Three equal candies side by side would match before the first move.
         for (int x = 0; x < 3; ++x) cell(l, x, 2) = {"Candy", "RedCandy", 0, "None"};
       },
       "editor_problem_line"},
      {"colour not in play",
       [&](LevelData& l) {
         cell(l, 0, 0) = {"Candy", "OrangeCandy", 0, "None"};
       },
       "editor_problem_colour_off"},
      {"unbreakable in open board",
       [&](LevelData& l) {
         cell(l, 3, 3) = {"Block", "Unbreakable", 0, "None"};
       },
       "editor_problem_unbreakable"},
      {"unbreakable over a hole on the bottom row",
       [&](LevelData& l) {
         // Row 6 is the bottom of the default board. With a hole beneath it the unbreakable block
         // at (3, 5) is accepted, unlike the one at (3, 3).
         cell(l, 3, 6) = {"Hole", "", 0, "None"};
         cell(l, 3, 5) = {"Block", "Unbreakable", 0, "None"};
       },
       ""},
      {"layer under a block",
       [&](LevelData& l) {
         cell(l, 1, 1) = {"Block", "Chocolate", 0, "Honey"};
       },
       "editor_problem_layer"},
      {"more ice asked than placed",
       [&](LevelData& l) {
         // One ice on the board cannot meet a goal of two.
         cell(l, 1, 1).element = "Ice";
         l.goals = {{"CollectElement", "Ice", 2}};
       },
       "editor_problem_goal_board"},
      {"syrup 2 counts for syrup 1",
       [&](LevelData& l) {
         // A double syrup satisfies a goal for the single one, so the goal of 1 is covered without
         // a Syrup1 cell.
         cell(l, 1, 1).element = "Syrup2";
         l.goals = {{"CollectElement", "Syrup1", 1}};
       },
       ""},
      {"fruit owed without a chance",
       [](LevelData& l) {
         // Fruit may also arrive during play, but this level has none on the board and no chance
         // of any dropping, so the two cherries could never be collected.
         l.goals = {{"CollectCollectable", "Cherry", 2}};
       },
       "editor_problem_fruit_chance"},
      {"chocolate goal without chocolate",
       [](LevelData& l) {
         l.goals = {{"DestroyAllChocolate", "", 0}};
       },
       "editor_problem_goal_board"},
      {"candy goal of a colour not in play",
       [](LevelData& l) {
         l.goals = {{"CollectCandy", "Orange", 5}};
       },
       "editor_problem_goal_colour"},
      {"all holes",
       [](LevelData& l) {
         // Holes alone leave no cell to play on.
         for (auto& c : l.cells) c = {"Hole", "", 0, "None"};
       },
       "editor_problem_no_cells"},
  };
  for (const auto& c : cases) {
    LevelData l;
    c.edit(l);
    EXPECT_EQ(CheckLevel(l).key, c.key) << c.name;
  }
}

TEST(LevelDocument, FilesThatDoNotOpenLeaveTheDocumentAsItWas) {
  LevelDocument doc;
  // The painted cell sets the document apart from a new one, so a failed load that cleared it
  // would be noticed.
  doc.Paint(0, 0, PieceBrush("Red"));
  const LevelData before = doc.Data();
  auto write = [](const std::string& name, const std::string& text) {
    std::string path = TempPath(name);
    // The temporary stream closes at the end of this statement, so the text is on file before Load
    // opens it.
    std::ofstream(path) << text;
    return path;
  };
  nlohmann::json big = ToJson(LevelData{});
  big["width"] = 10;
  big["height"] = 10;
  big["tiles"] = nlohmann::json::array();
  // The 100 tiles match 10 x 10, leaving the size as the only thing wrong with this file.
  for (int i = 0; i < 100; ++i)
    big["tiles"].push_back({{"$type", "Tilecraft.Game.Common.CandyTile"}, {"type", "RandomCandy"}});
  nlohmann::json shortTiles = ToJson(LevelData{});
  // One tile fewer than width times height, with everything else intact.
  shortTiles["tiles"].erase(0);
  const std::vector<std::pair<std::string, std::string>> files = {
      {TempPath("missing.json"), "cannot be read"},
      {write("broken.json", "{\"width\": 3,"), "not valid JSON"},
      {write("short.json", shortTiles.dump()), "tiles"},
      {write("big.json", big.dump()), "3x3 to 9x9"},
  };
  for (const auto& [path, words] : files) {
    std::string error;
    EXPECT_FALSE(doc.Load(path, error)) << path;
    // The message has to name the actual cause, so a file refused for a different reason fails
    // here.
    EXPECT_NE(error.find(words), std::string::npos) << error;
    EXPECT_TRUE(doc.Data() == before);
  }
}

TEST(LevelDocument, SavedFilesOpenInTheGame) {
  LevelDocument doc;
  // The top row gets one of each piece that needs its own form in the file: fruit, a block with
  // steps, a layer, a hole, an empty cell and a striped candy.
  doc.Paint(0, 0, PieceBrush("watermelon"));
  doc.Paint(1, 0, PieceBrush("marshmallow2"));
  doc.Paint(2, 0, PieceBrush("syrup2"));
  doc.Paint(3, 0, PieceBrush("hole"));
  doc.Paint(4, 0, PieceBrush("empty"));
  doc.Paint(5, 0, PieceBrush("striped_v"));
  const std::string path = TempPath("saved.json");
  std::string error;
  ASSERT_TRUE(doc.Save(path, error)) << error;
  EXPECT_FALSE(doc.Dirty());
  // Read with the game's own loader rather than the editor's, so both must agree on the format.
  auto level = Tilecraft::Game::Common::LoadLevelFile(path, error);
  ASSERT_NE(level, nullptr) << error;
  EXPECT_TRUE(level->tiles[3]->IsHole());
  EXPECT_EQ(level->ElementAt(2), Tilecraft::Game::Common::ElementType::Syrup2);
  auto* block = dynamic_cast<Tilecraft::Game::Common::SpecialBlockTile*>(level->tiles[1].get());
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->marshmallowStep, 2);
  ASSERT_NE(level->tiles[4], nullptr);
  // typeid compares the exact type; a dynamic_cast would also accept every tile class derived from
  // LevelTile.
  EXPECT_TRUE(typeid(*level->tiles[4]) == typeid(Tilecraft::Game::Common::LevelTile))
      << "an empty cell is written without a kind";
  LevelDocument again;
  ASSERT_TRUE(again.Load(path, error)) << error;
  EXPECT_TRUE(again.Data() == doc.Data());
  // A save that cannot be written says so and keeps the document's changes.
  doc.Paint(6, 6, PieceBrush("Red"));
  // No directory can be created under /proc, so this save fails whatever rights the test runs
  // with.
  EXPECT_FALSE(doc.Save("/proc/no-such-dir/level.json", error));
  EXPECT_TRUE(doc.Dirty());
  // Removes the whole directory of this process, not just the saved file.
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
