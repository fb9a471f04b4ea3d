// The board core's stack-based object pools of pieces and effects. A pool owns a node; its
// instances are children of that node, made by the pool's builder (the board's are in Pools.cpp). Each instance carries
// a PooledObject naming its pool, so any piece can be returned without knowing its kind. Instances are hidden by
// deactivating them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Node.h"

namespace Tilecraft::Core {

class ObjectPool;

// Implemented by components that reset themselves when their object is taken from or given back
// to a pool (pieces make their image opaque, scale 1, rotation 0).
class IPoolable {
 public:
  virtual ~IPoolable() = default;
  virtual void OnActivated() {}
  virtual void OnDeactivated() {}
};

// Attached to every pooled instance.
class PooledObject final : public Engine::Component {
 public:
  ObjectPool* pool = nullptr;
  bool idle = false;  // on its pool's stack
  // The instance's IPoolable components, found once when the pool made it.
  std::vector<IPoolable*> poolables;
  // The instance's own part when its builder names one (a piece's Tile), so taking a piece needs
  // no search.
  Engine::Component* part = nullptr;
};

// Returns its object to its pool `time` seconds after it was enabled (effects).
class AutoKillPooled : public Engine::Behaviour {
 public:
  float time = 2.0f;
  float accTime = 0;
  void OnEnable() override { accTime = 0; }
  void Update() override;
};

class ObjectPool : public Engine::Component {
 public:
  // Builds one fresh instance (the "template"); the pool parents it and adds its PooledObject.
  using Builder = std::function<std::unique_ptr<Engine::Node>()>;

  Builder builder;
  int initialSize = 0;

  // Pre-creates initialSize inactive instances; ActiveNum = 0. Safe to call again (it first
  // returns everything handed out, so nothing is lost).
  void Initialize();
  // An idle instance (a new one when the stack is empty), activated; ActiveNum + 1.
  Engine::Node* GetObject();
  // Deactivates the instance and puts it back. Returning an instance that is already idle, or one
  // of another pool, changes nothing (a second return would otherwise count it twice).
  void ReturnObject(Engine::Node* object);
  // Takes back every instance handed out.
  void Reset();
  // Instances handed out.
  int ActiveNum() const { return activeNum_; }
  // Every instance of the pool, in creation order (the tutorial lifts children by index).
  const std::vector<Engine::Node*>& Instances() const { return all_; }

  // Returns a pooled object to whichever pool made it; false (and a warning) when it has none.
  static bool Return(Engine::Node* object);
  // The same for an instance whose PooledObject is known (no lookup).
  static void Return(PooledObject& pooled);
  // GetObject, answering the instance's PooledObject (its node is pooled->GetNode()).
  PooledObject* Take();

 private:
  Engine::Node* Create();
  // ReturnObject with the object's PooledObject already found.
  void ReturnPooled(Engine::Node* object, PooledObject* pooled);
  // Idle stack, each with its PooledObject (looking it up is a cast per component).
  std::vector<std::pair<Engine::Node*, PooledObject*>> instances_;
  std::vector<Engine::Node*> all_;
  std::vector<PooledObject*> allPooled_;  // each instance's PooledObject, in all_'s order
  int activeNum_ = 0;
};

}  // namespace Tilecraft::Core
