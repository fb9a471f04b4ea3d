// Keeps the horizontal view of a scene camera on screens taller than 16:9: the view grows
// vertically instead of being cut at the sides. Optionally moves the camera sideways with it and
// scales a background node to match.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/Node.h"
#include "engine/Weak.h"

namespace Engine {
class Camera;
}

namespace Common::GameCore {

class CameraAdapter : public Engine::Behaviour {
 public:
  Engine::Weak<Engine::Node> background;
  bool isFixX = false;
  float fieldOfView = 0;  // the camera's value at start
  float positionX = 0;    // the node's x at start

  // The camera's orthographic size (the only kind our engine has), read and written.
  float camFieldOfView() const;
  void SetCamFieldOfView(float value);

  void Start() override;
  // Applies the rule for the current screen (also on demand after a resize).
  void Adapter();
  // The adapted value for a start value and a screen (pure).
  static float AdaptedValue(float startValue, float screenWidth, float screenHeight);

 private:
  Engine::Camera* _camera = nullptr;
};

}  // namespace Common::GameCore
