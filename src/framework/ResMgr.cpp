/*
 * Puts the engine's loaders behind one singleton and keeps one ObjectPool per template path. The
 * first request for a path creates its pool under a holder beneath a lasting "pool" node, and
 * later requests reuse it. An object finds its way back through the pool reference in its
 * PoolObject, so recycling needs no path. The pools are only valid while that node lives, which is
 * why lookups call Container first.
 */
#include "framework/ResMgr.h"

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Sprite.h"
#include "engine/Template.h"

namespace Common::GameCore {
namespace {

// Takes its arguments by value because the coroutine outlives the call that starts it. The weak
// reference covers a node destroyed during the wait.
Engine::Sequence RecycleAfter(Engine::Weak<Engine::Node> obj, double seconds) {
  co_await Engine::WaitSeconds(seconds);
  if (Engine::Node* n = obj.Get()) ResMgr::Instance().RecycleObject(n);
}

// True as soon as one content root has the folder. The error_code overload turns a file system
// error into "not found" instead of an exception.
bool FolderExists(const std::string& path) {
  if (!Engine::Resources::IsSafePath(path)) return false;
  for (const auto& root : Engine::Resources::Roots()) {
    std::error_code ec;
    if (std::filesystem::is_directory(root / path, ec)) return true;
  }
  return false;
}

}  // namespace

std::shared_ptr<Engine::Sprite> SpriteAtlas::GetSprite(std::string_view name) const {
  // Checking first keeps a missing sprite from reaching the loader, so the caller can fall back
  // quietly.
  if (!HasSprite(name)) return nullptr;
  return Engine::Sprites::Load(path + "/" + std::string(name));
}

bool SpriteAtlas::HasSprite(std::string_view name) const {
  return !name.empty() && Engine::Sprites::Exists(path + "/" + std::string(name));
}

ResMgr& ResMgr::Instance() {
  static ResMgr instance;
  return instance;
}

Engine::Node* ResMgr::LoadTemplate(const std::string& path, Engine::Node* parent) {
  return Engine::TemplateRegistry::Instance().Instantiate(std::string_view(path), parent);
}

std::shared_ptr<Engine::AudioClip> ResMgr::LoadClip(const std::string& path) { return Engine::Audio::LoadClip(path); }

std::optional<std::string> ResMgr::LoadData(const std::string& path) { return Engine::Resources::TryLoadText(path); }

std::optional<SpriteAtlas> ResMgr::LoadAtlas(const std::string& tag) {
  // The tag "Common" gives "UI/Atlas/Common"; LoadSpriteWithAtlas, by contrast, takes the whole
  // path.
  std::string path = "UI/Atlas/" + tag;
  if (!FolderExists(path)) return std::nullopt;
  return SpriteAtlas{path};
}

std::shared_ptr<Engine::Sprite> ResMgr::LoadSpriteWithAtlas(const std::string& atlasPath,
                                                            const std::string& spriteName) {
  SpriteAtlas atlas{atlasPath};
  if (auto s = atlas.GetSprite(spriteName)) return s;
  // A wrong atlas path also ends here, since the folder itself is not checked.
  Engine::Log::Warning("sprite " + spriteName + " is not in the atlas " + atlasPath);
  return nullptr;
}

std::vector<std::string> ResMgr::LoadAllTemplates(const std::string& folder) { return Engine::Resources::List(folder); }

Engine::Node* ResMgr::Container() {
  if (Engine::Node* c = container_.Get()) return c;
  // The pools died with their runtime (tests make one per case): start over.
  itemPool_.clear();
  Engine::Runtime* rt = Engine::Runtime::Current();
  if (!rt) return nullptr;
  Engine::Node* c = rt->CreateNode("pool");
  // Keeps the node across scene changes, and the pools with it.
  c->DontDestroyOnLoad();
  container_ = c;
  return c;
}

Engine::Node* ResMgr::GetObjectFromPool(const std::string& path, Engine::Node* parent, float life) {
  Engine::Node* container = Container();
  if (!container) return nullptr;
  auto it = itemPool_.find(path);
  if (it == itemPool_.end()) {
    // Tested before the pool is made, so a wrong path leaves no entry in itemPool_.
    if (!Engine::Resources::FindFile(path, {".json"})) {
      Engine::Log::Error("GetObjectFromPool: no template at " + path);
      return nullptr;
    }
    Engine::Node* holder = ObjectPool::CreatePoolContainer(container, "pool_container");
    // The pool starts with one instance, which the GetObject call below normally hands out.
    it = itemPool_.emplace(path, std::make_unique<ObjectPool>(path, 1, holder, PoolBehaviour::Deactivate)).first;
  }
  Engine::Node* obj = it->second->GetObject(parent);
  // GetObject has already cancelled any older timer. Storing the new handle in the PoolObject lets
  // an early return cancel this one too.
  if (obj && life > 0) {
    if (auto* po = obj->GetComponent<PoolObject>())
      po->lifeSequence = Engine::StartSequence(obj, RecycleAfter(Engine::Weak<Engine::Node>(obj), life));
  }
  return obj;
}

void ResMgr::RecycleObject(Engine::Node* obj) {
  if (!obj) return;
  auto* po = obj->GetComponent<PoolObject>();
  // The pool reference is weak, so an object that outlived its pool is destroyed below.
  if (po && po->pool) {
    po->pool->ReturnObjectToPool(obj);
    return;
  }
  obj->Destroy();
}

ObjectPool* ResMgr::GetPool(const std::string& path) {
  // Called for its side effect: it clears pools whose container is gone before the lookup.
  Container();
  auto it = itemPool_.find(path);
  return it == itemPool_.end() ? nullptr : it->second.get();
}

}  // namespace Common::GameCore
