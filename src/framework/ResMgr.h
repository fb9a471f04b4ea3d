// Packaged resources by content path, and object pools keyed by template path.
//
// Every loader answers null / nullopt for a missing resource after a logged warning naming the
// path (the engine's loaders log it); nothing here throws.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Node.h"
#include "engine/Weak.h"
#include "framework/ObjectPool.h"

namespace Engine {
class AudioClip;
class Sprite;
}  // namespace Engine

namespace Common::GameCore {

// A sprite atlas: a folder of sprites ("UI/Atlas/Common").
struct SpriteAtlas {
  std::string path;
  // The sprite of that name in the atlas; null when missing (quiet: callers fall back).
  std::shared_ptr<Engine::Sprite> GetSprite(std::string_view name) const;
  bool HasSprite(std::string_view name) const;
};

class ResMgr {
 public:
  static ResMgr& Instance();

  // A template instantiated under parent (the scene root when null); null when missing.
  Engine::Node* LoadTemplate(const std::string& path, Engine::Node* parent = nullptr);
  // UI templates are templates; the separate name says what the caller expects.
  Engine::Node* LoadUI(const std::string& path, Engine::Node* parent = nullptr) { return LoadTemplate(path, parent); }
  std::shared_ptr<Engine::AudioClip> LoadClip(const std::string& path);
  std::optional<std::string> LoadData(const std::string& path);
  // The atlas "UI/Atlas/" + tag; nullopt when no such folder exists.
  std::optional<SpriteAtlas> LoadAtlas(const std::string& tag);
  // The sprite in the atlas at exactly that path; null (logged) when missing.
  std::shared_ptr<Engine::Sprite> LoadSpriteWithAtlas(const std::string& atlasPath, const std::string& spriteName);
  // Content paths of every template directly under a folder.
  std::vector<std::string> LoadAllTemplates(const std::string& folder);

  // An instance of the template at path from its pool, placed under parent; with life > 0 it goes
  // back to its pool after that many seconds of scaled time. Null when the template is missing.
  Engine::Node* GetObjectFromPool(const std::string& path, Engine::Node* parent, float life = 0);
  // Back to its pool; an object of no pool is destroyed.
  void RecycleObject(Engine::Node* obj);
  // The pool of a path, or null.
  ObjectPool* GetPool(const std::string& path);

 private:
  Engine::Node* Container();

  Engine::Weak<Engine::Node> container_;
  std::map<std::string, std::unique_ptr<ObjectPool>> itemPool_;
};

}  // namespace Common::GameCore
