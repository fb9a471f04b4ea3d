// A basic click target: a click is a press and a release on the same button (delivered by the UI
// event system). While pressed the target graphic is tinted and the node scaled by pressedScale.
// A button that is not interactable (own switch or a CanvasGroup above) still receives the
// pointer calls, so subclasses can react to presses on a disabled button; the default click only
// invokes onClick when interactable.
#pragma once

#include <functional>
#include <map>

#include "engine/Graphic.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/UI.h"
#include "engine/Weak.h"

namespace Engine {

// A list of click handlers.
class ClickEvent {
 public:
  // Returns an id for RemoveListener.
  int AddListener(std::function<void()> fn);
  void RemoveListener(int id);
  void RemoveAllListeners() { handlers_.clear(); }
  // Calls every handler in the order added (a handler may add or remove handlers).
  void Invoke();
  size_t Count() const { return handlers_.size(); }

 private:
  std::map<int, std::function<void()>> handlers_;
  int nextId_ = 1;
};

class Button : public Behaviour, public IPointerHandler {
 public:
  ClickEvent onClick;
  bool interactable = true;
  Color pressedColor{0.8f, 0.8f, 0.8f, 1};
  Color disabledColor{0.8f, 0.8f, 0.8f, 0.6f};
  float pressedScale = 0.95f;  // 1 = no scaling

  // The graphic tinted by state; the Graphic on the button's node unless set.
  void SetTargetGraphic(Graphic* graphic) { target_ = graphic; }
  Graphic* TargetGraphic() const;
  // Own switch, enabled, active, and every CanvasGroup above allows interaction.
  bool IsInteractable() const;
  bool IsPressed() const { return pressed_; }
  // A click from code (tests, keys): what a press and release on the button would do.
  void Click() { OnPointerClick({}); }

  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnPointerClick(const PointerEvent& e) override;

  void Update() override;
  void OnDisable() override;

 private:
  void ApplyState();
  Weak<Graphic> target_;
  bool pressed_ = false;
  bool scaled_ = false;
  Vec3 restScale_{1, 1, 1};
};

}  // namespace Engine
