/*
 * Runs click handlers and keeps a button's look in step with its state. Press, release, Update and
 * OnDisable all end in ApplyState, which works out tint and scale afresh from pressed_ and
 * IsInteractable.
 */
#include "engine/Button.h"

#include "engine/CanvasGroup.h"

namespace Engine {

int ClickEvent::AddListener(std::function<void()> fn) {
  int id = nextId_++;
  handlers_[id] = std::move(fn);
  return id;
}

void ClickEvent::RemoveListener(int id) { handlers_.erase(id); }

// A handler removed during the call still runs this time, and one added waits for the next Invoke.
void ClickEvent::Invoke() {
  auto copy = handlers_;  // a handler may change the list
  for (auto& [id, fn] : copy)
    if (fn) fn();
}

Graphic* Button::TargetGraphic() const {
  if (Graphic* g = target_.Get()) return g;
  return GetNode() ? GetNode()->GetComponent<Graphic>() : nullptr;
}

bool Button::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && CanvasGroup::GroupAllowsInteraction(GetNode());
}

void Button::OnPointerDown(const PointerEvent&) {
  pressed_ = true;
  ApplyState();
}

void Button::OnPointerUp(const PointerEvent&) {
  pressed_ = false;
  ApplyState();
}

void Button::OnPointerClick(const PointerEvent&) {
  if (IsInteractable()) onClick.Invoke();
}

void Button::Update() { ApplyState(); }

void Button::OnDisable() {
  pressed_ = false;
  ApplyState();
}

void Button::ApplyState() {
  bool usable = IsInteractable();
  if (Graphic* g = TargetGraphic()) {
    g->stateTint = !usable ? disabledColor : pressed_ ? pressedColor : Color::White();
  }
  bool wantScaled = pressed_ && usable && pressedScale != 1;
  Node* n = GetNode();
  // The rest scale is captured only on the change to scaled; taking it on every call would
  // compound the shrink, 0.95 and then 0.9025.
  if (!n || wantScaled == scaled_) return;
  if (wantScaled) {
    restScale_ = n->localScale;
    n->localScale = restScale_ * pressedScale;
  } else {
    n->localScale = restScale_;
  }
  scaled_ = wantScaled;
}

}  // namespace Engine
