/*
 * Extends the engine's button with a disabled state that can explain itself, a timed re-enable, a
 * pressed sprite, and a sound and usage event on click. Update derives the pressed look from the
 * current state each time, while clicks go through OnPointerClick.
 */
#include "framework/UIButton.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/Image.h"
#include "engine/Sprite.h"
#include "engine/Template.h"
#include "framework/AppFace.h"
#include "framework/AudioMgr.h"
#include "framework/Timers.h"
#include "framework/Toast.h"
#include "framework/UIMgr.h"

namespace Brightvale {

void UIButton::OnClick(std::function<void(UIButton&)> handler) {
  onClick = std::move(handler);
  // Names from the scene's top node down; the runtime's own roots are not part of the game's path.
  tag.clear();
  // Stops at the node without a parent and leaves its name out: Root/Main/Panel/Ok gives
  // Main/Panel/Ok.
  for (const Engine::Node* n = GetNode(); n && n->Parent(); n = n->Parent())
    tag = n->Name() + (tag.empty() ? "" : "/" + tag);
}

void UIButton::SetDisabled(const std::string& key, bool autoEnable, bool grey) {
  m_disabled = true;
  msg_key = key;
  if (grey) ToGrey();
  // An earlier countdown would otherwise end this new disabled period too soon.
  enableTimer_.Stop();
  enableTimer_ = {};
  if (autoEnable && CDTime > 0) {
    // The timer runs on the shared host and can outlive the button, so the callback checks the
    // token before it touches this.
    auto life = LifeToken();
    enableTimer_ = Common::GameCore::WaitForSeconds(CDTime, [this, life] {
      if (!life.expired()) SetEnabled();
    });
  }
}

void UIButton::SetEnabled() {
  m_disabled = false;
  ToColor();
}

void UIButton::ToGrey() {
  std::vector<Engine::Graphic*> graphics;
  GetNode()->GetComponentsInChildren<Engine::Graphic>(graphics, true);
  for (auto* g : graphics) Common::GameCore::UIMgr::SetToGrey(g);
}

void UIButton::ToColor() {
  std::vector<Engine::Graphic*> graphics;
  GetNode()->GetComponentsInChildren<Engine::Graphic>(graphics, true);
  for (auto* g : graphics) Common::GameCore::UIMgr::ResetGraphic(g);
}

void UIButton::OnPointerClick(const Engine::PointerEvent& e) {
  // Taken before any handler runs, since afterwards the members may no longer exist to ask.
  auto life = LifeToken();
  // A refused click shows the message, or nothing if the key is empty, and still goes on to the
  // base class, the sound and the upload.
  if (m_disabled || !IsInteractable()) {
    Toast::Open(msg_key);
  } else if (onClick) {
    onClick(*this);
    if (life.expired()) return;  // the handler tore the button down
  }
  Engine::Button::OnPointerClick(e);
  if (life.expired()) return;
  Common::GameCore::AudioMgr::Instance().PlayClipById(SoundId);
  std::string entrance = tag;
  std::replace(entrance.begin(), entrance.end(), '/', '-');
  Common::AppFace::Instance().Upload("all_button_click", entrance, "", "");
}

void UIButton::ApplyPressedLook(bool pressed) {
  // Acts on changes only; repeating the same state would move the label again on each update.
  if (pressed == lookPressed_ || pressedSprite.empty()) return;
  auto* image = GetNode()->GetComponent<Engine::Image>();
  if (!image) return;
  if (pressed) {
    // Remembers the sprite in use at the moment of pressing, so release brings back that one.
    normalSprite_ = image->sprite;
    if (auto s = Engine::Sprites::Load(pressedSprite)) image->sprite = s;
  } else if (normalSprite_) {
    image->sprite = normalSprite_;
  }
  // The two shifts cancel out: with an offset of 4, y goes from 10 to 6 and back to 10.
  if (Engine::Node* label = GetNode()->Find("Label"))
    label->localPosition.y += pressed ? -pressedLabelOffset : pressedLabelOffset;
  lookPressed_ = pressed;
}

void UIButton::Update() {
  Engine::Button::Update();
  // Disabling a button while it is held also brings back its normal look.
  ApplyPressedLook(IsPressed() && IsInteractable() && !m_disabled);
}

void UIButton::OnDisable() {
  // Undoes a press in progress, so the button does not come back with its label still shifted.
  ApplyPressedLook(false);
  Engine::Button::OnDisable();
}

void UIButton::ReadTemplate(const nlohmann::json& f) {
  using Engine::TemplateFields::Read;
  Read(f, "interactable", interactable);
  Read(f, "pressedColor", pressedColor);
  Read(f, "pressedScale", pressedScale);
  Read(f, "soundId", SoundId);
  Read(f, "key", Key);
  Read(f, "cdTime", CDTime);
  Read(f, "pressedSprite", pressedSprite);
  Read(f, "pressedLabelOffset", pressedLabelOffset);
}

}  // namespace Brightvale
