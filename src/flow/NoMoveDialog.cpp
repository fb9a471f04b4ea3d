/*
 * Offers a stuck attempt more moves, paid with coins or with a rewarded video, and resumes or
 * abandons the attempt accordingly. RefreshButtons shows one of the two pay buttons at a time,
 * chosen from the gift-card switch and the coin balance. Both ways of paying end in
 * ContinueAttempt, which closes the dialog and hands control back to the stored scene, while
 * GiveUp closes it and goes to the map with a loss.
 */
#include "flow/NoMoveDialog.h"

#include "board/Level.h"
#include "board/PuzzleMatchManager.h"
#include "economy/UserModel.h"
#include "economy/WatchVideoControl.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "flow/DialogWidgets.h"
#include "flow/FlowRoads.h"
#include "flow/ShopDialogs.h"
#include "framework/ConfigMgr.h"
#include "framework/SoundManager.h"
#include "framework/UIButton.h"
#include "host/Statistic.h"

namespace Brightvale::Game {
namespace {

using Common::GameCore::ConfigMgr;

// The coin button's text leaves room for the coin on its left.
constexpr float kCoinTextLeftInset = 48;

}  // namespace

// ---- NoMoveDialog ----

int NoMoveDialog::ExtraMovesCost() {
  auto& config = Tilecraft::Game::Common::PuzzleMatchManager::Instance().gameConfig;
  return config ? config->extraMovesCost : 0;
}

// With a null scene or one without a level, numLevel and goals keep their earlier values.
void NoMoveDialog::Open(IGameSceneFace* scene) {
  gameScene = scene;
  BaseView::Open();
  if (scene && scene->level()) {
    numLevel = scene->level()->id;
    goals.Load(*scene->level());
  }
}

void NoMoveDialog::Init() {
  goals.Bind(root(), "Panel/center/");
  btn_coin = Find<UIButton>("Panel/btn_play");
  btn_video = Find<UIButton>("Panel/btn_video");
  extraMovesCostText = Find("Panel/btn_play/Text");
  if (btn_coin) btn_coin->OnClick([this](UIButton&) { OnCoinClick(); });
  if (btn_video) btn_video->OnClick([this](UIButton&) { OnVideoClick(); });
  if (auto* close = Find<UIButton>("Panel/btn_close")) close->OnClick([this](UIButton&) { GiveUp(); });
}

void NoMoveDialog::OnLanguage() {
  auto& cfg = ConfigMgr::Instance();
  SetNodeText(Find("Panel/Header/Title"), cfg.GetMessage("buy_moves_title"));
  SetNodeText(Find("Panel/btn_video/Label"), cfg.GetMessage("buy_moves_playing"));
  SetNodeText(Find("Panel/center/score_bg/title"), cfg.GetMessage("ready_goal"));
  SetNodeText(Find("Panel/center/score_bg/score_text/caption"), cfg.GetMessage("ready_score"));
  SetNodeText(extraMovesCostText,
              Common::FormatText("{0} {1}", {ExtraMovesCost(), cfg.GetMessage("buy_moves_playing")}));
}

void NoMoveDialog::OnShow() {
  RefreshButtons();
  Statistic::Upload(Statistic::SubUiShow(), "", std::string(Name(SubUiTabType::AddMovesDialog)));
}

void NoMoveDialog::RefreshButtons() {
  // The comparison is strict: at a price of 10, 10 coins still show the coin button and 9 show the
  // video button. Without a configuration the price is 0, so only the gift-card switch or a
  // negative balance leads to the video.
  const bool videoOnly = GiftCardSwitchOn() || UserModel::Instance().CoinCount() < ExtraMovesCost();
  SetShown(btn_video, videoOnly);
  SetShown(btn_coin, !videoOnly);
  if (!videoOnly && extraMovesCostText) {
    if (auto* rt = extraMovesCostText->GetComponent<Engine::RectTransform>()) {
      Engine::Vec2 min = rt->OffsetMin();
      // Sets an absolute left inset and keeps the bottom one, so repeated refreshes don't push the
      // text further.
      rt->SetOffsetMin({kCoinTextLeftInset, min.y});
    }
  }
}

void NoMoveDialog::ContinueAttempt() {
  Close();
  if (gameScene) gameScene->Continue();
}

void NoMoveDialog::OnCoinClick() {
  const int cost = ExtraMovesCost();
  // With the gift-card switch on, moves are sold for a video only and no coins are spent.
  if (!GiftCardSwitchOn() && UserModel::Instance().SpendCoins(cost)) {
    Tilecraft::Core::SoundManager::Instance().PlaySound("CoinsPopButton");
    ContinueAttempt();
  }
  // Runs after a refused payment too, so a balance now below the price swaps the coin button for
  // the video one.
  RefreshButtons();
}

void NoMoveDialog::OnVideoClick() {
  // The callback can arrive after the dialog is gone, so it holds this token and checks it before
  // touching any member.
  auto life = LifeToken();
  WatchVideoControl::Instance().WatchVideo(
      [this, life](bool watched) {
        if (life.expired()) return;
        // With no video and no fallback left the dialog stays open with the toast, so the player
        // can still pay, try again or give up.
        if (!watched && !UseFailedVideoFallback()) return;
        ContinueAttempt();
        RefreshButtons();
      },
      "get_extra_moves");
}

void NoMoveDialog::GiveUp() {
  Close();
  ReturnToMap(false);
}

}  // namespace Brightvale::Game
