/*
 * Scales screen-space UI trees to the screen and decides the order in which canvases draw. Scale,
 * size and point conversions all take their factor from the outermost canvas, so a nested canvas
 * shares its root's units. Collect walks both node trees and sorts what it finds by effective
 * order.
 */
#include "engine/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/UI.h"

namespace Engine {

void Canvas::Awake() {
  if (!GetNode()->GetComponent<RectTransform>()) GetNode()->AddComponent<RectTransform>();
  if (Runtime* rt = Runtime::Current()) EventSystem::Ensure(*rt);
}

float Canvas::ComputeScaleFactor(Vec2 screen, Vec2 reference, float match) {
  // Returning 1 keeps the logarithms defined and the callers' divisions by the scale valid.
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  // Blending in log space treats "twice as wide" and "half as tall" alike.
  float logW = std::log2(screen.x / reference.x), logH = std::log2(screen.y / reference.y);
  // For a 1440 x 640 screen, a 720 x 1280 reference and match 0.5, the logs 1 and -1 blend to 0,
  // giving scale 1.
  return std::exp2(Lerp(logW, logH, Clamp01(match)));
}

Vec2 Canvas::ScreenSize() {
  if (Runtime* rt = Runtime::Current()) return rt->ScreenSize();
  return {720, 1280};
}

float Canvas::ScaleFactor() const {
  const Canvas* root = RootCanvas();
  return ComputeScaleFactor(ScreenSize(), root->referenceResolution, root->matchWidthOrHeight);
}

Vec2 Canvas::CanvasSize() const {
  float s = ScaleFactor();
  Vec2 screen = ScreenSize();
  return {screen.x / s, screen.y / s};
}

Vec2 Canvas::ScreenToCanvas(Vec2 screen) const {
  float s = ScaleFactor();
  // The y flip happens in screen pixels, before the division by the scale.
  return {screen.x / s, (ScreenSize().y - screen.y) / s};
}

Vec2 Canvas::CanvasToScreen(Vec2 canvas) const {
  float s = ScaleFactor();
  return {canvas.x * s, ScreenSize().y - canvas.y * s};
}

bool Canvas::IsRootCanvas() const {
  const Node* n = GetNode();
  for (const Node* p = n ? n->Parent() : nullptr; p; p = p->Parent())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::RootCanvas() const {
  const Canvas* root = this;
  const Node* n = GetNode();
  for (const Node* p = n ? n->Parent() : nullptr; p; p = p->Parent())
    if (auto* c = p->GetComponent<Canvas>()) root = c;
  return const_cast<Canvas*>(root);
}

// A nested canvas without its own override asks the nearest canvas above, so an overriding canvas
// in between passes its order down before the root is reached.
int Canvas::EffectiveSortingOrder() const {
  if (IsRootCanvas() || overrideSorting) return sortingOrder;
  const Node* n = GetNode();
  if (auto* above = n->Parent() ? n->Parent()->GetComponentInParent<Canvas>() : nullptr)
    return above->EffectiveSortingOrder();
  return sortingOrder;
}

namespace {
// An inactive node hides its whole subtree, while a disabled canvas is skipped but its children
// are still searched.
void CollectCanvases(Node& n, std::vector<Canvas*>& out, bool underCanvas) {
  if (!n.ActiveSelf()) return;
  bool here = false;
  if (auto* c = n.GetComponent<Canvas>(); c && c->IsEnabled()) {
    if (!underCanvas || c->overrideSorting) out.push_back(c);
    here = true;
  }
  for (size_t i = 0; i < n.ChildCount(); ++i) CollectCanvases(*n.Child(i), out, underCanvas || here);
}
}  // namespace

std::vector<Canvas*> Canvas::Collect(Runtime& rt) {
  std::vector<Canvas*> out;
  CollectCanvases(rt.SceneRoot(), out, false);
  CollectCanvases(rt.PersistentRoot(), out, false);
  // Stability keeps tree order among equal orders, with scene canvases before persistent ones.
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    return a->EffectiveSortingOrder() < b->EffectiveSortingOrder();
  });
  return out;
}

}  // namespace Engine
