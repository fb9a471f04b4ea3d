/*
 * Changes the scene behind a full-screen colour overlay that outlives the load. LoadLevel creates
 * a node whose Transition component builds the canvas in Awake; StartFade then puts the overlay on
 * that canvas and starts the Fade sequence there. The static canvasObject marks a change as
 * running from Awake until Fade destroys the canvas, so a second request in between is refused.
 */
#include "flow/Transition.h"

#include <algorithm>

#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Sequence.h"
#include "engine/Template.h"

namespace Tilecraft::Core {
namespace {

// Over every view and popup, toasts included.
constexpr int kTransitionSortingOrder = 30000;

Engine::Sequence Fade(Engine::Node* canvasNode, Engine::Image* overlay, std::string level, float duration) {
  Engine::Runtime* rt = Engine::Runtime::Current();
  // The floor keeps the divisions by half defined when the duration is 0.
  const float half = std::max(duration * 0.5f, 1e-4f);
  float elapsed = 0;
  while (elapsed < half) {
    overlay->color.a = std::clamp(elapsed / half, 0.f, 1.f);
    co_await Engine::NextFrame();
    elapsed += rt->Time().deltaTime;
  }
  // The loop can stop short of full: with half 0.5 and a last elapsed of 0.48, alpha is 0.96.
  // Setting 1 and waiting for the end of the frame hides the old scene before the load.
  overlay->color.a = 1;
  co_await Engine::EndOfFrame();
  rt->LoadScene(level);
  elapsed = 0;
  // The time of this wait is not added to elapsed, so a slow frame around the load does not
  // shorten the fade-out.
  co_await Engine::NextFrame();
  while (elapsed < half) {
    overlay->color.a = std::clamp(1 - elapsed / half, 0.f, 1.f);
    co_await Engine::NextFrame();
    elapsed += rt->Time().deltaTime;
  }
  overlay->color.a = 0;
  co_await Engine::EndOfFrame();
  canvasNode->Destroy();
}

}  // namespace

Engine::Weak<Engine::Node> Transition::canvasObject;

void SceneTransition::ReadTemplate(const nlohmann::json& fields) {
  Engine::TemplateFields::Read(fields, "scene", scene);
  Engine::TemplateFields::Read(fields, "duration", duration);
  Engine::TemplateFields::Read(fields, "color", color);
}

void SceneTransition::PerformTransition() { Transition::LoadLevel(scene, duration, color); }

void Transition::Awake() {
  Engine::Runtime* rt = Engine::Runtime::Current();
  Engine::Node* canvasNode = rt->PersistentRoot().CreateChild("TransitionCanvas");
  canvasNode->AddComponent<Engine::RectTransform>();
  auto* canvas = canvasNode->AddComponent<Engine::Canvas>();
  canvas->sortingOrder = kTransitionSortingOrder;
  canvasObject = canvasNode;
}

void Transition::LoadLevel(const std::string& level, float duration, Engine::Color fadeColor) {
  if (Running()) {
    Engine::Log::Warning("Transition: a scene change is already running; " + level + " waits for none");
    return;
  }
  Engine::Runtime* rt = Engine::Runtime::Current();
  Engine::Node* node = rt->PersistentRoot().CreateChild("Transition");
  // Awake has to run inside AddComponent, because StartFade reads the canvasObject it sets.
  auto* transition = node->AddComponent<Transition>();
  transition->StartFade(level, duration, fadeColor);
  // Once under the canvas, this node goes away with it when Fade ends.
  node->SetParent(canvasObject.Get());
}

void Transition::StartFade(const std::string& level, float duration, Engine::Color fadeColor) {
  Engine::Node* canvasNode = canvasObject.Get();
  Engine::Node* overlayNode = canvasNode->CreateChild("Overlay");
  overlayNode->SetSiblingIndex(0);
  overlayNode->AddComponent<Engine::RectTransform>()->Stretch(0, 0, 0, 0);
  m_overlay = overlayNode->AddComponent<Engine::Image>();
  m_overlay->color = fadeColor.WithAlpha(0);
  // The overlay swallows touches while the screen changes.
  m_overlay->raycastTarget = true;
  Engine::StartSequence(canvasNode, Fade(canvasNode, m_overlay, level, duration));
}

}  // namespace Tilecraft::Core
