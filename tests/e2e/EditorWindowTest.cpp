// The level editor in the real window: a small level is built with scripted input (rules, drag
// painting, undo and redo), saved, play-tested to the end and back; the saved file opens with
// --level-file and the level checker wins it. Screenshots land in <build>/screenshots/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/AppOptions.h"
#include "app/Scenes.h"
#include "board/FileUtils.h"
#include "board/GameBoard.h"
#include "board/Level.h"
#include "board/Tile.h"
#include "editor/EditorScene.h"
#include "engine/Camera.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "flow/GameScene.h"
#include "flow/WinDialog.h"
#include "framework/UIMgr.h"
#include "support/Need.h"
#include "support/Xvfb.h"

using namespace Engine;

namespace {

// The driver turns node paths into screen points and feeds pointer events to the runtime, with
// frames between them so that the editor handles each in turn. The test steers the editor through
// it and checks the outcome in the session's document, not on the screen. Each stage builds on the
// one before: the cell numbers need the width set in the rules, the play-test is compared with the
// saved board, and the command-line programs read the saved file. RunCommand gives the exit status
// of those programs.
class EditorDriver {
 public:
  explicit EditorDriver(Runtime& rt) : rt_(rt) {}

  // The path starts at the editor's own canvas, so this finds nodes only while the editor scene is
  // loaded.
  Node* Find(const std::string& path) const {
    return rt_.SceneRoot().Find("LevelEditor/EditorCanvas/LevelEditor/" + path);
  }
  Vec2 Centre(const std::string& path) const {
    Node* n = Find(path);
    // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value. The
    // caller then carries on with an empty point.
    EXPECT_NE(n, nullptr) << path;
    if (!n) return {};
    Rect r = n->GetComponent<RectTransform>()->GetScreenRect();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  void Click(const std::string& path, int times = 1) {
    for (int i = 0; i < times; ++i) {
      // Looked up again for each click, since the frames of the last one may have moved or rebuilt
      // the node.
      Vec2 p = Centre(path);
      rt_.GetInput().PointerDown(p);
      rt_.Frame();
      rt_.GetInput().PointerUp(p);
      rt_.Frame();
    }
  }
  // Presses on the first cell, moves over the others and lets go on the last.
  void Drag(const std::vector<int>& cells) {
    // The list must not be empty. With one cell, as in Drag({5}), the loop below is skipped and
    // the drag is a plain click.
    rt_.GetInput().PointerDown(Centre("Board/Cell" + std::to_string(cells.front())));
    rt_.Frame();
    for (size_t i = 1; i < cells.size(); ++i) {
      rt_.GetInput().PointerMove(Centre("Board/Cell" + std::to_string(cells[i])));
      rt_.Frame();
    }
    rt_.GetInput().PointerUp(Centre("Board/Cell" + std::to_string(cells.back())));
    rt_.Frame();
  }
  // Frames (and real time for the worker processes) until done holds.
  bool Until(const std::function<bool()>& done, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      rt_.Frame();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

 private:
  Runtime& rt_;
};

int RunCommand(const std::string& command) {
  int rc = std::system(command.c_str());
  // std::system returns a wait status, not the exit code. -1 stands for a shell that could not be
  // started or did not exit normally, and so fails a comparison with 0.
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace

TEST(EditorWindow, BuildsSavesTriesOutAndComesBack) {
  TestSupport::Xvfb xvfb;
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
  SdlBackendOptions opt;
  opt.width = 450;
  opt.height = 800;
  opt.softwareRenderer = true;
  auto backend = SdlBackend::Create(opt);
  ASSERT_NE(backend, nullptr);
  RuntimeOptions ro;
  ro.backend = std::move(backend);
  Runtime rt(std::move(ro));
  Random::SeedShared(11);

  const auto dir = std::filesystem::temp_directory_path() / ("bv_editor_e2e_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "mine.json").string();
  const auto shots = std::filesystem::path(BV_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(shots);

  App::AppOptions options;
  options.editor = true;
  options.editorFile = path;
  rt.LoadScene(App::RegisterScenes(rt, options));
  rt.Frame();
  rt.Frame();
  EditorDriver ui(rt);
  ASSERT_NE(ui.Find("Board/Cell0"), nullptr) << "the editor's board is up";
  auto& doc = Editor::Session().doc;

  // Rules: a 6 x 6 board, 5 moves, a score goal of 500.
  ui.Click("Buttons/btn_rules");
  ASSERT_TRUE(ui.Find("Rules")->ActiveSelf());
  ui.Click("Rules/Rows/editor_width/Minus");
  ui.Click("Rules/Rows/editor_height/Minus");
  ui.Click("Rules/Rows/editor_limit/Minus", 15);
  ui.Click("Rules/Rows/Goal1/Minus", 25);
  rt.Frame();
  ASSERT_TRUE(rt.Backend().Screenshot((shots / "editor-rules.png").string()));
  ui.Click("Buttons/btn_rules");
  EXPECT_EQ(doc.Data().width, 6);
  EXPECT_EQ(doc.Data().height, 6);
  EXPECT_EQ(doc.Data().limit, 5);
  EXPECT_EQ(doc.Data().goals.at(0).amount, 500);

  // Painting: two red candies in one drag, honey along row 2 in one drag, a hole in a corner.
  ui.Click("Palette/Red");
  ui.Drag({0, 1});
  ui.Click("Palette/honey");
  ui.Drag({12, 13, 14, 15});
  ui.Click("Palette/hole");
  ui.Drag({5});
  EXPECT_EQ(doc.Data().cells[5].kind, "Hole");
  ui.Click("Buttons/btn_undo");
  EXPECT_EQ(doc.Data().cells[5].kind, "Candy") << "undo takes the hole back";
  EXPECT_EQ(doc.Data().cells[15].element, "Honey") << "the honey stroke is still there";
  ui.Click("Buttons/btn_undo");
  EXPECT_EQ(doc.Data().cells[12].element, "None") << "one undo takes the whole drag";
  ui.Click("Buttons/btn_redo", 2);
  EXPECT_EQ(doc.Data().cells[5].kind, "Hole");
  EXPECT_EQ(doc.Data().cells[1].type, "RedCandy");

  // The live estimate reports without holding up the frames.
  auto& estimate = Editor::Session().estimate;
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(ui.Until(
      [&] {
        return Editor::Session().estimatedRevision == doc.Revision() &&
               estimate.GetState() == Editor::LiveEstimate::State::Done;
      },
      60))
      << estimate.Error();
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("live estimate: %d games in %.2f s\n", estimate.Result().games, took);
  EXPECT_GT(estimate.Result().wins, 0);
  rt.Frame();
  ASSERT_TRUE(rt.Backend().Screenshot((shots / "editor-board.png").string()));

  // Save: the file is in the level format and opens in the game's loader.
  ui.Click("Buttons/btn_save");
  EXPECT_FALSE(doc.Dirty());
  std::string error;
  auto level = Tilecraft::Game::Common::LoadLevelFile(path, error);
  ASSERT_NE(level, nullptr) << error;
  EXPECT_EQ(level->width, 6);
  EXPECT_EQ(level->limit, 5);
  EXPECT_TRUE(level->tiles[5]->IsHole());
  EXPECT_EQ(level->ElementAt(14), Tilecraft::Game::Common::ElementType::Honey);
  const Editor::LevelData saved = doc.Data();

  // Play-test with the Enter key: the play scene runs the level to its end, then the editor is back.
  rt.GetInput().KeyDown(Key::Enter);
  ASSERT_TRUE(ui.Until([&] { return rt.ActiveSceneName() == "Game"; }, 10));
  bool sawEnd = false;
  ASSERT_TRUE(ui.Until(
      [&] {
        if (rt.ActiveSceneName() != "Game") return true;
        auto* scene = Tilecraft::Game::Scenes::GameScene::Instance;
        auto* board = scene ? scene->gameBoard : nullptr;
        auto* views = ::Common::GameCore::UIMgr::Existing();
        if (!sawEnd && views &&
            views->GetState<Brightvale::Game::WinDialog>() == ::Common::GameCore::EViewState::Open) {
          sawEnd = true;
          rt.Backend().Screenshot((shots / "editor-playtest-end.png").string());
        }
        if (!board || scene->gameFinished || !board->IsSettled() || board->possibleSwaps.empty()) return false;
        const auto& swap = board->possibleSwaps.front();
        Camera* cam = Camera::Main();
        Vec2 a = cam->WorldToScreen(swap.tileA->GetNode()->WorldPosition());
        Vec2 b = cam->WorldToScreen(swap.tileB->GetNode()->WorldPosition());
        rt.GetInput().PointerDown(a);
        rt.Frame();
        rt.GetInput().PointerMove(b);
        rt.Frame();
        rt.GetInput().PointerUp(b);
        return false;
      },
      120));
  EXPECT_TRUE(sawEnd) << "the end panel was shown before the editor came back";
  rt.Frame();
  EXPECT_EQ(rt.ActiveSceneName(), Editor::kSceneName);
  EXPECT_TRUE(doc.Data() == saved) << "the board is as it was";
  EXPECT_TRUE(Editor::Session().statusKey == "editor_status_played_won" ||
              Editor::Session().statusKey == "editor_status_played_lost")
      << Editor::Session().statusKey;
  rt.Frame();
  ASSERT_TRUE(rt.Backend().Screenshot((shots / "editor-after-playtest.png").string()));

  // The back key leaves a play-test early.
  rt.GetInput().KeyDown(Key::Enter);
  ASSERT_TRUE(ui.Until([&] { return rt.ActiveSceneName() == "Game"; }, 10));
  rt.RunFor(0.5);
  rt.GetInput().KeyDown(Key::Back);
  ASSERT_TRUE(ui.Until([&] { return rt.ActiveSceneName() == Editor::kSceneName; }, 10));
  EXPECT_EQ(Editor::Session().statusKey, "editor_status_played_left");
  EXPECT_TRUE(doc.Data() == saved);

  // The saved file opens in the game and the level checker wins it.
  const std::string bin = BV_BINARY_DIR;
  EXPECT_EQ(RunCommand(bin + "/brightvale --headless --frames 30 --profile " + (dir / "profile").string() +
                       " --level-file " + path + " > " + (dir / "game.log").string() + " 2>&1"),
            0);
  const std::string table = (dir / "table.json").string();
  EXPECT_EQ(
      RunCommand(bin + "/tools/levels/brightvale-levels --file " + path + " -k 10 --json > " + table + " 2>/dev/null"),
      0)
      << "exit status 0: the level loaded and the bot won";
  auto rows = nlohmann::json::parse(std::ifstream(table), nullptr, false);
  ASSERT_TRUE(rows.is_array() && !rows.empty());
  EXPECT_GT(rows[0].value("wins", 0), 0);
  std::filesystem::remove_all(dir);
}
