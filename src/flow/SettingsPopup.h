// The map's settings popup ("Popups/SettingsPopup", a scene popup): the sound and music toggles
// (stored, and applied to both the match-3 core's and the framework's switches), the motion
// toggle (the reduce-motion switch), the music and sound levels (down and up buttons in tenths
// around a bar; the engine's audio groups, stored by the app), help, the terms-of-use and privacy
// links, and close.
#pragma once

#include <string>

#include "engine/Node.h"

#include "engine/Audio.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine

namespace Tilecraft::Game::Scenes {

// An on/off switch: a button whose "On" and "Off" children show its state.
struct SettingsToggle {
  Engine::Node* node = nullptr;
  bool isOn = false;
  void Set(bool on);
};

// A sound level: the bar's fill shows the group's volume.
struct SettingsLevel {
  Engine::AudioGroup group = Engine::AudioGroup::Sound;
  Engine::Image* fill = nullptr;
  void Show();
  // One step of a tenth up (+1) or down (-1), kept within 0..1.
  void Step(int direction);
};

class SettingsPopup : public Engine::Behaviour {
 public:
  // Motion on is the full show; off is the player's reduced motion.
  SettingsToggle soundToggle, musicToggle, motionToggle;
  SettingsLevel musicLevel{Engine::AudioGroup::Music}, soundLevel{Engine::AudioGroup::Sound};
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
