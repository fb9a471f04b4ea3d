#include "app/Scenes.h"

#include "board/PuzzleMatchManager.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "flow/GameScene.h"
#include "framework/Gallery.h"

namespace App {

namespace Scenes = Tilecraft::Game::Scenes;

std::string RegisterScenes(Engine::Runtime& rt, const AppOptions& options) {
  rt.RegisterScene("Title", BuildTitleScene);
  rt.RegisterScene(Scenes::kGameSceneName, [](Engine::Node& root) {
    std::string error;
    Scenes::BuildGameScene(root, error);
  });
  RegisterMapPlaceholder(rt);
  if (options.gallery) return Framework::RegisterGalleryScene(rt);
  if (!options.levelFile.empty() || options.level > 0) {
    Tilecraft::Game::Common::PuzzleMatchManager::Instance().lastSelectedLevel = options.level > 0 ? options.level : 1;
    Scenes::NextGameSceneOptions().levelFile = options.levelFile;
    return Scenes::kGameSceneName;
  }
  return "Title";
}

}  // namespace App
