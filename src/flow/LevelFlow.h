// The end of a level and the road to the next one, in the temporary play scene until the full game
// scene exists: the end-of-level judge (win when the goals are met, loss when the limit is used
// up), the board's banners, a simple win / lose panel whose button opens the next level after a
// win or the same level after a loss, and a booster bar with the four in-game boosters.
#pragma once

#include <string>

namespace Engine {
class Node;
}
namespace Tilecraft::Game::Common {
class GameBoard;
}

namespace Tilecraft::Game::Scenes {

struct PlaySceneOptions;

// The level the game opens without a level option: the highest level reached (plain store
// "next_level", raised on every win of the newest level; 1 when absent).
int LevelToOpen();

// The start booster every level of this run starts with, by name ("AddMoves",
// "ReplaceWithSpecial", "ReplaceWithColorBomb", "None"; case-insensitive), until the level start
// dialog picks one. False, with a message, for any other name (nothing changes).
bool SetStartBooster(const std::string& name, std::string& error);

// Builds the judge, the banners, the end panel and the booster bar under the HUD canvas and takes
// over the board's input routing (the board's own host must not route input). The board must be
// laid out; the flow lives as long as the scene.
void AttachLevelFlow(Engine::Node& sceneNode, Engine::Node& hudCanvas, Common::GameBoard& board,
                     const PlaySceneOptions& options);

}  // namespace Tilecraft::Game::Scenes
