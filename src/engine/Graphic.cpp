/*
 * Answers questions about a UI node from its rectangle and its ancestors: whether a point hits it,
 * where a mask clips on screen, and what the enclosing groups allow. The group queries climb from
 * the node itself to the root on each call, skip disabled groups and cache nothing.
 */
#include "engine/Graphic.h"

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Mask.h"
#include "engine/RectTransform.h"
#include "engine/UiWalk.h"

namespace Engine {

void Graphic::Awake() {
  if (!GetNode()->GetComponent<RectTransform>()) GetNode()->AddComponent<RectTransform>();
}

RectTransform* Graphic::GetRectTransform() const {
  return GetNode() ? GetNode()->GetComponent<RectTransform>() : nullptr;
}

bool Graphic::HitTest(Vec2 canvasPoint) const {
  RectTransform* rt = GetRectTransform();
  return rt ? rt->ContainsCanvasPoint(canvasPoint) : false;
}

Rect Mask::ScreenClipRect() const {
  const Node* n = GetNode();
  if (!n) return {};
  Canvas* canvas = n->GetComponentInParent<Canvas>();
  float s = canvas ? canvas->ScaleFactor() : 1;
  float h = Canvas::ScreenSize().y;
  // Scales canvas units to pixels and flips y: with s = 2 and h = 1280, canvas point (10, 100)
  // becomes (20, 1080).
  Affine toScreen = Affine{s, 0, 0, -s, 0, h} * RectTransform::NodeToCanvas(n);
  return ScreenBounds(toScreen, RectTransform::NodeRect(n));
}

// Multiplies alphas on the way up: 0.5 inside 0.8 gives 0.4. A group that ignores its parents
// still contributes its own alpha before the climb stops.
float CanvasGroup::GroupAlpha(const Node* node) {
  float a = 1;
  for (const Node* n = node; n; n = n->Parent()) {
    if (auto* g = n->GetComponent<CanvasGroup>(); g && g->IsEnabled()) {
      a *= g->alpha;
      if (g->ignoreParentGroups) break;
    }
  }
  return a;
}

bool CanvasGroup::GroupAllowsInteraction(const Node* node) {
  for (const Node* n = node; n; n = n->Parent()) {
    if (auto* g = n->GetComponent<CanvasGroup>(); g && g->IsEnabled()) {
      // Tested before ignoreParentGroups, so a group's own refusal counts even when it shuts out
      // its parents.
      if (!g->interactable) return false;
      if (g->ignoreParentGroups) break;
    }
  }
  return true;
}

bool CanvasGroup::GroupBlocksRaycasts(const Node* node) {
  for (const Node* n = node; n; n = n->Parent()) {
    if (auto* g = n->GetComponent<CanvasGroup>(); g && g->IsEnabled()) {
      if (!g->blocksRaycasts) return false;
      if (g->ignoreParentGroups) break;
    }
  }
  return true;
}

}  // namespace Engine
