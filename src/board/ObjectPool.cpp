/*
 * Keeps built nodes alive for reuse instead of destroying them. Create makes a node under the
 * pool's own node and records it for good, while Take and ReturnPooled move it off and onto the
 * idle stack. The idle flag and the stack must change together, since the flag is what stops a
 * second return from pushing a node twice. The stack is last in, first out.
 */
#include "board/ObjectPool.h"

#include <algorithm>
#include <tuple>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace Tilecraft::Core {
namespace {
// Every piece taken or returned comes here: the instance's IPoolable components were listed when
// it was made (a pooled instance keeps the components its builder gave it).
void Notify(const PooledObject& pooled, bool activated) {
  for (auto* p : pooled.poolables) activated ? p->OnActivated() : p->OnDeactivated();
}
}  // namespace

void AutoKillPooled::Update() {
  accTime += Engine::Time().deltaTime;
  // The small tolerance absorbs float rounding: with time 2, a sum of 1.9999995 already counts as
  // reached and costs no extra frame.
  if (accTime + 1e-6f >= time) ObjectPool::Return(GetNode());
}

Engine::Node* ObjectPool::Create() {
  std::unique_ptr<Engine::Node> made = builder ? builder() : std::make_unique<Engine::Node>("PooledObject");
  // Switched off before it joins the tree, so a new instance starts in the same state as an idle
  // one and Take can activate both alike.
  made->SetActive(false);
  auto* pooled = made->GetComponent<PooledObject>();
  if (!pooled) pooled = made->AddComponent<PooledObject>();
  pooled->pool = this;
  for (auto& c : made->Components())
    if (auto* p = dynamic_cast<IPoolable*>(c.get())) pooled->poolables.push_back(p);
  Engine::Node* node = GetNode()->AddChild(std::move(made));
  all_.push_back(node);
  allPooled_.push_back(pooled);
  return node;
}

void ObjectPool::Initialize() {
  Reset();
  // Counts from what already exists, so a repeated call only tops up: with initialSize 20 and 16
  // made, it adds 4; with 23 made, none.
  for (int i = static_cast<int>(all_.size()); i < initialSize; ++i) {
    Engine::Node* n = Create();
    auto* pooled = n->GetComponent<PooledObject>();
    pooled->idle = true;
    instances_.push_back({n, pooled});
  }
  activeNum_ = 0;
}

Engine::Node* ObjectPool::GetObject() { return Take()->GetNode(); }

PooledObject* ObjectPool::Take() {
  Engine::Node* node;
  PooledObject* pooled;
  if (instances_.empty()) {
    node = Create();
    pooled = node->GetComponent<PooledObject>();
  } else {
    std::tie(node, pooled) = instances_.back();
    instances_.pop_back();
  }
  pooled->idle = false;
  node->SetActive(true);
  Notify(*pooled, true);
  ++activeNum_;
  return pooled;
}

void ObjectPool::ReturnObject(Engine::Node* object) {
  if (!object) return;
  ReturnPooled(object, object->GetComponent<PooledObject>());
}

void ObjectPool::ReturnPooled(Engine::Node* object, PooledObject* pooled) {
  if (!pooled || pooled->pool != this || pooled->idle) return;
  // The reverse of Take's order: the components are told while the node is still active, and only
  // then is it hidden.
  Notify(*pooled, false);
  object->SetActive(false);
  pooled->idle = true;
  instances_.push_back({object, pooled});
  --activeNum_;
}

void ObjectPool::Reset() {
  // In creation order, as returning each one would; the idle ones are passed over at once.
  for (size_t i = 0; i < all_.size(); ++i)
    if (!allPooled_[i]->idle) ReturnPooled(all_[i], allPooled_[i]);
}

void ObjectPool::Return(PooledObject& pooled) {
  if (pooled.pool) pooled.pool->ReturnPooled(pooled.GetNode(), &pooled);
}

// True means the object has a pool, not that it was handed out: an already idle one also gives
// true.
bool ObjectPool::Return(Engine::Node* object) {
  if (!object) return false;
  auto* pooled = object->GetComponent<PooledObject>();
  if (!pooled || !pooled->pool) {
    Engine::Log::Warning("Object " + object->Name() + " belongs to no pool");
    return false;
  }
  pooled->pool->ReturnPooled(object, pooled);
  return true;
}

}  // namespace Tilecraft::Core
