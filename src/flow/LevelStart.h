// Starting a level from a dialog: with a life left, the level becomes the selected one and the
// scene changes to the game scene with a 1 s black fade; without, the lives shop opens.
#pragma once

#include <string>

namespace Tilecraft::Core {
class SceneTransition;
}

namespace Tilecraft::Game::Scenes {

// True when the game scene is on its way; false when the lives shop opened instead. With a
// transition (the dialog's play button carries one) its scene, duration and colour are used.
bool StartLevel(int level, Core::SceneTransition* transition = nullptr);

// Back to the map with the 1 s black fade; lastSuccess is how the attempt ended.
void ReturnToMap(bool lastSuccess);

}  // namespace Tilecraft::Game::Scenes
