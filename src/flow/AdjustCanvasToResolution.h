// Sets the UI scaler's width-or-height match of its node's canvas from the game configuration:
// the default match, or the match of the first resolution override that names the screen's exact
// pixel size. On the UI root of the scenes (template component "AdjustCanvasToResolution").
#pragma once

#include "engine/Node.h"

namespace Tilecraft::Game::Common {
struct GameConfiguration;
}

namespace Tilecraft::Game::UI {

class AdjustCanvasToResolution : public Engine::Behaviour {
 public:
  void Awake() override;
  // The match for a screen of width x height pixels.
  static float MatchFor(const Common::GameConfiguration& config, int width, int height);
};

}  // namespace Tilecraft::Game::UI
