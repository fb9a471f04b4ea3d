// The map's settings popup ("Popups/SettingsPopup", a scene popup): the sound and music toggles
// (stored, and applied to both the match-3 core's and the framework's switches), the motion
// toggle (the reduce-motion switch), help, the terms-of-use and privacy links, and close.
#pragma once

#include <string>

#include "engine/Node.h"

namespace Engine {
class Text;
}

namespace Tilecraft::Game::Scenes {

// An on/off switch: a button whose "On" and "Off" children show its state.
struct SettingsToggle {
  Engine::Node* node = nullptr;
  bool isOn = false;
  void Set(bool on);
};

class SettingsPopup : public Engine::Behaviour {
 public:
  // Motion on is the full show; off is the player's reduced motion.
  SettingsToggle soundToggle, musicToggle, motionToggle;
  Engine::Text* title = nullptr;
  Engine::Text* term = nullptr;
  Engine::Text* privacy = nullptr;

  void Awake() override;
  void Start() override;

  void OnSoundToggle(bool on);
  void OnMusicToggle(bool on);
  void OnMotionToggle(bool on);
  void OnHelpButtonPressed();
  void OnTermsButtonPressed();
  void OnPrivacyButtonPressed();
  void Close();
};

}  // namespace Tilecraft::Game::Scenes
