/*
 * Builds objects with a factory, tags each with a PoolObject, and switches them between handed out
 * and pooled. A new object goes through the ordinary return path first, so GetObject treats new
 * and reused ones alike. The list holds weak references: an object destroyed elsewhere is skipped,
 * and its entry stays until DestroyAllObjects clears the list.
 */
#include "framework/ObjectPool.h"

#include "engine/CanvasGroup.h"
#include "engine/Log.h"
#include "engine/Template.h"

namespace Common::GameCore {

ObjectPool::ObjectPool(Factory objectTemplate, int initialCount, Engine::Node* parent, PoolBehaviour behaviour)
    : objectTemplate_(std::move(objectTemplate)), parent_(parent), poolBehaviour_(behaviour) {
  // A factory that makes nothing is not reported here; the pool just starts with fewer objects.
  for (int i = 0; i < initialCount; ++i) CreateObject();
}

ObjectPool::ObjectPool(const std::string& templatePath, int initialCount, Engine::Node* parent, PoolBehaviour behaviour)
    : ObjectPool(
          [templatePath](Engine::Node* p) {
            // The path is captured by value because the factory is kept for the pool's life and
            // runs again whenever the pool is empty.
            return Engine::TemplateRegistry::Instance().Instantiate(std::string_view(templatePath), p);
          },
          initialCount, parent, behaviour) {}

// Leaves the nodes alone, since the pool refers to them only weakly.
ObjectPool::~ObjectPool() = default;

Engine::Node* ObjectPool::CreateObject() {
  Engine::Node* parent = parent_.Get();
  Engine::Node* obj = objectTemplate_ ? objectTemplate_(parent) : nullptr;
  if (!obj) return nullptr;
  auto* po = obj->AddComponent<PoolObject>();
  po->pool = this;
  if (poolBehaviour_ == PoolBehaviour::CanvasGroup) {
    // A group already on the template is reused, so the object does not get a second one.
    po->canvasGroup = obj->GetComponent<Engine::CanvasGroup>();
    if (!po->canvasGroup) po->canvasGroup = obj->AddComponent<Engine::CanvasGroup>();
  }
  poolObjects_.emplace_back(po);
  // Hides the object, sets isInPool and puts it under the pool's parent, so GetObject can hand it
  // out.
  ReturnObjectToPool(obj);
  return obj;
}

void ObjectPool::Show(PoolObject& po) {
  Engine::Node* obj = po.GetNode();
  if (poolBehaviour_ == PoolBehaviour::CanvasGroup && po.canvasGroup) {
    po.canvasGroup->alpha = 1;
    po.canvasGroup->interactable = true;
    po.canvasGroup->blocksRaycasts = true;
  } else {
    obj->SetActive(true);
  }
}

void ObjectPool::Hide(PoolObject& po) {
  Engine::Node* obj = po.GetNode();
  if (poolBehaviour_ == PoolBehaviour::CanvasGroup && po.canvasGroup) {
    po.canvasGroup->alpha = 0;
    po.canvasGroup->interactable = false;
    po.canvasGroup->blocksRaycasts = false;
  } else {
    obj->SetActive(false);
  }
}

// Linear search over all entries; it skips dead ones, objects in use and nodes waiting to be
// destroyed. Only when none is left does it create an object and set created.
Engine::Node* ObjectPool::GetObject(bool& created) {
  created = false;
  PoolObject* found = nullptr;
  for (auto& w : poolObjects_)
    if (PoolObject* po = w.Get(); po && po->isInPool && !po->GetNode()->IsDestroyPending()) {
      found = po;
      break;
    }
  if (!found) {
    Engine::Node* obj = CreateObject();
    if (!obj) return nullptr;
    created = true;
    found = obj->GetComponent<PoolObject>();
  }
  // Cancels a timer left from an earlier use, which could otherwise take the object away from its
  // new user.
  found->lifeSequence.Stop();
  found->lifeSequence = {};
  Show(*found);
  found->isInPool = false;
  return found->GetNode();
}

Engine::Node* ObjectPool::GetObject() {
  bool created;
  return GetObject(created);
}

Engine::Node* ObjectPool::GetObject(Engine::Node* parent, bool& created) {
  Engine::Node* obj = GetObject(created);
  // With a null parent the object stays under the pool's own parent.
  if (obj && parent) obj->SetParent(parent, false);
  return obj;
}

Engine::Node* ObjectPool::GetObject(Engine::Node* parent) {
  bool created;
  return GetObject(parent, created);
}

void ObjectPool::ReturnObjectToPool(Engine::Node* obj) {
  if (!obj) return;
  auto* po = obj->GetComponent<PoolObject>();
  if (!po) {
    Engine::Log::Warning("ReturnObjectToPool: " + obj->Path() + " belongs to no pool");
    return;
  }
  // An object returned early must lose its timer, or the timer would fire during a later use.
  po->lifeSequence.Stop();
  po->lifeSequence = {};
  if (Engine::Node* parent = parent_.Get(); parent && obj->Parent() != parent) obj->SetParent(parent, false);
  Hide(*po);
  po->isInPool = true;
}

// A child without a PoolObject is only logged by ReturnObjectToPool and stays where it is.
void ObjectPool::ReturnChildObjectsToPool(Engine::Node* node) {
  if (!node) return;
  // Returning moves children away, so walk from the end.
  for (size_t i = node->ChildCount(); i-- > 0;)
    if (i < node->ChildCount()) ReturnObjectToPool(node->Child(i));
}

void ObjectPool::ReturnAllObjectsToPool() {
  for (auto& w : poolObjects_)
    if (PoolObject* po = w.Get()) ReturnObjectToPool(po->GetNode());
}

// Destroys objects in use as well as pooled ones. The pool itself stays usable: the next GetObject
// finds an empty list and creates a new object.
void ObjectPool::DestroyAllObjects() {
  for (auto& w : poolObjects_)
    if (PoolObject* po = w.Get()) po->GetNode()->Destroy();
  poolObjects_.clear();
}

Engine::Node* ObjectPool::CreatePoolContainer(Engine::Node* parent, const std::string& name) {
  if (!parent) return nullptr;
  Engine::Node* n = parent->CreateChild(name);
  n->SetActive(false);
  return n;
}

std::vector<Engine::Node*> ObjectPool::Objects() const {
  std::vector<Engine::Node*> out;
  for (auto& w : poolObjects_)
    if (PoolObject* po = w.Get()) out.push_back(po->GetNode());
  return out;
}

}  // namespace Common::GameCore
