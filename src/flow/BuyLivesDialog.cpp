/*
 * Sells one life for coins. Init wires the handlers, while each OnShow sets the price label and
 * enables or disables the buy button by the current balance, so a reopened dialog reflects coins
 * gained or spent since.
 */
#include "flow/BuyLivesDialog.h"

#include "economy/CoinsSystem.h"
#include "economy/LivesSystem.h"
#include "economy/UserModel.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"

namespace Tilecraft::Game::Scenes {

void BuyLivesDialog::OpenDialog() {
  ::Common::GameCore::UIMgr::Instance()->GetView<BuyLivesDialog>().StandInDialog::Open();
}

void BuyLivesDialog::Init() {
  SetMessage("Header/Title", "get_lives_title");
  SetMessage("Info/Text", "get_lives_keep");
  OnButton("btn_close", [this] { Close(); });
  OnButton("btn_buy", [this] {
    // The balance is tested before anything changes: 999 coins leave both coins and lives alone,
    // 1000 pay for one life.
    if (Brightvale::UserModel::Instance().CoinCount() < kLifePrice) return;
    Brightvale::CoinsSystem::Instance().SpendCoins(kLifePrice);
    Brightvale::LivesSystem::Instance().AddLife();
    Close();
  });
}

void BuyLivesDialog::OnShow() {
  SetText("btn_buy/Label", std::to_string(kLifePrice));
  if (auto* b = Find<Brightvale::UIButton>("Panel/btn_buy")) {
    if (Brightvale::UserModel::Instance().CoinCount() >= kLifePrice)
      b->SetEnabled();
    else
      b->SetDisabled("", false, true);
  }
  StandInDialog::OnShow();
}

}  // namespace Tilecraft::Game::Scenes
