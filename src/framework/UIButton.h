// The game's button: a click sound, click analytics, a disabled state that explains itself with a
// toast, and an optional cool-down that enables it again by itself. Optionally swaps to a pressed
// sprite (and lowers its label) while held.
//
//   auto* play = view.Find<UIButton>("Panel/btn_play");
//   play->OnClick([this](UIButton&) { StartLevel(); });
//   play->SetDisabled("open_booster_sold_out_toast", true, true);   // greyed, toast on press
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/Button.h"
#include "engine/Sequence.h"

namespace Engine {
class Sprite;
}

namespace Brightvale {

class UIButton : public Engine::Button {
 public:
  std::function<void(UIButton&)> onClick;
  int SoundId = 1;   // audio-table id of the click sound
  int Key = 0;       // free tag for the owner
  float CDTime = 0;  // seconds before an automatic re-enable
  bool m_disabled = false;
  std::string msg_key;  // message shown when a disabled button is pressed
  std::string tag;      // the button's node path, recorded by OnClick

  // Pressed look: the sprite shown while held (its normal sprite is restored on release), and how
  // far the "Label" child moves down with it.
  std::string pressedSprite;
  float pressedLabelOffset = 6;

  void OnClick(std::function<void(UIButton&)> handler);
  void SetDisabled(const std::string& key, bool autoEnable, bool grey);
  void SetEnabled();
  bool GetEnabled() const { return !m_disabled; }
  void SetCDTime(float seconds) { CDTime = seconds; }
  void SetSoundId(int id) { SoundId = id; }
  void SetKey(int key) { Key = key; }
  void ToGrey();
  void ToColor();

  void OnPointerClick(const Engine::PointerEvent& e) override;
  void Update() override;
  void OnDisable() override;
  void ReadTemplate(const nlohmann::json& fields);

 private:
  void ApplyPressedLook(bool pressed);
  Engine::SequenceHandle enableTimer_;
  std::shared_ptr<Engine::Sprite> normalSprite_;
  bool lookPressed_ = false;
};

}  // namespace Brightvale
