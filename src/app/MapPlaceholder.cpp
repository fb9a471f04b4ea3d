// A stand-in for the level map scene "LevelScene" until the map itself exists: the map's home
// view ("UI/MapPlaceholder": backdrop, title, wallet and a play button that opens the next level
// in the play scene). Its opening closes the loading view, as the real map's home view will.
#include "economy/LivesSystem.h"
#include "economy/UserModel.h"
#include "engine/Runtime.h"
#include "engine/Text.h"
#include "flow/LevelFlow.h"
#include "flow/PlayScene.h"
#include "framework/BaseView.h"
#include "framework/ConfigMgr.h"
#include "framework/Toast.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"

namespace App {
namespace {

using Common::GameCore::ConfigMgr;

class MapPlaceholderView final : public Common::GameCore::FullView {
 public:
  std::string Path() const override { return "UI/MapPlaceholder"; }
  bool IsHome() const override { return true; }
  bool NeedUpdate() const override { return true; }
  void Init() override {
    if (auto* title = Find<Engine::Text>("Panel/Title")) title->text = ConfigMgr::Instance().GetMessage("map_title");
    lives = Find<Engine::Text>("Panel/Wallet/Lives/Count");
    coins = Find<Engine::Text>("Panel/Wallet/Coins/Count");
    playLabel = Find<Engine::Text>("Panel/btn_play/Label");
    if (auto* play = Find<Brightvale::UIButton>("Panel/btn_play")) play->OnClick([this](auto&) { Play(); });
  }
  void OnShow() override {
    if (auto* label = playLabel.Get())
      label->text = ConfigMgr::Instance().GetMessageFormat("map_play", {Tilecraft::Game::Scenes::LevelToOpen()});
    Update();
  }
  void Update() override {
    if (auto* t = lives.Get()) t->text = std::to_string(Brightvale::LivesSystem::Instance().Lives());
    if (auto* t = coins.Get()) t->text = std::to_string(Brightvale::UserModel::Instance().CoinCount());
  }
  void UpdateData(int) override {}
  void OnClose() override {}
  void OnDestroy() override {}

  void Play() {
    // Every attempt costs a life: with none left the player waits for the next one.
    if (Brightvale::LivesSystem::Instance().Lives() <= 0) {
      Brightvale::Toast::Open("map_no_lives");
      return;
    }
    auto& next = Tilecraft::Game::Scenes::NextPlaySceneOptions();
    next.level = Tilecraft::Game::Scenes::LevelToOpen();
    next.levelFile.clear();
    Engine::Runtime::Current()->LoadScene("Game");
  }

  Engine::Weak<Engine::Text> lives, coins, playLabel;
};

// Opens the home view when the scene becomes active and closes it with the scene, so it never
// covers the play scene.
class MapPlaceholderScene final : public Engine::Behaviour {
 public:
  void Start() override {
    if (auto* ui = Common::GameCore::UIMgr::Instance()) ui->GetView<MapPlaceholderView>().Open();
  }
  void OnDestroy() override {
    auto* ui = Common::GameCore::UIMgr::Existing();
    if (ui && ui->GetState<MapPlaceholderView>() == Common::GameCore::EViewState::Open)
      ui->GetView<MapPlaceholderView>().Close();
  }
};

}  // namespace

void BuildMapPlaceholder(Engine::Node& root) { root.CreateChild("LevelScene")->AddComponent<MapPlaceholderScene>(); }

void RegisterMapPlaceholder(Engine::Runtime& rt) {
  rt.RegisterScene("LevelScene", BuildMapPlaceholder);
  // The play scene goes back to "Title"; until it knows the map, that is the map too.
  rt.RegisterScene("Title", BuildMapPlaceholder);
}

}  // namespace App
