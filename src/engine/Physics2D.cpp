#include "engine/Physics2D.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "engine/Runtime.h"
#include "engine/SpriteRenderer.h"

namespace Engine {

bool TouchArea::OverlapPoint(Vec2 world) const {
  const Node* n = GetNode();
  if (!n) return false;
  Vec2 local = n->WorldMatrix().Inverse().Apply(world);
  return std::abs(local.x - offset.x) <= size.x * 0.5f && std::abs(local.y - offset.y) <= size.y * 0.5f;
}

namespace {
std::vector<TouchArea*>& LiveAreas() {
  static std::vector<TouchArea*> live;
  return live;
}
}  // namespace

const std::vector<TouchArea*>& TouchArea::Live() { return LiveAreas(); }
void TouchArea::OnEnable() {
  if (liveIndex_ >= 0) return;
  auto& live = LiveAreas();
  liveIndex_ = static_cast<int>(live.size());
  live.push_back(this);
}
// Also on destruction: a node freed without its destroy messages must not leave a stale entry.
TouchArea::~TouchArea() { OnDisable(); }
// The last area takes the leaving one's place: hit tests order their hits themselves.
void TouchArea::OnDisable() {
  if (liveIndex_ < 0) return;
  auto& live = LiveAreas();
  TouchArea* last = live.back();
  live[static_cast<size_t>(liveIndex_)] = last;
  last->liveIndex_ = liveIndex_;
  live.pop_back();
  liveIndex_ = -1;
}

namespace Physics2D {
namespace {

// The order a node is drawn at: its own renderer's, else the highest among its active descendants.
int NodeSortingOrder(const Node& n) {
  if (auto* r = n.GetComponent<SpriteRenderer>(); r && r->IsEnabled()) return r->sortingOrder;
  int best = INT_MIN;
  for (auto& ch : n.Children())
    if (ch->ActiveSelf()) best = std::max(best, NodeSortingOrder(*ch));
  return best == INT_MIN ? 0 : best;
}

// Pre-order position of a node in the tree (scene first, then the persistent nodes): the later
// one wins a tie of sorting orders, as it is drawn later.
std::vector<int> TreeKey(const Node* n, const Node* sceneRoot) {
  std::vector<int> key;
  const Node* top = n;
  for (; top->Parent(); top = top->Parent()) key.push_back(top->GetSiblingIndex());
  key.push_back(top == sceneRoot ? 0 : 1);
  std::reverse(key.begin(), key.end());
  return key;
}

// True when the point (in the space of the area's parent) lies far outside the area's box as its
// upright node places it there: more than twice the box's reach from its centre on an axis, plus
// a margin far above float rounding. Read from the node's own fields, as its matrix is made. A
// turned node, or one squeezed flat or huge, is never called far: the full test decides.
bool Far(const Node& n, const TouchArea& area, Vec2 point) {
  if (n.localRotation != 0) return false;
  const float sx = n.localScale.x, sy = n.localScale.y;
  const float ax = std::abs(sx), ay = std::abs(sy);
  if (!(ax >= 1e-4f && ax <= 1e4f && ay >= 1e-4f && ay <= 1e4f)) return false;
  const float cx = sx * area.offset.x + n.localPosition.x;
  const float dx = std::abs(point.x - cx);
  if (dx > ax * std::abs(area.size.x) + 1e-3f * (std::abs(point.x) + std::abs(cx)) + 1e-6f) return true;
  const float cy = sy * area.offset.y + n.localPosition.y;
  const float dy = std::abs(point.y - cy);
  return dy > ay * std::abs(area.size.y) + 1e-3f * (std::abs(point.y) + std::abs(cy)) + 1e-6f;
}

bool InTreeOf(const Node* n, const Runtime& rt) {
  const Node* top = n;
  for (; top->Parent(); top = top->Parent())
    if (top->IsDestroyPending()) return false;  // a piece destroyed this frame is gone for the player
  if (top->IsDestroyPending()) return false;
  return top == &const_cast<Runtime&>(rt).SceneRoot() || top == &const_cast<Runtime&>(rt).PersistentRoot();
}

}  // namespace

std::vector<Node*> OverlapPointAll(Vec2 world, std::string_view tag) {
  std::vector<Node*> out;
  Runtime* rt = Runtime::Current();
  if (!rt) return out;
  struct Hit {
    Node* node;
    int order;
    std::vector<int> key;
  };
  std::vector<Hit> hits;
  // Areas mostly share a few parents (the pools of pieces): each one's world matrix is worked
  // out once per test, and with it the point in the parent's space, where most areas are seen to
  // be far from the point at the cost of a few operations (see Far).
  struct Known {
    const Node* parent;
    Affine world;
    bool near;  // the point in the parent's space is good for the far test
    Vec2 point;
  };
  std::array<Known, 16> known;
  size_t knownCount = 0;
  size_t lastKnown = 0;
  const Known root{nullptr, {}, true, world};
  Known spare{};
  auto parentOf = [&](const Node* parent) -> const Known& {
    if (!parent) return root;
    if (lastKnown < knownCount && known[lastKnown].parent == parent) return known[lastKnown];
    for (size_t i = 0; i < knownCount; ++i)
      if (known[i].parent == parent) return known[lastKnown = i];
    Known k{parent, parent->WorldMatrix(), false, {}};
    // A parent that squeezes space a great deal, or one direction much more than the other, would
    // make the far test's rounding matter: such parents' areas are tested the full way only.
    const Affine& p = k.world;
    const float det = p.a * p.d - p.b * p.c, size = p.a * p.a + p.b * p.b + p.c * p.c + p.d * p.d;
    if (std::isfinite(size) && std::abs(det) >= 1e-12f && std::abs(det) >= 1e-3f * size) {
      k.near = true;
      k.point = p.Inverse().Apply(world);
    }
    if (knownCount < known.size()) {
      known[knownCount] = k;
      return known[lastKnown = knownCount++];
    }
    spare = k;  // more parents than kept: worked out again each time
    return spare;
  };
  for (TouchArea* area : TouchArea::Live()) {
    Node* n = area->GetNode();
    const Known& parent = parentOf(n->Parent());
    if (parent.near && Far(*n, *area, parent.point)) continue;
    if (!tag.empty() && !n->CompareTag(tag)) continue;
    const Vec2 local = (parent.world * n->LocalMatrix()).Inverse().Apply(world);
    const bool inside = std::abs(local.x - area->offset.x) <= area->size.x * 0.5f &&
                        std::abs(local.y - area->offset.y) <= area->size.y * 0.5f;
    if (!inside || !InTreeOf(n, *rt)) continue;
    if (std::any_of(hits.begin(), hits.end(), [n](const Hit& h) { return h.node == n; })) continue;
    hits.push_back({n, NodeSortingOrder(*n), {}});
  }
  // Tree keys only decide between several hits (a touch mostly finds one piece).
  if (hits.size() > 1) {
    for (Hit& h : hits) h.key = TreeKey(h.node, &rt->SceneRoot());
    std::sort(hits.begin(), hits.end(),
              [](const Hit& a, const Hit& b) { return a.order != b.order ? a.order > b.order : a.key > b.key; });
  }
  for (auto& h : hits) out.push_back(h.node);
  return out;
}

Node* OverlapPoint(Vec2 world, std::string_view tag) {
  auto all = OverlapPointAll(world, tag);
  return all.empty() ? nullptr : all.front();
}

}  // namespace Physics2D
}  // namespace Engine
