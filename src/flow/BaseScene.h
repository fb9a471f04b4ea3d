// The match-3 core's small popup mechanism: a scene controller (BaseScene) opens popups from
// templates over a darkening panel, keeps them on a stack, and a popup (Popup) closes itself with
// its "Close" animation. While any popup is open the game scene routes no touches to the board.
//
//   scene.OpenPopup<ExitGamePopup>("Popups/ExitGamePopup", [](ExitGamePopup& p) { ... });
//   popup->Close();   // raises onClose, pops it, fades its panel out, animates and destroys it
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Weak.h"

namespace Tilecraft::Core {

class BaseScene;

class Popup : public Engine::Behaviour {
 public:
  BaseScene* parentScene = nullptr;
  std::function<void()> onOpen;
  std::function<void()> onClose;
  // Plays "Close" before the popup goes; null: the popup is destroyed at once.
  Engine::Component* animator = nullptr;

  void Start() override;
  // Raises onClose, pops the popup from its scene and destroys it (0.5 s later with an animator).
  virtual void Close();
  bool Closing() const { return closing_; }

  static constexpr double kCloseAnimationSeconds = 0.5;

 private:
  bool closing_ = false;
};

class BaseScene : public Engine::Behaviour {
 public:
  // The scene's drawing surface: panels and popups are made under it.
  Engine::Weak<Engine::Node> canvas;
  std::vector<Engine::Weak<Popup>> currentPopups;
  std::vector<Engine::Weak<Engine::Node>> currentPanels;

  // The scene controller that exists now, or null (the scene root's BaseScene).
  static BaseScene* Current();

  void Awake() override;
  void OnDestroy() override;

  // Opens the popup template at path under the canvas, over a black panel that fades to 0.86 in
  // 0.2 s when darkenBackground is set. The template's root carries a Popup (of type T); a root
  // without one gets a plain Popup. Null when the template is missing (logged).
  Popup* OpenPopup(const std::string& path, const std::function<void(Popup&)>& onOpened = {},
                   bool darkenBackground = true);
  template <class T>
  T* OpenPopup(const std::string& path, const std::function<void(T&)>& onOpened = {}, bool darkenBackground = true) {
    Popup* p = OpenPopup(path, {}, darkenBackground);
    T* t = p ? dynamic_cast<T*>(p) : nullptr;
    if (t && onOpened) onOpened(*t);
    return t;
  }
  // Removes the popup from the stack and fades out the top darkening panel (by Popup::Close).
  void ClosePopup(Popup& popup);
  // True while any popup is open.
  bool HasOpenPopup();
  // The top open popup, or null.
  Popup* TopPopup();

  static constexpr float kPanelAlpha = 0.859375f;
  static constexpr float kPanelFadeSeconds = 0.2f;

 private:
  void Prune();
};

}  // namespace Tilecraft::Core
