#include "app/Scenes.h"

#include "app/StartupScenes.h"

#include "board/GameBoard.h"
#include "economy/LivesSystem.h"
#include "economy/PlayerPrefsMgr.h"
#include "engine/Log.h"
#include "engine/Store.h"
#include "host/AdvertisementManager.h"
#include "host/Statistic.h"
#include "engine/Runtime.h"
#include "engine/Template.h"
#include "flow/LevelScene.h"
#include "flow/PlayScene.h"
#include "framework/Gallery.h"
#include "framework/Toast.h"

namespace App {

namespace Scenes = Tilecraft::Game::Scenes;

// Every start of an attempt, a retry too, is counted and costs one life, in one commit: a kill
// in between must not leave a counted attempt with its life unspent, or the other way round.
void StartAttempt(int levelId) {
  Engine::Store::Transaction attempt(Engine::Store::Shared());
  int next = static_cast<int>(Engine::Store::Shared().GetInt("next_level", 0));
  auto& prefs = Brightvale::PlayerPrefsMgr::Instance();
  prefs.AddPlayCount(levelId);
  Brightvale::Statistic::Upload(Brightvale::Statistic::LiveCost(), std::to_string(prefs.GetPlayCount(levelId)),
                                std::string(Brightvale::Name(next == levelId ? Brightvale::LiveCostTabType::LatestLevel
                                                                            : Brightvale::LiveCostTabType::ClearedLevel)),
                                std::to_string(levelId));
  Brightvale::LivesSystem::Instance().RemoveLife();
  Brightvale::AdvertisementManager::ShowFullAdvertisement("");
}

// A damaged store that was put back (or could not be) is told once, on the first scene shown.
void TellStoreRecovery() { Brightvale::Toast::Open(Engine::Store::Shared().TakeRecoveryNotice()); }

bool OpensDirectly(const AppOptions& options) {
  return options.gallery || options.level > 0 || !options.levelFile.empty() || !options.replay.empty();
}

std::string RegisterScenes(Engine::Runtime& rt, const AppOptions& options) {
  rt.RegisterScene(Common::GameCore::InitMgr::kSceneName,
                   [](Engine::Node& root) { root.CreateChild("InitMgr")->AddComponent<Common::GameCore::InitMgr>(); });
  rt.RegisterScene(Brightvale::Splash::SplashMgr::kSceneName, [](Engine::Node& root) {
    root.CreateChild("SplashMgr")->AddComponent<Brightvale::Splash::SplashMgr>();
    TellStoreRecovery();
  });
  rt.RegisterScene("Game", [](Engine::Node& root) {
    std::string error;
    auto* board = Scenes::BuildPlayScene(root, Scenes::NextPlaySceneOptions(), error);
    if (board && board->level) StartAttempt(board->level->id);
    TellStoreRecovery();
  });
  Scenes::RegisterMapComponents(Engine::TemplateRegistry::Instance());
  rt.RegisterScene("LevelScene", [](Engine::Node& root) { Scenes::BuildLevelScene(root); });
  // Older roads back from a level still name the title; the map is where they lead now.
  rt.RegisterScene("Title", [](Engine::Node& root) { Scenes::BuildLevelScene(root); });
  if (options.map) return "LevelScene";
  if (options.gallery) return Framework::RegisterGalleryScene(rt);
  if (options.daily) return RegisterDailyDoor(rt);
  if (!options.levelFile.empty() || options.level > 0) {
    Scenes::NextPlaySceneOptions().level = options.level > 0 ? options.level : 1;
    Scenes::NextPlaySceneOptions().levelFile = options.levelFile;
    return "Game";
  }
  return Common::GameCore::InitMgr::kSceneName;
}

}  // namespace App
