// The framework's object pool: instances of one template, handed out and taken back instead of
// being made and destroyed each time (reward effects, goal icons, list items).
//
// Two ways to hide a returned object (PoolBehaviour): deactivate it (0), or keep it active and
// make its UI group invisible and deaf (alpha 0, no interaction, no hit-testing) (1), which keeps
// layouts and running sequences on the object alive.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Sequence.h"
#include "engine/Weak.h"

namespace Engine {
class CanvasGroup;
}

namespace Common::GameCore {

enum class PoolBehaviour { Deactivate = 0, CanvasGroup = 1 };

class ObjectPool;

// Attached to each pooled object by its pool.
class PoolObject : public Engine::Component {
 public:
  bool isInPool = false;
  Engine::Weak<ObjectPool> pool;
  Engine::CanvasGroup* canvasGroup = nullptr;  // mode 1 only
  Engine::SequenceHandle lifeSequence;         // a pending timed return (ResMgr::GetObjectFromPool)
};

class ObjectPool {
 public:
  // Makes one instance under the given parent (a template instantiation); null on failure.
  using Factory = std::function<Engine::Node*(Engine::Node* parent)>;

  // Creates `initialCount` objects at once, all in the pool, under parent.
  ObjectPool(Factory objectTemplate, int initialCount, Engine::Node* parent, PoolBehaviour behaviour);
  // The template at a content path.
  ObjectPool(const std::string& templatePath, int initialCount, Engine::Node* parent, PoolBehaviour behaviour);
  ~ObjectPool();
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  std::weak_ptr<void> LifeToken() const { return life_.Token(); }

  // The first pooled object in creation order, or a new one; made visible. Null when the template
  // makes nothing.
  Engine::Node* GetObject();
  Engine::Node* GetObject(bool& created);
  // The same, moved under parent keeping its local placement.
  Engine::Node* GetObject(Engine::Node* parent);
  Engine::Node* GetObject(Engine::Node* parent, bool& created);
  // Hides obj and puts it back under the pool's parent; an object of no pool is a logged warning.
  void ReturnObjectToPool(Engine::Node* obj);
  // Returns node's children, last child first.
  void ReturnChildObjectsToPool(Engine::Node* node);
  void ReturnAllObjectsToPool();
  void DestroyAllObjects();
  // An inactive child of that name under parent.
  static Engine::Node* CreatePoolContainer(Engine::Node* parent, const std::string& name);

  PoolBehaviour Behaviour() const { return poolBehaviour_; }
  Engine::Node* Parent() const { return parent_.Get(); }
  // Live objects of the pool (in and out), in creation order.
  std::vector<Engine::Node*> Objects() const;

 private:
  Engine::Node* CreateObject();
  void Show(PoolObject& po);
  void Hide(PoolObject& po);

  Factory objectTemplate_;
  std::vector<Engine::Weak<PoolObject>> poolObjects_;
  Engine::Weak<Engine::Node> parent_;
  PoolBehaviour poolBehaviour_;
  Engine::Lifetime life_;
};

}  // namespace Common::GameCore
