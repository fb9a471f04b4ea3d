// Boards written as text for tests. Rows are separated by "/" or new lines, cells by spaces:
//
//   R G B O P Y   candies (Red, Green, Blue, Orange, Purple, Yellow)
//   ?             a random candy (RandomCandy)
//   h v w *       horizontal striped, vertical striped, wrapped candy, colour bomb
//   M M1 M2       marshmallow with 0, 1, 2 extra layers
//   X U           chocolate, unbreakable block
//   c m           cherry, watermelon
//   _             empty cell with a background (a base cell)
//   .             null cell (empty, with a background)
//   #             hole
// Any cell may end in "[Ice]", "[Honey]", "[Syrup1]" or "[Syrup2]" for its element layer.
//
//   auto level = BoardFixture::MakeLevel("R R G / B B R / G R R");
//   BoardFixture f(std::move(level));   // runtime, camera, board with pools, laid out
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/BoardHost.h"
#include "board/GameBoard.h"
#include "board/Level.h"
#include "engine/Camera.h"
#include "engine/Random.h"
#include "engine/Runtime.h"

namespace BoardTest {

using namespace Tilecraft::Game::Common;

inline std::unique_ptr<LevelTile> ParseCell(const std::string& token) {
  std::string body = token;
  ElementType element = ElementType::None;
  if (auto open = token.find('['); open != std::string::npos) {
    body = token.substr(0, open);
    std::string name = token.substr(open + 1, token.find(']') - open - 1);
    for (auto& n : EnumNames(ElementType{}))
      if (n.name == name) element = static_cast<ElementType>(n.value);
  }
  std::unique_ptr<LevelTile> cell;
  auto candy = [](CandyType t) {
    auto c = std::make_unique<CandyTile>();
    c->type = t;
    return c;
  };
  auto special = [](SpecialCandyType t) {
    auto c = std::make_unique<SpecialCandyTile>();
    c->type = t;
    return c;
  };
  auto block = [](SpecialBlockType t, int step) {
    auto c = std::make_unique<SpecialBlockTile>();
    c->type = t;
    c->marshmallowStep = step;
    return c;
  };
  auto fruit = [](CollectableType t) {
    auto c = std::make_unique<CollectableTile>();
    c->type = t;
    return c;
  };
  if (body == "R")
    cell = candy(CandyType::RedCandy);
  else if (body == "G")
    cell = candy(CandyType::GreenCandy);
  else if (body == "B")
    cell = candy(CandyType::BlueCandy);
  else if (body == "O")
    cell = candy(CandyType::OrangeCandy);
  else if (body == "P")
    cell = candy(CandyType::PurpleCandy);
  else if (body == "Y")
    cell = candy(CandyType::YellowCandy);
  else if (body == "?")
    cell = candy(CandyType::RandomCandy);
  else if (body == "h")
    cell = special(SpecialCandyType::RedCandyHorizontalStriped);
  else if (body == "v")
    cell = special(SpecialCandyType::PurpleCandyVerticalStriped);
  else if (body == "w")
    cell = special(SpecialCandyType::OrangeCandyWrapped);
  else if (body == "*")
    cell = special(SpecialCandyType::ColorBomb);
  else if (body == "M")
    cell = block(SpecialBlockType::Marshmallow, 0);
  else if (body == "M1")
    cell = block(SpecialBlockType::Marshmallow, 1);
  else if (body == "M2")
    cell = block(SpecialBlockType::Marshmallow, 2);
  else if (body == "X")
    cell = block(SpecialBlockType::Chocolate, 0);
  else if (body == "U")
    cell = block(SpecialBlockType::Unbreakable, 0);
  else if (body == "c")
    cell = fruit(CollectableType::Cherry);
  else if (body == "m")
    cell = fruit(CollectableType::Watermelon);
  else if (body == "_")
    cell = std::make_unique<LevelTile>();
  else if (body == "#")
    cell = std::make_unique<HoleTile>();
  else if (body == ".")
    return nullptr;
  else
    ADD_FAILURE() << "unknown fixture cell '" << token << "'";
  if (cell) cell->elementType = element;
  return cell;
}

// A level from the text; every row must have the same number of cells.
inline std::unique_ptr<Level> MakeLevel(const std::string& text,
                                        std::vector<CandyColor> colors = {CandyColor::Red, CandyColor::Green,
                                                                          CandyColor::Blue, CandyColor::Yellow}) {
  auto level = std::make_unique<Level>();
  std::string normalized = text;
  for (char& ch : normalized)
    if (ch == '\n') ch = '/';
  std::stringstream rows(normalized);
  std::string row;
  while (std::getline(rows, row, '/')) {
    std::stringstream cells(row);
    std::string token;
    int count = 0;
    while (cells >> token) {
      level->tiles.push_back(ParseCell(token));
      ++count;
    }
    if (count == 0) continue;
    if (level->width == 0) level->width = count;
    EXPECT_EQ(count, level->width) << "ragged fixture row: " << row;
    ++level->height;
  }
  level->id = 1;
  level->limitType = LimitType::Moves;
  level->limit = 20;
  level->availableColors = std::move(colors);
  level->score1 = 100;
  level->score2 = 200;
  level->score3 = 300;
  return level;
}

// Records what the board reports to the HUD and the sounds it plays.
struct Recorder : IGameUi, ISoundManager, IGuideControl {
  std::vector<int> limits;
  std::vector<std::string> sounds;
  bool allowMove = true, allowDoubleClick = true;
  std::vector<std::pair<int, int>> moveQuestions;
  void SetLimit(int n) override { limits.push_back(n); }
  void PlaySound(const std::string& name, bool) override { sounds.push_back(name); }
  bool CanMoveTile(int a, int b) override {
    moveQuestions.push_back({a, b});
    return allowMove;
  }
  bool CanDoubleClick(int) override { return allowDoubleClick; }
};

// A headless runtime with a camera and a laid-out board; seeded, so draws repeat.
class BoardFixture {
 public:
  explicit BoardFixture(std::unique_ptr<Level> level, uint64_t seed = 7,
                        std::unique_ptr<GameConfiguration> config = nullptr)
      : random(seed) {
    if (!config) config = std::make_unique<GameConfiguration>();
    BoardSceneOptions options;
    options.startGame = false;
    std::string error;
    board = BuildBoard(std::move(level), std::move(config), options, error);
    EXPECT_TRUE(board) << error;
    // Only what happens after the layout is of interest.
    recorder.limits.clear();
    recorder.sounds.clear();
  }

  GameBoard* BuildBoard(std::unique_ptr<Level> level, std::unique_ptr<GameConfiguration> config,
                        const BoardSceneOptions& options, std::string& error) {
    Engine::Node* camNode = rt.SceneRoot().CreateChild("Main Camera");
    camNode->SetTag("MainCamera");
    camera = camNode->AddComponent<Engine::Camera>();
    Engine::Node* boardNode = rt.SceneRoot().CreateChild("GameBoard");
    GameBoard* b = boardNode->AddComponent<GameBoard>();
    b->random = &random;
    b->gameConfig = std::move(config);
    b->gameUi = &recorder;
    b->soundManager = &recorder;
    b->guideControl = &recorder;
    b->CreatePools(options.pieces);
    b->InitializeObjectPools();
    if (!b->ResetLevelData(std::move(level), &error)) return nullptr;
    host = rt.SceneRoot().CreateChild("BoardHost")->AddComponent<BoardHost>();
    host->board = b;
    host->camera = camera;
    return b;
  }

  // Screen pixel at the centre of a cell.
  Engine::Vec2 CellPoint(int x, int y) const {
    return camera->WorldToScreen(board->tilePositions[x + y * board->Width()]);
  }
  void Press(int x, int y) { rt.GetInput().PointerDown(CellPoint(x, y)); }
  void PressAt(Engine::Vec2 p) { rt.GetInput().PointerDown(p); }
  void MoveTo(int x, int y) { rt.GetInput().PointerMove(CellPoint(x, y)); }
  void Release(int x, int y) { rt.GetInput().PointerUp(CellPoint(x, y)); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame();
  }
  Tile* At(int x, int y) const { return board->GetTile(x, y); }

  Engine::Runtime rt;
  Engine::Random random;
  Recorder recorder;
  Engine::Camera* camera = nullptr;
  BoardHost* host = nullptr;
  GameBoard* board = nullptr;
};

// The colour letter of a cell's piece ("R", "h", "X", ... "." for none), for comparing boards.
inline std::string Letter(const Tile* t) {
  if (!t) return ".";
  if (IsStriped(t)) return dynamic_cast<const StripedCandy*>(t)->direction == StripeDirection::Horizontal ? "h" : "v";
  if (IsWrapped(t)) return "w";
  if (IsColorBomb(t)) return "*";
  if (auto* c = dynamic_cast<const Candy*>(t)) return std::string(1, "BGOPRY"[static_cast<int>(c->color)]);
  if (auto* b = dynamic_cast<const SpecialBlock*>(t)) return std::string(1, "MXU"[static_cast<int>(b->type)]);
  if (auto* c = dynamic_cast<const Collectable*>(t)) return c->type == CollectableType::Cherry ? "c" : "m";
  return "?";
}

inline std::string Picture(const GameBoard& board) {
  std::string out;
  for (int y = 0; y < board.Height(); ++y) {
    if (y) out += " / ";
    for (int x = 0; x < board.Width(); ++x) out += (x ? " " : "") + Letter(board.GetTile(x, y));
  }
  return out;
}

}  // namespace BoardTest
