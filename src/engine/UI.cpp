/*
 * Walks canvases in draw order and uses that walk to find what lies under the pointer and to
 * deliver press, release and click. WalkCanvas sets up the starting transform and group state, and
 * Walk carries them down the node tree, handing each enabled graphic to a visitor. RaycastAll
 * reads those visits backwards, so the graphic drawn last is tested first. EventSystem keeps the
 * pressed node between frames and sends the release to it, wherever the pointer is by then.
 */
#include "engine/UI.h"

#include <algorithm>

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"
#include "engine/Mask.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/UiWalk.h"

namespace Engine {

Rect ScreenBounds(const Affine& m, const Rect& r) { return MappedBounds(m, r); }

namespace {

// What a node inherits from above. Each node changes its own copy, so siblings do not affect one
// another.
struct WalkState {
  Affine toScreen;
  Rect rect;
  float alpha = 1;
  bool blocks = true;
  bool clipped = false;
  Rect clip;
};

// The result is in the node's own space, with the pivot at the origin. In a parent 200 wide,
// anchors 0 to 1 with sizeDelta.x -20 give a width of 180, and pivot 0.5 puts x at -90.
Rect RectInParent(const Node& n, const Rect& parent) {
  auto* rt = n.GetComponent<RectTransform>();
  if (!rt) return parent;
  Vec2 size{parent.w * (rt->anchorMax.x - rt->anchorMin.x) + rt->sizeDelta.x,
            parent.h * (rt->anchorMax.y - rt->anchorMin.y) + rt->sizeDelta.y};
  return {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
}

// Visits a node's graphics before its children, and children in order, so the order of visits is
// the draw order.
void Walk(Node& n, const WalkState& parent, bool isRoot, const std::function<void(const UiVisit&)>& visit) {
  if (!n.ActiveSelf() || n.IsDestroyPending()) return;
  if (!isRoot) {
    // A nested canvas with its own sorting is left out with its whole subtree, to be walked from
    // its own WalkCanvas call; isRoot lets that same node through there.
    if (auto* c = n.GetComponent<Canvas>(); c && c->IsEnabled() && c->overrideSorting) return;
  }
  WalkState s = parent;
  s.toScreen = parent.toScreen * RectTransform::LocalLayout(&n, parent.rect);
  s.rect = isRoot ? RectTransform::NodeRect(&n) : RectInParent(n, parent.rect);
  if (auto* g = n.GetComponent<CanvasGroup>(); g && g->IsEnabled()) {
    // Ignoring parent groups replaces the inherited values; otherwise alphas multiply, 0.5 under
    // 0.5 giving 0.25, and one blocking-off group is enough to stop hits.
    if (g->ignoreParentGroups) {
      s.alpha = g->alpha;
      s.blocks = g->blocksRaycasts;
    } else {
      s.alpha *= g->alpha;
      s.blocks = s.blocks && g->blocksRaycasts;
    }
  }
  auto* mask = n.GetComponent<Mask>();
  if (mask && !mask->IsEnabled()) mask = nullptr;
  for (auto& comp : n.Components()) {
    auto* g = dynamic_cast<Graphic*>(comp.get());
    if (!g || !g->IsEnabled()) continue;
    UiVisit v;
    v.graphic = g;
    v.toScreen = s.toScreen;
    v.rect = s.rect;
    v.alpha = s.alpha;
    v.blocksRaycasts = s.blocks;
    v.clipped = s.clipped;
    v.clip = s.clip;
    // A hidden mask graphic is still visited, because hit-testing does not depend on drawSelf.
    v.drawSelf = !mask || mask->showMaskGraphic;
    visit(v);
  }
  // Done after the node's own graphics were visited, so a mask clips its descendants and not
  // itself. Nested masks leave only their common area.
  if (mask) {
    Rect r = ScreenBounds(s.toScreen, s.rect);
    s.clip = s.clipped ? s.clip.Intersect(r) : r;
    s.clipped = true;
  }
  for (size_t i = 0; i < n.ChildCount(); ++i) Walk(*n.Child(i), s, false, visit);
}

}  // namespace

void WalkCanvas(Canvas& canvas, const std::function<void(const UiVisit&)>& visit) {
  Node* node = canvas.GetNode();
  if (!node || !node->ActiveInHierarchy()) return;
  float scale = canvas.ScaleFactor();
  float h = Canvas::ScreenSize().y;
  WalkState s;
  // Canvas y points up and screen y down. With scale 2 and a height of 1000, canvas point (100,
  // 50) lands on (200, 900).
  Affine canvasToScreen{scale, 0, 0, -scale, 0, h};
  if (canvas.IsRootCanvas()) {
    s.toScreen = canvasToScreen;
  } else {
    // The walk starts at this node, so the ancestors' transform, rect, alpha and raycast blocking
    // have to be gathered here.
    s.toScreen = canvasToScreen * (node->Parent() ? RectTransform::NodeToCanvas(node->Parent()) : Affine{});
    s.rect = RectTransform::NodeRect(node->Parent());
    s.alpha = CanvasGroup::GroupAlpha(node->Parent());
    s.blocks = CanvasGroup::GroupBlocksRaycasts(node->Parent());
  }
  // An overriding nested canvas lays itself out inside its parent's rect (set up above).
  Walk(*node, s, true, visit);
}

namespace UI {

std::vector<Graphic*> RaycastAll(Vec2 screenPixel) {
  std::vector<Graphic*> hits;
  Runtime* rt = Runtime::Current();
  if (!rt) return hits;
  auto canvases = Canvas::Collect(*rt);
  // In draw order: canvases sorted with the world come before every overlay canvas.
  std::stable_partition(canvases.begin(), canvases.end(), [](Canvas* c) { return c->RootCanvas()->sortWithWorld; });
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    // The walk only runs forwards, so its visits are buffered to be read from the last drawn to
    // the first.
    std::vector<UiVisit> visits;
    WalkCanvas(**it, [&](const UiVisit& v) { visits.push_back(v); });
    for (auto v = visits.rbegin(); v != visits.rend(); ++v) {
      if (!v->graphic->raycastTarget || !v->blocksRaycasts) continue;
      if (v->clipped && !v->clip.Contains(screenPixel)) continue;
      // A graphic scaled to nothing covers no pixel (its inverse would be the identity).
      const Affine& m = v->toScreen;
      if (m.a * m.d - m.b * m.c == 0) continue;
      // Testing in the graphic's own space keeps rotated graphics exact; points on the edges count
      // as inside.
      Vec2 local = m.Inverse().Apply(screenPixel);
      const Rect& r = v->rect;
      if (local.x < r.x || local.x > r.x + r.w || local.y < r.y || local.y > r.y + r.h) continue;
      Canvas* canvas = v->graphic->GetNode()->GetComponentInParent<Canvas>();
      if (canvas && !v->graphic->HitTest(canvas->ScreenToCanvas(screenPixel))) continue;
      hits.push_back(v->graphic);
    }
  }
  return hits;
}

Graphic* Raycast(Vec2 screenPixel) {
  auto hits = RaycastAll(screenPixel);
  return hits.empty() ? nullptr : hits.front();
}

bool IsPointerOverUI(Vec2 screenPixel) { return Raycast(screenPixel) != nullptr; }

// Disabled components are passed over, so the search continues past them to the parents. owner,
// when given, receives the handler's node, or null if none is found.
IPointerHandler* FindHandler(Node* node, Node** owner) {
  for (Node* n = node; n; n = n->Parent()) {
    for (auto& c : n->Components()) {
      if (!c->IsEnabled()) continue;
      if (auto* h = dynamic_cast<IPointerHandler*>(c.get())) {
        if (owner) *owner = n;
        return h;
      }
    }
  }
  if (owner) *owner = nullptr;
  return nullptr;
}

}  // namespace UI

// Looks for an existing component first, so repeated calls return the same one.
EventSystem* EventSystem::Ensure(Runtime& rt) {
  if (Node* n = rt.PersistentRoot().Find("EventSystem"))
    if (auto* es = n->GetComponent<EventSystem>()) return es;
  Node* n = rt.PersistentRoot().CreateChild("EventSystem");
  return n->AddComponent<EventSystem>();
}

EventSystem* EventSystem::Current() {
  Runtime* rt = Runtime::Current();
  if (!rt) return nullptr;
  Node* n = rt->PersistentRoot().Find("EventSystem");
  return n ? n->GetComponent<EventSystem>() : nullptr;
}

void EventSystem::CancelPress() {
  Node* pressed = pressedOwner_.Get();
  // Cleared before the handler is called, so a nested CancelPress finds nothing and the later real
  // release sends neither up nor click.
  pressedOwner_.Reset();
  if (!pressed) return;
  Runtime* rt = Runtime::Current();
  Vec2 p = rt ? rt->GetInput().MousePosition() : pressPosition_;
  if (IPointerHandler* h = UI::FindHandler(pressed)) h->OnPointerUp({p, pressPosition_, nullptr});
}

// Press is handled before release, so a tap that begins and ends within one frame still gets down,
// up and click.
void EventSystem::Process() {
  Runtime* rt = Runtime::Current();
  if (!rt) return;
  Input& in = rt->GetInput();
  if (in.GetMouseButtonDown()) {
    Vec2 p = in.MousePosition();
    pressPosition_ = p;
    Graphic* hit = UI::Raycast(p);
    Node* owner = nullptr;
    IPointerHandler* h = hit ? UI::FindHandler(hit->GetNode(), &owner) : nullptr;
    // Stored before OnPointerDown, so the handler may already call CancelPress. A press that finds
    // no handler clears it.
    pressedOwner_ = owner;
    if (h) h->OnPointerDown({p, p, hit->GetNode()});
  }
  if (in.GetMouseButtonUp()) {
    Vec2 p = in.MousePosition();
    Node* pressed = pressedOwner_.Get();
    pressedOwner_.Reset();
    if (!pressed) return;
    Graphic* hit = UI::Raycast(p);
    PointerEvent e{p, pressPosition_, hit ? hit->GetNode() : nullptr};
    if (IPointerHandler* h = UI::FindHandler(pressed)) h->OnPointerUp(e);
    Node* owner = nullptr;
    IPointerHandler* over = hit ? UI::FindHandler(hit->GetNode(), &owner) : nullptr;
    // Nodes are compared, not graphics: a release over another child of the same button still
    // counts as a click.
    if (over && owner == pressed) over->OnPointerClick(e);
  }
}

}  // namespace Engine
