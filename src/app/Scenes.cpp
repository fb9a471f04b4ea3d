#include "app/Scenes.h"

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "flow/PlayScene.h"
#include "framework/Gallery.h"

namespace App {

namespace Scenes = Tilecraft::Game::Scenes;

std::string RegisterScenes(Engine::Runtime& rt, const AppOptions& options) {
  rt.RegisterScene("Title", BuildTitleScene);
  rt.RegisterScene("Game", [](Engine::Node& root) {
    std::string error;
    Scenes::BuildPlayScene(root, Scenes::NextPlaySceneOptions(), error);
  });
  if (options.gallery) return Framework::RegisterGalleryScene(rt);
  if (!options.levelFile.empty() || options.level > 0) {
    Scenes::NextPlaySceneOptions().level = options.level > 0 ? options.level : 1;
    Scenes::NextPlaySceneOptions().levelFile = options.levelFile;
    return "Game";
  }
  return "Title";
}

}  // namespace App
