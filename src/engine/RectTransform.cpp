/*
 * Computes UI layout on demand from anchors, offsets and pivots, caching nothing. Sizes are
 * resolved upwards: GetRect asks for the parent's rect, and NodeRect climbs until it meets a rect
 * or the root canvas, whose size ends the recursion. NodeToCanvas chains positions the same way,
 * one LocalLayout per level, and the corner, hit and screen queries combine that map with the
 * node's own rect. A change to an ancestor therefore shows in the next query.
 */
#include "engine/RectTransform.h"

#include <algorithm>

#include "engine/Canvas.h"

namespace Engine {
namespace {

const Canvas* RootCanvasOn(const Node* node) {
  if (!node) return nullptr;
  auto* c = node->GetComponent<Canvas>();
  return c && c->IsRootCanvas() ? c : nullptr;
}

// The root canvas ignores anchors and sizeDelta; only the pivot counts. An 800 x 600 canvas with
// pivot 0.5 gives {-400, -300, 800, 600}.
Rect RootCanvasRect(const Canvas& canvas, const RectTransform* rt) {
  Vec2 size = canvas.CanvasSize();
  Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

}  // namespace

Vec2 RectTransform::OffsetMin() const {
  return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}
Vec2 RectTransform::OffsetMax() const {
  return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x), anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}

// Moves one corner and keeps the opposite one. With pivot 0.5, sizeDelta 100 and position 0 the
// upper edge is at 50; an offset of -30 makes the size 80 and the position 10, and 10 + 40 is
// still 50.
void RectTransform::SetOffsetMin(Vec2 offset) {
  Vec2 max = OffsetMax();
  sizeDelta = {max.x - offset.x, max.y - offset.y};
  anchoredPosition = {offset.x + sizeDelta.x * pivot.x, offset.y + sizeDelta.y * pivot.y};
}

void RectTransform::SetOffsetMax(Vec2 offset) {
  Vec2 min = OffsetMin();
  sizeDelta = {offset.x - min.x, offset.y - min.y};
  anchoredPosition = {min.x + sizeDelta.x * pivot.x, min.y + sizeDelta.y * pivot.y};
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  // Nothing of the earlier offsets survives the two calls, as the second keeps the corner set by
  // the first. Insets of 10 left and 20 right make sizeDelta.x -30: 370 units in a parent 400
  // wide.
  SetOffsetMin({left, bottom});
  SetOffsetMax({-right, -top});
}

// Subtracts what the anchors already supply: 300 units in a 400-wide parent with anchors 0 and 1
// makes sizeDelta.x -100. The parent's size is the one at the time of the call, so a stretched
// rect still follows later changes to it.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  Rect parent = ParentRect();
  if (axis == Axis::Horizontal)
    sizeDelta.x = size - parent.w * (anchorMax.x - anchorMin.x);
  else
    sizeDelta.y = size - parent.h * (anchorMax.y - anchorMin.y);
}

// As pivot and anchor coincide, position is an inset from that point: anchor (1, 1) with position
// (-10, -10) leaves a gap of 10 to the upper and right edges.
void RectTransform::SetAnchoredBox(Vec2 anchor, Vec2 size, Vec2 position) {
  anchorMin = anchorMax = pivot = anchor;
  sizeDelta = size;
  anchoredPosition = position;
}

Rect RectTransform::GetRect() const {
  if (const Canvas* c = RootCanvasOn(GetNode())) return RootCanvasRect(*c, this);
  Rect p = ParentRect();
  Vec2 size{p.w * (anchorMax.x - anchorMin.x) + sizeDelta.x, p.h * (anchorMax.y - anchorMin.y) + sizeDelta.y};
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::ParentRect() const {
  const Node* n = GetNode();
  return n ? NodeRect(n->Parent()) : Rect{};
}

Rect RectTransform::NodeRect(const Node* node) {
  for (const Node* n = node; n; n = n->Parent()) {
    // Asked before the canvas check because GetRect handles a root canvas too, using the node's
    // own pivot.
    if (auto* rt = n->GetComponent<RectTransform>()) return rt->GetRect();
    if (const Canvas* c = RootCanvasOn(n)) return RootCanvasRect(*c, nullptr);
  }
  return {};
}

Affine RectTransform::LocalLayout(const Node* node, const Rect& parentRect) {
  if (const Canvas* c = RootCanvasOn(node)) {
    // The root canvas covers the screen; its pivot sits at that fraction of the canvas size.
    Rect r = RootCanvasRect(*c, node->GetComponent<RectTransform>());
    return Affine::TRS({-r.x, -r.y}, 0, {1, 1});
  }
  Vec2 pos = node->localPosition.xy();
  if (auto* rt = node->GetComponent<RectTransform>()) {
    // The reference point lies the pivot's fraction of the way across the anchor box. In a parent
    // rect {-200, -100, 400, 200}, both anchors at (1, 1) give (200, 100).
    Vec2 ref{parentRect.x + parentRect.w * (rt->anchorMin.x + (rt->anchorMax.x - rt->anchorMin.x) * rt->pivot.x),
             parentRect.y + parentRect.h * (rt->anchorMin.y + (rt->anchorMax.y - rt->anchorMin.y) * rt->pivot.y)};
    pos = pos + ref + rt->anchoredPosition;
  }
  return Affine::TRS(pos, node->localRotation, {node->localScale.x, node->localScale.y});
}

Affine RectTransform::NodeToCanvas(const Node* node) {
  if (!node) return {};
  if (RootCanvasOn(node) || !node->Parent()) return LocalLayout(node, {});
  return NodeToCanvas(node->Parent()) * LocalLayout(node, NodeRect(node->Parent()));
}

Affine RectTransform::LocalToCanvas() const { return NodeToCanvas(GetNode()); }

void RectTransform::GetWorldCorners(Vec2 out[4]) const {
  Rect r = GetRect();
  Affine m = LocalToCanvas();
  out[0] = m.Apply({r.x, r.y});
  out[1] = m.Apply({r.x, r.y + r.h});
  out[2] = m.Apply({r.x + r.w, r.y + r.h});
  out[3] = m.Apply({r.x + r.w, r.y});
}

Rect RectTransform::GetWorldRect() const {
  Vec2 c[4];
  GetWorldCorners(c);
  return BoundsOf(c, 4);
}

bool RectTransform::ContainsCanvasPoint(Vec2 canvasPoint) const {
  const Affine toCanvas = LocalToCanvas();
  // A rect squashed to nothing (scale 0, as a dialog's hidden blank is) covers no point; its
  // inverse would be the identity and hit everywhere.
  if (toCanvas.a * toCanvas.d - toCanvas.b * toCanvas.c == 0) return false;
  // Testing in local space keeps the answer exact for turned rects, where the canvas bounds would
  // be too large. Points on an edge count as inside.
  Vec2 local = toCanvas.Inverse().Apply(canvasPoint);
  Rect r = GetRect();
  return local.x >= r.x && local.x <= r.x + r.w && local.y >= r.y && local.y <= r.y + r.h;
}

Rect RectTransform::GetScreenRect() const {
  Canvas* canvas = GetCanvas();
  Rect w = GetWorldRect();
  if (!canvas) return w;
  // Screen y runs down, so the upper-left canvas corner becomes the origin and the height comes
  // out positive.
  Vec2 a = canvas->CanvasToScreen({w.x, w.y + w.h});
  Vec2 b = canvas->CanvasToScreen({w.x + w.w, w.y});
  return {a.x, a.y, b.x - a.x, b.y - a.y};
}

Canvas* RectTransform::GetCanvas() const { return GetNode() ? GetNode()->GetComponentInParent<Canvas>() : nullptr; }

}  // namespace Engine
