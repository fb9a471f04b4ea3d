#include "engine/Physics2D.h"

#include <algorithm>
#include <climits>

#include "engine/Runtime.h"
#include "engine/SpriteRenderer.h"

namespace Engine {

bool TouchArea::OverlapPoint(Vec2 world) const {
  const Node* n = GetNode();
  if (!n) return false;
  Vec2 local = n->WorldMatrix().Inverse().Apply(world);
  return std::abs(local.x - offset.x) <= size.x * 0.5f && std::abs(local.y - offset.y) <= size.y * 0.5f;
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

struct Hit {
  Node* node;
  int order;
  int sequence;
};

void Collect(Node& n, Vec2 world, std::string_view tag, std::vector<Hit>& hits, int& seq) {
  // A piece destroyed this frame is gone for the player already.
  if (!n.ActiveSelf() || n.IsDestroyPending()) return;
  ++seq;
  if (tag.empty() || n.CompareTag(tag)) {
    for (auto& c : n.Components()) {
      auto* area = dynamic_cast<TouchArea*>(c.get());
      if (area && area->IsEnabled() && area->OverlapPoint(world)) {
        hits.push_back({&n, NodeSortingOrder(n), seq});
        break;
      }
    }
  }
  for (size_t i = 0; i < n.ChildCount(); ++i) Collect(*n.Child(i), world, tag, hits, seq);
}

}  // namespace

std::vector<Node*> OverlapPointAll(Vec2 world, std::string_view tag) {
  std::vector<Node*> out;
  Runtime* rt = Runtime::Current();
  if (!rt) return out;
  std::vector<Hit> hits;
  int seq = 0;
  Collect(rt->SceneRoot(), world, tag, hits, seq);
  Collect(rt->PersistentRoot(), world, tag, hits, seq);
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    return a.order != b.order ? a.order > b.order : a.sequence > b.sequence;
  });
  for (auto& h : hits) out.push_back(h.node);
  return out;
}

Node* OverlapPoint(Vec2 world, std::string_view tag) {
  auto all = OverlapPointAll(world, tag);
  return all.empty() ? nullptr : all.front();
}

}  // namespace Physics2D
}  // namespace Engine
