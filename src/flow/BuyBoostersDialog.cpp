/*
 * Sells one booster for coins to the button that opened the dialog. Open stores that button in the
 * shared view before showing it; the buy handler, wired in Init, uses it to choose the stock key
 * and to refresh the counter.
 */
#include "flow/BuyBoostersDialog.h"

#include "board/Boosters.h"
#include "economy/CoinsSystem.h"
#include "economy/UserModel.h"
#include "engine/Store.h"
#include "flow/BoosterBar.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"

namespace Tilecraft::Game::Scenes {

void BuyBoostersDialog::Open(UI::BuyBoosterButton* button) {
  auto& view = ::Common::GameCore::UIMgr::Instance()->GetView<BuyBoostersDialog>();
  view.button = button;
  // Qualified because the static Open declared here hides the inherited one.
  view.StandInDialog::Open();
}

void BuyBoostersDialog::Init() {
  SetMessage("Header/Title", "open_booster_title");
  OnButton("btn_close", [this] { Close(); });
  OnButton("btn_buy", [this] {
    // Checked again at the press, so no coins are spent without a target button or with a balance
    // of 499.
    if (!button || Brightvale::UserModel::Instance().CoinCount() < kBoosterPrice) return;
    Brightvale::CoinsSystem::Instance().SpendCoins(kBoosterPrice);
    auto& store = Engine::Store::Shared();
    const std::string key = Common::BoosterStoreKey(button->boosterType);
    store.SetInt(key, store.GetInt(key, 0) + 1);
    // Must follow the store write, since StoredAmount reads the new count back: a stock of 2 is
    // shown as 3.
    button->UpdateAmount(button->StoredAmount());
    Close();
  });
}

void BuyBoostersDialog::OnShow() {
  SetText("btn_buy/Label", std::to_string(kBoosterPrice));
  if (auto* b = Find<Brightvale::UIButton>("Panel/btn_buy")) {
    if (Brightvale::UserModel::Instance().CoinCount() >= kBoosterPrice)
      b->SetEnabled();
    else
      b->SetDisabled("", false, true);
  }
  StandInDialog::OnShow();
}

}  // namespace Tilecraft::Game::Scenes
