// The player's avatar on the map: a pin with the player's portrait that stands on the newest
// level and bobs gently once it is there.
#pragma once

#include "engine/Node.h"

namespace Tilecraft::Game::Scenes {

class LevelAvatar : public Engine::Behaviour {
 public:
  bool floating = false;
  float runningTime = 0;

  // Canvas units per map unit: positions the map's rules give in units (the avatar stands half a
  // unit above its button, the bob's 0.002 per frame) are this many canvas units.
  static constexpr float kUnit = 100;

  void StartFloatingAnimation() { floating = true; }
  void Update() override;
};

}  // namespace Tilecraft::Game::Scenes
