// The scene change with a colour fade. Transition::LoadLevel fades the screen to the colour over
// the first half of the duration, loads the scene behind the full colour, then fades the colour
// out over the second half. SceneTransition is the template component of a dialog or popup that
// leaves the scene: its settings name the scene, the duration and the colour.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Weak.h"

namespace Engine {
class Image;
}

namespace Tilecraft::Core {

class SceneTransition : public Engine::Behaviour {
 public:
  std::string scene = "<Insert scene name>";
  float duration = 1;
  Engine::Color color{0, 0, 0, 1};

  // Template fields "scene", "duration", "color".
  void ReadTemplate(const nlohmann::json& fields);
  void PerformTransition();
};

class Transition : public Engine::Behaviour {
 public:
  // The overlay surface while a change runs (kept across the scene load); null otherwise.
  static Engine::Weak<Engine::Node> canvasObject;
  Engine::Image* m_overlay = nullptr;

  // Starts the fade and the scene change; another change already running is left to finish.
  static void LoadLevel(const std::string& level, float duration, Engine::Color fadeColor);
  // True while a change runs.
  static bool Running() { return canvasObject.Get() != nullptr; }

  void Awake() override;

 private:
  void StartFade(const std::string& level, float duration, Engine::Color fadeColor);
};

}  // namespace Tilecraft::Core
