// The scenes the app registers, and what the first scene should be.
#pragma once

#include "app/AppOptions.h"

namespace Engine {
class Runtime;
class Node;
}

namespace App {

// Registers every scene with the runtime; returns the name of the first scene to load.
std::string RegisterScenes(Engine::Runtime& rt, const AppOptions& options);

// The title scene: backdrop, logo and a play button.
void BuildTitleScene(Engine::Node& root);

// Registers "LevelScene": a stand-in for the level map (backdrop, the top bar and a button that
// opens the next level's start dialog) until the map itself is in.
void RegisterMapPlaceholder(Engine::Runtime& rt);

}  // namespace App
