#include "flow/LevelAvatar.h"

#include <cmath>

#include "engine/Runtime.h"

namespace Tilecraft::Game::Scenes {

void LevelAvatar::Update() {
  if (!floating) return;
  const float dt = static_cast<float>(Engine::Runtime::Current()->Time().deltaTime);
  // A slow bob: the step follows a sine of the running time, which runs at twice the frame time.
  GetNode()->localPosition.y += std::sin(runningTime + dt) * 0.002f * kUnit;
  runningTime += 2 * dt;
}

}  // namespace Tilecraft::Game::Scenes
