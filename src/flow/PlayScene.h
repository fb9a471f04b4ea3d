// The scene that hosts the board until the full game scene exists: the backdrop, the board, and a
// plain HUD (level, moves or seconds left, score, goals). The back key returns to the title.
#pragma once

#include <string>

#include "engine/Node.h"

namespace Tilecraft::Game::Common {
class GameBoard;
}

namespace Tilecraft::Game::Scenes {

struct PlaySceneOptions {
  int level = 0;          // 0: the highest level reached (LevelToOpen)
  std::string levelFile;  // a level file from anywhere (level design); wins over level
};

// Builds the scene under root. On a level that does not load, returns null and sets error (the
// scene then shows nothing but the message).
Common::GameBoard* BuildPlayScene(Engine::Node& root, const PlaySceneOptions& options, std::string& error);

// The options the next "Game" scene load uses (set before LoadScene("Game")).
PlaySceneOptions& NextPlaySceneOptions();

}  // namespace Tilecraft::Game::Scenes
