#include "flow/NoMoveDialog.h"

#include "board/PuzzleMatchManager.h"
#include "economy/CoinsSystem.h"
#include "economy/UserModel.h"
#include "flow/GameScene.h"
#include "flow/LevelStart.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"

namespace Tilecraft::Game::Scenes {

void NoMoveDialog::Open(GameScene* scene) {
  auto& view = ::Common::GameCore::UIMgr::Instance()->GetView<NoMoveDialog>();
  view.scene = scene;
  view.StandInDialog::Open();
}

int NoMoveDialog::Cost() const {
  auto& config = Common::PuzzleMatchManager::Instance().gameConfig;
  return config ? config->extraMovesCost : 0;
}

void NoMoveDialog::Init() {
  SetMessage("Header/Title", "buy_moves_title");
  SetMessage("btn_buy/Label", "buy_moves_playing");
  OnButton("btn_close", [this] {
    Close();
    ReturnToMap(false);
  });
  OnButton("btn_buy", [this] {
    auto& user = Brightvale::UserModel::Instance();
    if (user.CoinCount() < Cost() || !scene || GameScene::Instance != scene) return;
    Brightvale::CoinsSystem::Instance().SpendCoins(Cost());
    Close();
    scene->Continue();
  });
}

void NoMoveDialog::OnShow() {
  SetText("Price/num", std::to_string(Cost()));
  if (auto* b = Find<Brightvale::UIButton>("Panel/btn_buy")) {
    if (Brightvale::UserModel::Instance().CoinCount() >= Cost())
      b->SetEnabled();
    else
      b->SetDisabled("", false, true);
  }
  StandInDialog::OnShow();
}

}  // namespace Tilecraft::Game::Scenes
