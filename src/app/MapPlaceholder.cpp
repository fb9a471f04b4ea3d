// "LevelScene" until the level map is in: the map's backdrop, its top bar, and one button that
// opens the start dialog of the highest level reached. Coming back from a level it opens what
// the map would: the next level's start dialog after a win, the retry dialog after a loss.
#include "app/Scenes.h"

#include "board/PuzzleMatchManager.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Text.h"
#include "flow/BaseScene.h"
#include "flow/GameScene.h"
#include "flow/GameView.h"
#include "flow/ReadyDialog.h"
#include "flow/RetryDialog.h"
#include "framework/AudioMgr.h"
#include "framework/ConfigMgr.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"

namespace App {
namespace {

namespace Scenes = Tilecraft::Game::Scenes;
constexpr int kMapMusic = 2;

class MapPlaceholder final : public Tilecraft::Core::BaseScene {
 public:
  void Start() override {
    ::Common::GameCore::UIMgr::Instance()->GetView<Tilecraft::Game::UI::GameView>().Open();
    ::Common::GameCore::AudioMgr::Instance().PlayBGM(kMapMusic);
    if (!Scenes::TakeReturnFromGame()) return;
    auto& manager = Tilecraft::Game::Common::PuzzleMatchManager::Instance();
    if (manager.IsLastLevelSuccess)
      Scenes::ReadyDialog::Open(Scenes::LevelToOpen());
    else if (manager.lastAttemptLevel > 0)
      Scenes::RetryDialog::Open(manager.lastAttemptLevel);
  }
};

}  // namespace

void RegisterMapPlaceholder(Engine::Runtime& rt) {
  rt.RegisterScene("LevelScene", [](Engine::Node& root) {
    Engine::Node* tree = Engine::Resources::LoadTemplate("UI/MapPlaceholder", &root);
    if (!tree) {
      Engine::Log::Error("LevelScene: the template UI/MapPlaceholder is missing");
      return;
    }
    auto* scene = root.CreateChild("MapController")->AddComponent<MapPlaceholder>();
    scene->canvas = tree;
    const int level = Scenes::LevelToOpen();
    if (Engine::Node* label = tree->Find("btn_play/Label"))
      if (auto* t = label->GetComponent<Engine::Text>())
        t->text = ::Common::GameCore::ConfigMgr::Instance().GetMessageFormat("ready_level", {level});
    if (Engine::Node* play = tree->Find("btn_play"))
      if (auto* b = play->GetComponent<Brightvale::UIButton>())
        b->OnClick([](Brightvale::UIButton&) { Scenes::ReadyDialog::Open(Scenes::LevelToOpen()); });
  });
}

}  // namespace App
