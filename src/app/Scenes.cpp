#include "app/Scenes.h"

#include "app/StartupScenes.h"

#include "board/GameBoard.h"
#include "editor/EditorScene.h"
#include "economy/LivesSystem.h"
#include "economy/PlayerPrefsMgr.h"
#include "engine/Log.h"
#include "engine/Store.h"
#include "host/Statistic.h"
#include "engine/Runtime.h"
#include "flow/PlayScene.h"
#include "framework/Gallery.h"

namespace App {

namespace Scenes = Tilecraft::Game::Scenes;

// Every start of an attempt, a retry too, is counted and costs one life.
void StartAttempt(int levelId) {
  int next = static_cast<int>(Engine::Store::Shared().GetInt("next_level", 0));
  auto& prefs = Brightvale::PlayerPrefsMgr::Instance();
  prefs.AddPlayCount(levelId);
  Brightvale::Statistic::Upload(Brightvale::Statistic::LiveCost(), std::to_string(prefs.GetPlayCount(levelId)),
                                std::string(Brightvale::Name(next == levelId ? Brightvale::LiveCostTabType::LatestLevel
                                                                            : Brightvale::LiveCostTabType::ClearedLevel)),
                                std::to_string(levelId));
  Brightvale::LivesSystem::Instance().RemoveLife();
}

bool OpensDirectly(const AppOptions& options) {
  return options.gallery || options.editor || options.level > 0 || !options.levelFile.empty() || !options.replay.empty();
}

std::string RegisterScenes(Engine::Runtime& rt, const AppOptions& options) {
  rt.RegisterScene(Common::GameCore::InitMgr::kSceneName,
                   [](Engine::Node& root) { root.CreateChild("InitMgr")->AddComponent<Common::GameCore::InitMgr>(); });
  rt.RegisterScene(Brightvale::Splash::SplashMgr::kSceneName, [](Engine::Node& root) {
    root.CreateChild("SplashMgr")->AddComponent<Brightvale::Splash::SplashMgr>();
  });
  RegisterMapPlaceholder(rt);
  rt.RegisterScene("Game", [](Engine::Node& root) {
    std::string error;
    auto* board = Scenes::BuildPlayScene(root, Scenes::NextPlaySceneOptions(), error);
    if (board && board->level) StartAttempt(board->level->id);
  });
  if (options.gallery) return Framework::RegisterGalleryScene(rt);
  if (options.editor) {
    Editor::RegisterEditorScene(rt, options.editorFile);
    return Editor::kSceneName;
  }
  if (!options.levelFile.empty() || options.level > 0) {
    Scenes::NextPlaySceneOptions().level = options.level > 0 ? options.level : 1;
    Scenes::NextPlaySceneOptions().levelFile = options.levelFile;
    return "Game";
  }
  return Common::GameCore::InitMgr::kSceneName;
}

}  // namespace App
