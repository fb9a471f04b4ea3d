// The scene tree: nodes with a transform, an active flag, ordered children, a tag, and attached
// components. Behaviours (components with Awake / Start / Update / OnDestroy) give nodes life.
//
// Ownership: a node owns its children and its components. Destroy() is deferred to the end of
// the frame, as the game expects ("destroyed objects are gone next frame"); DestroyImmediate()
// is for tests and teardown. Use Weak<T> to keep a reference that may outlive its object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Math.h"
#include "engine/Weak.h"

namespace Engine {

class Node;
class Runtime;
class IAlphaTarget;

class Component {
 public:
  virtual ~Component() = default;
  Node* GetNode() const { return node_; }
  std::weak_ptr<void> LifeToken() const { return life_.Token(); }
  // Enabled components take part in updates and drawing; disabling runs OnDisable.
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // True when enabled and the node is active in the hierarchy.
  bool IsActiveAndEnabled() const;
  // The component as something whose opacity can be set (null when it is not one): found without
  // a cast, since fades and animations ask every component of a subtree each frame.
  IAlphaTarget* AlphaTarget() const { return alphaTarget_; }

 protected:
  // Lifecycle hooks; all default to nothing.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  bool isBehaviour_ = false;             // set by Behaviour: the runtime finds behaviours without a cast
  IAlphaTarget* alphaTarget_ = nullptr;  // set by the components that are IAlphaTargets

 private:
  friend class Node;
  friend class Runtime;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableSent_ = false;  // OnEnable was sent and OnDisable not yet
  Lifetime life_;
};

// A component with per-frame logic.
class Behaviour : public Component {
 public:
  Behaviour() { isBehaviour_ = true; }
  virtual void Start() {}
  // The base versions are reached only by a class without that per-frame work: they note it, and
  // the runtime calls them no more (most pieces of a board have none, and frames are many).
  virtual void Update() { frameCalls_ &= ~kUpdateCall; }
  // Runs after every behaviour's Update and the timed sequences of the frame.
  virtual void LateUpdate() { frameCalls_ &= ~kLateUpdateCall; }
  bool HasStarted() const { return started_; }

 private:
  friend class Node;
  friend class Runtime;
  static constexpr uint8_t kUpdateCall = 1, kLateUpdateCall = 2;
  bool started_ = false;
  uint8_t frameCalls_ = kUpdateCall | kLateUpdateCall;
};

class Node {
 public:
  explicit Node(std::string name = "Node");
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  std::weak_ptr<void> LifeToken() const { return life_.Token(); }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  // Free-form layer number; the renderer draws world layers by sorting order, not by this.
  int layer = 0;

  // Active flags. A node is active in the hierarchy when it and all its ancestors are active.
  bool ActiveSelf() const { return active_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);

  // Hierarchy.
  Node* Parent() const { return parent_; }
  size_t ChildCount() const { return children_.size(); }
  // nullptr when out of range (never asserts: content indexes children).
  Node* Child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
  const std::vector<std::unique_ptr<Node>>& Children() const { return children_; }
  // Takes ownership; index -1 appends. Returns the child.
  Node* AddChild(std::unique_ptr<Node> child, int index = -1);
  Node* CreateChild(std::string name = "Node");
  // Moves this node under another parent (nullptr is not allowed: use Detach). With keepWorld the
  // world position, rotation and scale stay as they are.
  void SetParent(Node* parent, bool keepWorld = false);
  // Removes this node from its parent and hands over ownership.
  std::unique_ptr<Node> Detach();
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(-1); }
  // Descendant by slash path of names ("Panel/Slider/mask/fg"); the first match at each step.
  // nullptr when any step is missing.
  Node* Find(std::string_view path) const;
  // Depth-first search of the whole subtree (this node excluded) by name.
  Node* FindDeep(std::string_view name) const;
  bool IsDescendantOf(const Node* ancestor) const;
  // Slash path from the topmost ancestor, for log lines.
  std::string Path() const;

  // Transform (2D with a z for layering; rotation in degrees round z).
  Vec3 localPosition;
  Vec3 localScale{1, 1, 1};
  float localRotation = 0;
  Affine LocalMatrix() const;
  Affine WorldMatrix() const;
  Vec3 WorldPosition() const;
  void SetWorldPosition(Vec3 p);
  Vec2 LossyScale() const;

  // Components.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = As<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_) {
      if (!includeInactive && !ch->active_) continue;
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    for (auto& c : components_)
      if (auto* t = As<T>(c.get())) out.push_back(t);
    for (auto& ch : children_)
      if (includeInactive || ch->active_) ch->GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
      if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  // The component as a T, or null. A final component class is told by its exact type, which
  // costs a pointer comparison where a dynamic_cast walks the class tree (pieces look up their
  // renderer and animation on every move).
  template <class T>
  static T* As(Component* c) {
    if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>)
      return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else
      return dynamic_cast<T*>(c);
  }
  void RemoveComponent(Component* component);

  // Deferred destruction at the end of the frame (immediately when no runtime is running).
  void Destroy();
  bool IsDestroyPending() const { return destroyPending_; }
  // Destroys this node now: runs OnDestroy of its subtree and frees it. The node must not be used after.
  void DestroyImmediate();

  // Marks the node to survive scene changes (only for nodes at the top of a scene).
  void DontDestroyOnLoad();

  // Runtime-internal: sends Awake / OnEnable / OnDisable through the subtree after activation
  // changes. A structural change (parent, components, enabled flags) always tells the runtime to
  // collect its behaviours again; a node switched on or off only when it holds an enabled
  // behaviour the runtime would still call (not started, or with per-frame work).
  void PropagateActivation(bool structural = true);

  // Grows whenever any tree changes shape, order or components, or a node holding a behaviour the
  // runtime still calls is switched on or off: lets the runtime keep its list of behaviours to
  // update between changes.
  static uint64_t TreeVersion() { return treeVersion_; }

 private:
  friend class Runtime;
  void Attach(std::unique_ptr<Component> c);
  void SendDestroy();

  static inline uint64_t treeVersion_ = 0;
  // Grows whenever a node's own active flag or its parent changes: an activation pass asks its
  // node's state in the tree again only after a callback changed one.
  static inline uint64_t activationChanges_ = 0;
  std::string name_;
  std::string tag_;
  bool active_ = true;
  bool destroyPending_ = false;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Lifetime life_;
};

// Destroys a node at the end of the frame; a null node is ignored.
void Destroy(Node* node);

}  // namespace Engine
