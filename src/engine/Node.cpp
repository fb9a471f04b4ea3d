/*
 * Keeps the scene tree working: it links nodes, sends components their lifecycle callbacks and
 * combines transforms up the parent chain. Changes to an active flag, an enabled flag or a parent
 * end in PropagateActivation, which compares each component's effective state with what it was
 * last told and sends only the difference. Two static counters tie this together: treeVersion_
 * marks changes that affect the runtime's behaviour list, and activationChanges_ tells a running
 * pass that a callback has altered the tree. World values are computed on demand by walking the
 * parents, so there is no cache to invalidate after writing a local field.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cassert>

#include "engine/Runtime.h"

namespace Engine {

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // A component that is not attached yet only records the flag; Attach reads it later.
  if (node_) node_->PropagateActivation();
}

bool Component::IsActiveAndEnabled() const { return enabled_ && node_ && node_->ActiveInHierarchy(); }

Node::Node(std::string name) : name_(std::move(name)) {}

// Freeing a node sends no OnDisable or OnDestroy by itself; DestroyImmediate sends them through
// SendDestroy before the node goes.
Node::~Node() {
  // Children first, so that a component's OnDestroy may still look at its parent.
  children_.clear();
  components_.clear();
}

bool Node::ActiveInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->active_) return false;
  return true;
}

void Node::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  ++activationChanges_;
  PropagateActivation(false);
}

void Node::PropagateActivation(bool structural) {
  // The runtime's behaviour list holds the enabled behaviours still to start or with per-frame
  // work; switching a node without any changes nothing in it (pooled pieces come and go by the
  // dozen every move).
  bool listed = structural;
  // Stops at the first enabled behaviour that has not started or still has a per-frame call; a
  // structural pass skips the search.
  for (size_t i = 0; i < components_.size() && !listed; ++i) {
    const Component* c = components_[i].get();
    if (!c->isBehaviour_ || !c->IsEnabled()) continue;
    const auto* b = static_cast<const Behaviour*>(c);
    listed = !b->started_ || b->frameCalls_ != 0;
  }
  if (listed) ++treeVersion_;
  // Awake once, then OnEnable / OnDisable whenever the effective state flips. The node's state in
  // the tree is asked again only after a callback that switched a node or moved one.
  bool nodeLive = ActiveInHierarchy();
  uint64_t seen = activationChanges_;
  // Callbacks may call SetActive or move nodes, which raises activationChanges_. Comparing the
  // counter avoids a walk to the root after each callback that changed nothing.
  auto recheck = [&] {
    if (activationChanges_ == seen) return;
    seen = activationChanges_;
    nodeLive = ActiveInHierarchy();
  };
  // Walks by index because a callback may add a component to this node, and the growing vector
  // would invalidate iterators.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    bool live = nodeLive && c->IsEnabled();
    if (live && !c->awoken_) {
      // The flag is set before the call, so a nested pass started from inside Awake does not send
      // Awake again. The same goes for enableSent_ below.
      c->awoken_ = true;
      c->Awake();
      recheck();
      // Awake may have disabled its own component or switched the node off, so the state is worked
      // out again before OnEnable is considered.
      live = nodeLive && c->IsEnabled();
    }
    if (live != c->enableSent_) {
      c->enableSent_ = live;
      if (live)
        c->OnEnable();
      else
        c->OnDisable();
      recheck();
    }
  }
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->PropagateActivation(structural);
}

Node* Node::AddChild(std::unique_ptr<Node> child, int index) {
  assert(child && !child->parent_);
  Node* raw = child.get();
  raw->parent_ = this;
  ++activationChanges_;
  if (index < 0 || index >= static_cast<int>(children_.size()))
    children_.push_back(std::move(child));
  else
    children_.insert(children_.begin() + index, std::move(child));
  // Runs after the child is linked, so components woken here already see their new parent and its
  // active state.
  raw->PropagateActivation();
  return raw;
}

Node* Node::CreateChild(std::string name) { return AddChild(std::make_unique<Node>(std::move(name))); }

std::unique_ptr<Node> Node::Detach() {
  if (!parent_) return nullptr;
  auto& sib = parent_->children_;
  auto it = std::find_if(sib.begin(), sib.end(), [this](auto& p) { return p.get() == this; });
  assert(it != sib.end());
  // Ownership is taken out of the slot before the erase; otherwise erasing it would delete this
  // node.
  std::unique_ptr<Node> self = std::move(*it);
  sib.erase(it);
  parent_ = nullptr;
  ++activationChanges_;
  // The node now counts as a root, so a subtree silenced only by an inactive ancestor wakes up
  // here.
  PropagateActivation();
  return self;
}

void Node::SetParent(Node* parent, bool keepWorld) {
  assert(parent && parent != this && !parent->IsDescendantOf(this));
  if (parent == parent_) return;
  // World values are read while the old parent is still linked, as they depend on its chain.
  Affine world = WorldMatrix();
  Vec2 lossy = LossyScale();
  float worldRot = localRotation;
  for (Node* n = parent_; n; n = n->parent_) worldRot += n->localRotation;
  std::unique_ptr<Node> self;
  if (parent_) {
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [this](auto& p) { return p.get() == this; });
    self = std::move(*it);
    // Unlinked by hand rather than through Detach, so no activation pass runs in between: a node
    // active under both parents gets no OnDisable and OnEnable pair from the move.
    sib.erase(it);
    parent_ = nullptr;
  } else {
    assert(false && "SetParent on a root node: use AddChild");
    return;
  }
  if (keepWorld) {
    Affine inv = parent->WorldMatrix().Inverse();
    Vec2 p = inv.Apply({world.tx, world.ty});
    localPosition = {p.x, p.y, localPosition.z};
    Vec2 ps = parent->LossyScale();
    // Divides the old accumulated scale by the new parent's: 2 under a parent of 4 gives 0.5. An
    // axis the parent flattens to 0 gets 0 instead of a division by zero.
    localScale = {ps.x != 0 ? lossy.x / ps.x : 0, ps.y != 0 ? lossy.y / ps.y : 0, localScale.z};
    float parentRot = 0;
    for (Node* n = parent; n; n = n->parent_) parentRot += n->localRotation;
    // Angles add along the chain, so 30 degrees in the world under a parent turned by 10 leaves 20
    // locally.
    localRotation = worldRot - parentRot;
  }
  parent->AddChild(std::move(self));
}

int Node::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  for (size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == this) return static_cast<int>(i);
  return 0;
}

void Node::SetSiblingIndex(int index) {
  if (!parent_) return;
  ++treeVersion_;
  auto& sib = parent_->children_;
  int cur = GetSiblingIndex();
  std::unique_ptr<Node> self = std::move(sib[cur]);
  sib.erase(sib.begin() + cur);
  // The index counts after removal: moving A to 2 in A B C D leaves B C D, then gives B C A D.
  // Negative or too large values append.
  if (index < 0 || index >= static_cast<int>(sib.size()))
    sib.push_back(std::move(self));
  else
    sib.insert(sib.begin() + index, std::move(self));
}

// Empty steps are skipped, so "A//B" equals "A/B" and an empty path returns this node. There is no
// backtracking: if the first "A" lacks a "B", a second "A" is not tried.
Node* Node::Find(std::string_view path) const {
  const Node* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const Node* next = nullptr;
    for (auto& ch : cur->children_)
      if (ch->name_ == part) {
        next = ch.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Node*>(cur);
}

Node* Node::FindDeep(std::string_view name) const {
  for (auto& ch : children_) {
    if (ch->name_ == name) return ch.get();
    if (Node* n = ch->FindDeep(name)) return n;
  }
  return nullptr;
}

// Starts at the parent, so a node is not its own descendant; SetParent checks that case
// separately.
bool Node::IsDescendantOf(const Node* ancestor) const {
  for (const Node* n = parent_; n; n = n->parent_)
    if (n == ancestor) return true;
  return false;
}

std::string Node::Path() const {
  std::string p = name_;
  for (const Node* n = parent_; n; n = n->parent_) p = n->name_ + "/" + p;
  return p;
}

Affine Node::LocalMatrix() const {
  if (localRotation == 0) {
    // Most nodes are not turned: Affine::TRS's matrix without the sine and cosine (cos 0 is 1 and
    // sin of a signed zero is that zero, so every bit is the same).
    const float r = localRotation * 3.14159265358979f / 180.f;
    return {localScale.x, r * localScale.x, -r * localScale.y, localScale.y, localPosition.x, localPosition.y};
  }
  return Affine::TRS({localPosition.x, localPosition.y}, localRotation, {localScale.x, localScale.y});
}

Affine Node::WorldMatrix() const {
  Affine m = LocalMatrix();
  // Each parent's matrix goes on the left, so a point passes through the innermost transform
  // first.
  for (const Node* n = parent_; n; n = n->parent_) m = n->LocalMatrix() * m;
  return m;
}

Vec3 Node::WorldPosition() const {
  Affine m = WorldMatrix();
  float z = localPosition.z;
  // Depth is a plain sum of the z offsets, untouched by scale or rotation.
  for (const Node* n = parent_; n; n = n->parent_) z += n->localPosition.z;
  return {m.tx, m.ty, z};
}

void Node::SetWorldPosition(Vec3 p) {
  float pz = 0;
  for (const Node* n = parent_; n; n = n->parent_) pz += n->localPosition.z;
  if (!parent_) {
    localPosition = p;
    return;
  }
  Vec2 l = parent_->WorldMatrix().Inverse().Apply({p.x, p.y});
  // Takes off the ancestors' summed z: a target of 5 under offsets 2 and 1 stores 2.
  localPosition = {l.x, l.y, p.z - pz};
}

Vec2 Node::LossyScale() const {
  Vec2 s{localScale.x, localScale.y};
  for (const Node* n = parent_; n; n = n->parent_) s = {s.x * n->localScale.x, s.y * n->localScale.y};
  return s;
}

void Node::Attach(std::unique_ptr<Component> c) {
  ++treeVersion_;
  c->node_ = this;
  components_.push_back(std::move(c));
  Component* raw = components_.back().get();
  // On an inactive node or with a disabled component nothing is sent now; a later
  // PropagateActivation sends the first Awake.
  if (raw->IsActiveAndEnabled()) {
    raw->awoken_ = true;
    raw->Awake();
    // Awake may have switched the component off, or toggled it so that a nested pass already sent
    // OnEnable; both are checked to avoid a wrong or second call.
    if (raw->IsActiveAndEnabled() && !raw->enableSent_) {
      raw->enableSent_ = true;
      raw->OnEnable();
    }
  }
}

void Node::RemoveComponent(Component* component) {
  auto it = std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == component; });
  if (it == components_.end()) return;
  ++treeVersion_;
  if ((*it)->enableSent_) (*it)->OnDisable();
  // A component that never woke gets no OnDestroy, so the hook can count on Awake having run.
  if ((*it)->awoken_) (*it)->OnDestroy();
  components_.erase(it);
}

void Node::SendDestroy() {
  for (auto& ch : children_) ch->SendDestroy();
  for (auto& c : components_) {
    if (c->enableSent_) {
      // Cleared so that the activation pass in Detach, which follows in DestroyImmediate, does not
      // send OnDisable a second time.
      c->enableSent_ = false;
      c->OnDisable();
    }
    if (c->awoken_) c->OnDestroy();
  }
}

void Node::Destroy() {
  // Keeps a node from being queued twice when Destroy is called again before the queue is worked
  // off.
  if (destroyPending_) return;
  if (Runtime* rt = Runtime::Current()) {
    destroyPending_ = true;
    rt->QueueDestroy(this);
  } else {
    DestroyImmediate();
  }
}

// With a parent, the pointer returned by Detach goes out of scope at once and frees this node, so
// nothing may touch members after that statement.
void Node::DestroyImmediate() {
  SendDestroy();
  // Inactive from here on: detaching must not wake the destroyed subtree again (OnEnable after
  // OnDestroy).
  active_ = false;
  ++activationChanges_;
  // A parentless node is owned by whoever created it (a test, the runtime's roots): only the
  // destroy messages are sent, the owner frees it.
  if (parent_) auto self = Detach();
}

void Node::DontDestroyOnLoad() {
  // Without a running runtime this does nothing.
  if (Runtime* rt = Runtime::Current()) rt->MakePersistent(this);
}

void Destroy(Node* node) {
  if (node) node->Destroy();
}

}  // namespace Engine
