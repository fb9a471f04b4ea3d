#include "flow/WinDialog.h"

#include "board/Level.h"
#include "economy/CoinsSystem.h"
#include "flow/LevelStart.h"
#include "framework/ConfigMgr.h"
#include "framework/UIMgr.h"

namespace Tilecraft::Game::Scenes {

void WinDialog::Open(const Common::Level& level, int score) {
  auto& view = ::Common::GameCore::UIMgr::Instance()->GetView<WinDialog>();
  view.level = level.id;
  view.score = score;
  view.StandInDialog::Open();
}

void WinDialog::Init() {
  SetMessage("Header/Title", "win_title");
  SetMessage("Score/Title", "win_score");
  SetMessage("btn_next/Label", "win_next");
  // Closing leads on as next does: the level is won either way.
  auto next = [this] {
    if (leaving_) return;
    leaving_ = true;
    Brightvale::CoinsSystem::Instance().BuyCoins(kWinCoins);
    ReturnToMap(true);
    Close();
  };
  OnButton("btn_next", next);
  OnButton("btn_close", next);
}

void WinDialog::OnShow() {
  leaving_ = false;
  SetText("Score/Value", std::to_string(score));
  SetText("Coins/num", std::to_string(kWinCoins));
  StandInDialog::OnShow();
}

}  // namespace Tilecraft::Game::Scenes
