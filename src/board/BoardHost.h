// A small entry point for running the board before the game scene exists: builds a camera and a
// board under a root node, loads a level (by number or from a file) and routes the touches to the
// board every frame. Used by the app's --level / --level-file, by the tests and by tools.
//
//   std::string error;
//   GameBoard* board = CreateBoardScene(rt.SceneRoot(), {.level = 12}, error);
//   if (!board) { log error; back to the map }
#pragma once

#include <memory>
#include <string>

#include "board/GameBoard.h"
#include "engine/Node.h"

namespace Engine {
class Camera;
}

namespace Tilecraft::Game::Common {

struct BoardSceneOptions {
  int level = 1;          // level number (remote layout, else Levels/<r>)
  std::string levelFile;  // when set: a level file on disk instead of the number
  PieceTemplateSettings pieces;
  bool routeInput = true;  // call HandleInput every frame
  bool startGame = true;   // StartGame() once laid out
  // Who hears the board; set before the layout so the reset reports reach them. Null: nobody.
  IGameScene* gameScene = nullptr;
  IGameUi* gameUi = nullptr;
  IBoosterBar* boosterBar = nullptr;
  IGiftButton* giftButton = nullptr;
  ISoundManager* sounds = nullptr;   // null: silent (tests); the app hands in SoundManager::Instance()
  IGuideControl* guide = nullptr;    // null: every gesture allowed
  Engine::Random* random = nullptr;  // null: Engine::Random::Shared() (seeded by --seed)
  // False when nobody will see the board (the level bot, a headless run without a screenshot):
  // no effect is spawned and the effect pools stay empty. The game plays the same either way.
  bool effects = true;
};

// Routes input to the board each frame (the game scene's job once it exists).
class BoardHost : public Engine::Behaviour {
 public:
  GameBoard* board = nullptr;
  Engine::Camera* camera = nullptr;
  bool routeInput = true;
  void Update() override;
};

// Builds "Main Camera" (tagged MainCamera) and "GameBoard" under root, with a BoardHost on root's
// new child "BoardHost"; loads the configuration and the level. Null, with a message naming the
// file and member, when anything fails to load (nothing is left under root then).
GameBoard* CreateBoardScene(Engine::Node& root, const BoardSceneOptions& options, std::string& error);
// The same with records already decoded (tests, tools). A null config decodes the packaged one.
GameBoard* CreateBoardScene(Engine::Node& root, std::unique_ptr<Level> level, std::unique_ptr<GameConfiguration> config,
                            const BoardSceneOptions& options, std::string& error);

}  // namespace Tilecraft::Game::Common
