#include "app/Scenes.h"

#include "app/StartupScenes.h"

#include "board/GameBoard.h"
#include "board/PuzzleMatchManager.h"
#include "economy/LivesSystem.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/ViewControl.h"
#include "editor/EditorScene.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Store.h"
#include "engine/Template.h"
#include "flow/GameScene.h"
#include "flow/LevelScene.h"
#include "flow/ScenePopups.h"
#include "framework/Gallery.h"
#include "framework/Toast.h"
#include "host/AdvertisementManager.h"
#include "host/Statistic.h"

namespace App {

namespace Scenes = Tilecraft::Game::Scenes;

// A damaged store that was put back (or could not be) is told once, on the first scene shown.
void TellStoreRecovery() { Brightvale::Toast::Open(Engine::Store::Shared().TakeRecoveryNotice()); }

bool OpensDirectly(const AppOptions& options) {
  return options.gallery || options.editor || options.map || options.daily || options.level > 0 ||
         !options.levelFile.empty() || !options.replay.empty();
}

std::string RegisterScenes(Engine::Runtime& rt, const AppOptions& options) {
  // Without a window nothing is seen (--screenshot needs the window): the board spawns no effects.
  Scenes::NextGameSceneOptions().effects = !options.headless;
  rt.RegisterScene(Common::GameCore::InitMgr::kSceneName,
                   [](Engine::Node& root) { root.CreateChild("InitMgr")->AddComponent<Common::GameCore::InitMgr>(); });
  rt.RegisterScene(Brightvale::Splash::SplashMgr::kSceneName, [](Engine::Node& root) {
    root.CreateChild("SplashMgr")->AddComponent<Brightvale::Splash::SplashMgr>();
    TellStoreRecovery();
  });
  rt.RegisterScene(Scenes::kGameSceneName, [](Engine::Node& root) {
    std::string error;
    Scenes::BuildGameScene(root, error);
    TellStoreRecovery();
  });
  Scenes::RegisterFlowComponents(Engine::TemplateRegistry::Instance());
  Scenes::RegisterMapComponents(Engine::TemplateRegistry::Instance());
  rt.RegisterScene("LevelScene", [](Engine::Node& root) { Scenes::BuildLevelScene(root); });
  // Older roads back from a level still name the title; the map is where they lead now.
  rt.RegisterScene("Title", [](Engine::Node& root) { Scenes::BuildLevelScene(root); });
  if (options.map) {
    // The door stands for the start-up scenes, whose end counts an entry into the game.
    Brightvale::ViewControl::Instance().OnGameEnter();
    return "LevelScene";
  }
  if (options.gallery) return Framework::RegisterGalleryScene(rt);
  if (options.daily) return RegisterDailyDoor(rt);
  if (options.editor) {
    Editor::RegisterEditorScene(rt, options.editorFile);
    return Editor::kSceneName;
  }
  if (!options.levelFile.empty() || options.level > 0) {
    Tilecraft::Game::Common::PuzzleMatchManager::Instance().lastSelectedLevel = options.level > 0 ? options.level : 1;
    Scenes::NextGameSceneOptions().levelFile = options.levelFile;
    // With a seed, the level lays its board out with a generator of its own, as the level
    // checker's bot does: nothing drawn before the level (start-up, host) changes the game, so a
    // bot's recording replays to its result.
    if (options.seed) {
      static Engine::Random boardRandom;
      boardRandom.Seed(*options.seed);
      Scenes::NextGameSceneOptions().random = &boardRandom;
    }
    return Scenes::kGameSceneName;
  }
  return Common::GameCore::InitMgr::kSceneName;
}

}  // namespace App
