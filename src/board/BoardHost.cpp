/*
 * Sets up a playable board under a root node and then feeds it touches. The overload that takes
 * only options decodes the level and the configuration and passes them to the other one, which
 * checks them, builds the camera and board nodes, wires the listeners and lays the level out. Once
 * the layout has succeeded it adds the host, whose Update hands input to the board, and starts the
 * game last.
 */
#include "board/BoardHost.h"

#include "board/FileUtils.h"
#include "board/PuzzleMatchManager.h"
#include "board/Utils.h"
#include "engine/Camera.h"
#include "engine/Log.h"

namespace Tilecraft::Game::Common {

void BoardHost::Update() {
  if (routeInput && board) board->HandleInput();
}

GameBoard* CreateBoardScene(Engine::Node& root, const BoardSceneOptions& options, std::string& error) {
  std::unique_ptr<Level> level =
      options.levelFile.empty() ? Utils::LoadLevel(options.level, error) : LoadLevelFile(options.levelFile, error);
  if (!level) return nullptr;
  auto config = PuzzleMatchManager::LoadGameConfiguration(error);
  if (!config) return nullptr;
  return CreateBoardScene(root, std::move(level), std::move(config), options, error);
}

GameBoard* CreateBoardScene(Engine::Node& root, std::unique_ptr<Level> level, std::unique_ptr<GameConfiguration> config,
                            const BoardSceneOptions& options, std::string& error) {
  if (!config) {
    config = PuzzleMatchManager::LoadGameConfiguration(error);
    if (!config) return nullptr;
  }
  if (!level || !ValidateLevel(*level, error)) {
    if (!level) error = "no level";
    return nullptr;
  }
  Engine::Node* camNode = root.CreateChild("Main Camera");
  camNode->SetTag("MainCamera");
  auto* camera = camNode->AddComponent<Engine::Camera>();

  Engine::Node* boardNode = root.CreateChild("GameBoard");
  auto* board = boardNode->AddComponent<GameBoard>();
  board->gameConfig = std::move(config);
  // A null option leaves the board's own pointer as it was, so these lines cannot replace it with
  // null.
  if (options.gameScene) board->gameScene = options.gameScene;
  if (options.gameUi) board->gameUi = options.gameUi;
  if (options.boosterBar) board->boosterBar = options.boosterBar;
  if (options.giftButton) board->giftButton = options.giftButton;
  if (options.sounds) board->soundManager = options.sounds;
  if (options.guide) board->guideControl = options.guide;
  if (options.random) board->random = options.random;
  board->CreatePools(options.pieces);
  // Set before InitializeObjectPools, as it decides whether the effect pools get anything.
  board->fxPool->showEffects = options.effects;
  board->InitializeObjectPools();
  if (!board->ResetLevelData(std::move(level), &error)) {
    // The host node does not exist yet, so these two nodes are all there is to undo.
    boardNode->DestroyImmediate();
    camNode->DestroyImmediate();
    return nullptr;
  }
  Engine::Node* hostNode = root.CreateChild("BoardHost");
  auto* host = hostNode->AddComponent<BoardHost>();
  host->board = board;
  host->camera = camera;
  host->routeInput = options.routeInput;
  if (options.startGame) board->StartGame();
  return board;
}

}  // namespace Tilecraft::Game::Common
