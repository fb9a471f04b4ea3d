/*
 * Keeps the open popups and their darkening panels as two stacks of weak references on the current
 * scene controller. Opening builds the panel first and the popup after it, and pushes both only
 * once the template has loaded. Closing starts in the popup, which takes itself off its scene's
 * stack and then destroys its own node, at once or after its animation. Before the popup stack is
 * queried, entries whose object has gone are dropped.
 */
#include "flow/BaseScene.h"

#include <algorithm>

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/ProceduralAnimation.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Sequence.h"
#include "engine/Tween.h"

namespace Tilecraft::Core {
namespace {

BaseScene*& CurrentScene() {
  static BaseScene* scene = nullptr;
  return scene;
}

Engine::Sequence DestroyAfter(Engine::Node* node, double seconds) {
  co_await Engine::WaitSeconds(seconds);
  node->Destroy();
}

}  // namespace

void Popup::Start() {
  if (onOpen) onOpen();
}

void Popup::Close() {
  if (closing_) return;
  // Set before the callbacks run, so an onClose handler that calls Close again returns at once and
  // the popup is popped and destroyed only once.
  closing_ = true;
  if (onClose) onClose();
  // The popup leaves the stack here, before its animation, so HasOpenPopup no longer counts it
  // during the 0.5 s it stays visible.
  if (parentScene) parentScene->ClosePopup(*this);
  auto* anim = dynamic_cast<Engine::ProceduralAnimation*>(animator);
  if (anim) {
    anim->Play("Close");
    Engine::StartSequence(GetNode(), DestroyAfter(GetNode(), kCloseAnimationSeconds));
  } else {
    GetNode()->Destroy();
  }
}

BaseScene* BaseScene::Current() { return CurrentScene(); }

void BaseScene::Awake() { CurrentScene() = this; }

void BaseScene::OnDestroy() {
  // Cleared only by the registered scene: if the next scene has already run Awake, destroying the
  // old one must not erase the new pointer.
  if (CurrentScene() == this) CurrentScene() = nullptr;
}

Popup* BaseScene::OpenPopup(const std::string& path, const std::function<void(Popup&)>& onOpened,
                            bool darkenBackground) {
  Engine::Node* surface = canvas.Get();
  if (!surface) {
    Engine::Log::Error("BaseScene: no canvas for the popup " + path);
    return nullptr;
  }
  Engine::Node* panel = nullptr;
  if (darkenBackground) {
    // Created before the popup under the same parent, so the panel comes earlier in draw order and
    // darkens what lies behind the popup, not the popup itself.
    panel = surface->CreateChild("Panel");
    panel->AddComponent<Engine::RectTransform>()->Stretch(0, 0, 0, 0);
    auto* image = panel->AddComponent<Engine::Image>();
    image->color = {0, 0, 0, 0};
    Engine::Tweens()
        .Value(0, kPanelAlpha, kPanelFadeSeconds, [image](float a) { image->color.a = a; })
        .SetTarget(panel);
  }
  Engine::Node* node = Engine::Resources::LoadTemplate(path, surface);
  if (!node) {
    Engine::Log::Error("BaseScene: no popup " + path);
    if (panel) panel->Destroy();
    return nullptr;
  }
  // Pushed only after the template has loaded; the failure path above destroys the panel itself,
  // so the stack never holds a panel without a popup.
  if (panel) currentPanels.emplace_back(panel);
  Popup* popup = node->GetComponent<Popup>();
  if (!popup) popup = node->AddComponent<Popup>();
  if (!popup->animator) popup->animator = node->GetComponent<Engine::ProceduralAnimation>();
  popup->parentScene = this;
  if (onOpened) onOpened(*popup);
  currentPopups.emplace_back(popup);
  return popup;
}

void BaseScene::ClosePopup(Popup& popup) {
  auto it = std::find_if(currentPopups.begin(), currentPopups.end(),
                         [&](const Engine::Weak<Popup>& p) { return p.Get() == &popup; });
  if (it == currentPopups.end()) return;
  currentPopups.erase(it);
  // Panels already destroyed are popped and skipped; the first live one is faded and the loop
  // stops, so one call fades at most one panel.
  while (!currentPanels.empty()) {
    Engine::Node* panel = currentPanels.back().Get();
    currentPanels.pop_back();
    if (!panel) continue;
    auto* image = panel->GetComponent<Engine::Image>();
    // The fade starts from the current alpha, so closing while the fade-in stands at 0.4 runs from
    // 0.4 to 0 without a jump.
    Engine::Tweens()
        .Value(image ? image->color.a : 0, 0, kPanelFadeSeconds,
               [image](float a) {
                 if (image) image->color.a = a;
               })
        .SetTarget(panel)
        .OnComplete([panel] { panel->Destroy(); });
    break;
  }
}

void BaseScene::Prune() {
  std::erase_if(currentPopups, [](const Engine::Weak<Popup>& p) { return !p.Get(); });
}

bool BaseScene::HasOpenPopup() {
  Prune();
  return !currentPopups.empty();
}

Popup* BaseScene::TopPopup() {
  Prune();
  return currentPopups.empty() ? nullptr : currentPopups.back().Get();
}

}  // namespace Tilecraft::Core
