// Trying a level out from the editor: the one place that knows which scene plays a level. It opens the
// level file in the game's play scene exactly as a player gets it and goes back to the editor's
// scene when the level has ended (after the end panel has been seen) or on the back key.
#pragma once

#include <functional>
#include <string>

namespace Engine {
class Runtime;
}

namespace Editor {

struct TryOutResult {
  enum class Outcome { Won, Lost, Left } outcome = Outcome::Left;
  int score = 0;
  int limitLeft = 0;  // moves (or seconds) left when the goals were met
};

// Seconds the end panel stays before the editor comes back.
constexpr double kTryOutEndSeconds = 2.0;

void TryOut(Engine::Runtime& rt, const std::string& levelFile, const std::string& returnScene,
            std::function<void(const TryOutResult&)> onEnd);

}  // namespace Editor
