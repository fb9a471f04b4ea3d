/*
 * Runs the home screen's wallet and button bar: lives with their refill countdown, coins, cash, a
 * one-time cash-out bubble and the buttons that open dialogs. Init must come first, since it finds
 * the nodes by path, wires the clicks and strips the cash parts when the gift-card switch is off.
 * OnShow then fills the labels and subscribes to the user model and the lives system, whose
 * callbacks keep the labels current until OnClose ends both subscriptions. The static hooks for
 * settings, redeem and the switch are read at the moment of use, so they can be replaced.
 */
#include "flow/GameView.h"
#include "framework/UIMgr.h"

#include "board/PuzzleMatchManager.h"
#include "economy/CashRewardControl.h"
#include "economy/DailyRewardControl.h"
#include "economy/LivesSystem.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/RewardDialogs.h"
#include "economy/UserModel.h"
#include "engine/CanvasGroup.h"
#include "engine/Runtime.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "flow/BaseScene.h"
#include "flow/ShopDialogs.h"
#include "framework/ConfigMgr.h"
#include "framework/TextFormat.h"
#include "framework/Toast.h"
#include "framework/UIButton.h"
#include "host/GameToPlatform.h"

namespace Tilecraft::Game::UI {
namespace {

using ::Common::GameCore::ConfigMgr;

// Whole seconds the bubble stays up before its fade of kBubbleFade seconds begins.
constexpr int kBubbleSeconds = 5;
constexpr float kBubbleFade = 0.5f;

// An emptied hook counts as off, so the cash parts are then hidden.
bool SwitchOn() { return GameView::giftCardSwitch ? GameView::giftCardSwitch() : false; }

}  // namespace

bool GameView::isOpen = false;
// With no current scene the click does nothing.
std::function<void()> GameView::onSettings = [] {
  if (auto* scene = Core::BaseScene::Current()) scene->OpenPopup("Popups/SettingsPopup");
};
// The wallet's buttons open the redeem dialog.
std::function<void()> GameView::onRedeem = [] {
  if (auto* ui = ::Common::GameCore::UIMgr::Instance()) ui->GetView<Brightvale::RedeemDialog>().Open();
};
// Asks the reward control on each call instead of caching the answer; a control whose own switch
// function is empty reads as off.
std::function<bool()> GameView::giftCardSwitch = [] {
  auto& control = Brightvale::CashRewardControl::Instance();
  return control.giftCardSwitch && control.giftCardSwitch();
};

// Minutes wrap at the hour and hours are not shown: 3725 seconds is 62 minutes and 5 seconds, and
// 62 % 60 gives "02:05". Negative input shows as "00:00".
std::string GameView::CountdownText(int64_t secondsLeft) {
  if (secondsLeft < 0) secondsLeft = 0;
  return ::Common::FormatText("{0:D2}:{1:D2}",
                              {static_cast<int64_t>(secondsLeft / 60 % 60), static_cast<int64_t>(secondsLeft % 60)});
}

void GameView::Init() {
  numLivesText = Find<Engine::Text>("SafeArea/Bar/Lives/num");
  timeToNextLifeText = Find<Engine::Text>("SafeArea/Bar/Lives/time");
  numCoinsText = Find<Engine::Text>("SafeArea/Bar/Coins/num");
  lb_cash = Find<Engine::Text>("SafeArea/Bar/Cash/lb_cash");
  bubble_ = Find("SafeArea/Bar/Cash/bubble");
  lb_pop = Find<Engine::Text>("SafeArea/Bar/Cash/bubble/lb_pop");
  btn_coin = Find("SafeArea/Bar/Coins/btn_coin");
  btn_cash = Find("SafeArea/Bar/Cash/btn_cash");
  btn_pp = Find("SafeArea/Buttons/btn_pp");
  btn_bonus = Find("SafeArea/Buttons/btn_bonus");
  popupClock = std::make_unique<::Common::GameCore::Clocker>(root());

  // A path without a button is skipped, so a layout may leave buttons out.
  auto wire = [this](const std::string& path, std::function<void()> action) {
    if (auto* b = Find<Brightvale::UIButton>(path))
      b->OnClick([action = std::move(action)](Brightvale::UIButton&) { action(); });
  };
  wire("SafeArea/Bar/Lives/btn_add", [this] { OnLivesPlus(); });
  wire("SafeArea/Buttons/btn_settings", [] {
    if (onSettings) onSettings();
  });
  // Looks up onRedeem at click time, not at wiring time, so a hook replaced after Init still takes
  // effect.
  auto redeem = [] {
    if (onRedeem) onRedeem();
  };
  wire("SafeArea/Bar/Coins/btn_coin", redeem);
  wire("SafeArea/Bar/Cash/btn_cash", redeem);
  wire("SafeArea/Buttons/btn_pp", redeem);
  wire("SafeArea/Buttons/btn_bonus", [] { Brightvale::GameToPlatform::OpenDetail(); });
  wire("SafeArea/Buttons/btn_daily", [] { Brightvale::DailyRewardControl::Instance().OpenCalendar(); });

  if (auto* t = Find<Engine::Text>("SafeArea/Buttons/btn_bonus/Label"))
    t->text = ConfigMgr::Instance().GetMessage("home_bonus");
  if (auto* t = Find<Engine::Text>("SafeArea/Buttons/btn_daily/Label"))
    t->text = ConfigMgr::Instance().GetMessage("home_daily");
  // The redeem button is named like the dialog it opens.
  if (auto* t = Find<Engine::Text>("SafeArea/Buttons/btn_pp/Label"))
    t->text = ConfigMgr::Instance().GetMessage("redeem_title");

  // Without the gift-card switch there is no cash economy on screen at all.
  if (!SwitchOn()) {
    // OnShow tests the bubble's own active flag, so hiding it here also keeps the bubble's clock
    // from starting and its shown mark from being set.
    if (bubble_) bubble_->SetActive(false);
    if (btn_pp) btn_pp->SetActive(false);
    if (btn_bonus) btn_bonus->SetActive(false);
    if (Engine::Node* cash = Find("SafeArea/Bar/Cash")) cash->SetActive(false);
    // Destroyed rather than hidden, so the pointer is cleared to keep later code from using a dead
    // node.
    if (btn_coin) {
      btn_coin->Destroy();
      btn_coin = nullptr;
    }
  }
}

void GameView::OnLivesPlus() {
  auto& config = Common::PuzzleMatchManager::Instance().gameConfig;
  // Without a loaded config the cap is 5: at 4 lives the shop opens, at 5 or more the toast
  // appears.
  const int maxLives = config ? config->maxLives : 5;
  if (Brightvale::LivesSystem::Instance().Lives() < maxLives)
    ::Common::GameCore::UIMgr::Instance()->GetView<Brightvale::Game::BuyLivesDialog>().Open();
  else
    Brightvale::Toast::Open("home_lives_full");  // nothing to buy: say why the shop stays shut
}

void GameView::ShowCoins() {
  if (numCoinsText)
    numCoinsText->text = ::Common::FormatText("{0:N0}", {Brightvale::UserModel::Instance().CoinCount()});
}

void GameView::ShowCash() {
  if (lb_cash) lb_cash->text = ::Common::FormatText("{0:N2}", {Brightvale::UserModel::Instance().CashValue()});
}

void GameView::OnShow() {
  isOpen = true;
  Brightvale::UserModel::Instance().RegisterDataUpdate(this);
  ShowCoins();
  ShowCash();
  auto& lives = Brightvale::LivesSystem::Instance();
  // Showing twice without a close in between would otherwise leave two subscriptions, with only
  // the newer token known.
  if (livesToken_) lives.Unsubscribe(livesToken_);
  // Owned by the view: a view torn down while open (the view manager going with its runtime, no
  // OnClose) must not leave the lives system calling into it on the next refill tick or purchase.
  livesToken_ = lives.Subscribe(
      [this](int64_t secondsLeft, int count) {
        if (timeToNextLifeText) timeToNextLifeText->text = CountdownText(secondsLeft);
        if (numLivesText) numLivesText->text = std::to_string(count);
      },
      [this](int count) {
        if (timeToNextLifeText) timeToNextLifeText->text = ConfigMgr::Instance().GetMessage("home_full");
        if (numLivesText) numLivesText->text = std::to_string(count);
      },
      LifeToken());
  // Fills the labels now, so they do not wait for the first callback.
  if (numLivesText) numLivesText->text = std::to_string(lives.Lives());
  // The time left of the running countdown, not a full refill period: the bar opens mid-countdown.
  if (timeToNextLifeText)
    timeToNextLifeText->text =
        lives.RunningCountdown() ? CountdownText(lives.TimeSpan()) : ConfigMgr::Instance().GetMessage("home_full");

  auto& prefs = Brightvale::PlayerPrefsMgr::Instance();
  if (bubble_ && prefs.IsPopupBeenShown()) bubble_->SetActive(false);
  if (bubble_ && bubble_->ActiveSelf()) {
    auto& user = Brightvale::UserModel::Instance();
    // The rate is a fraction shown times 100: 0.25 gives 25 after the currency sign.
    const std::string amount = ::Common::FormatText("<color=\"#36ff00\">{0}{1}</color>",
                                                    {user.Currency, static_cast<double>(user.CurrencyRate) * 100});
    if (lb_pop) lb_pop->text = ConfigMgr::Instance().GetMessageFormat("home_cash_out", {amount});
    // Marked as soon as it is displayed, so closing the view before the fade still counts as
    // shown.
    prefs.SetIsPopupBeenShown(true);
    Engine::Node* bubble = bubble_;
    popupClock->StartClocker(
        [bubble](int left) {
          // Earlier ticks are ignored; the fade starts once, when the count reaches 0. It only
          // lowers the alpha, and the node stays active until the next OnShow finds the mark and
          // hides it.
          if (left != 0) return;
          auto* group = bubble->GetComponent<Engine::CanvasGroup>();
          if (!group) group = bubble->AddComponent<Engine::CanvasGroup>();
          Engine::Tweens()
              .Value(group->alpha, 0, kBubbleFade, [group](float a) { group->alpha = a; })
              .SetTarget(bubble);
        },
        kBubbleSeconds, false, 0);
  }
  // A login count of exactly 1 skips the greeting; any other value, 0 included, gets it.
  if (prefs.LoginInTimes() != 1) Brightvale::DailyRewardControl::Instance().GreetReturningPlayer();
}

// Code 1 refreshes cash and 0 coins; other codes are ignored.
void GameView::UpdateData(int code) {
  if (code == 1)
    ShowCash();
  else if (code == 0)
    ShowCoins();
}

// Covers a teardown that skips OnClose. Zeroing the token makes whichever of the two runs second
// skip the unsubscribe.
void GameView::OnDestroy() {
  if (livesToken_) Brightvale::LivesSystem::Instance().Unsubscribe(livesToken_);
  livesToken_ = 0;
}

void GameView::OnClose() {
  isOpen = false;
  Brightvale::UserModel::Instance().UnRegisterDataUpdate(this);
  if (livesToken_) Brightvale::LivesSystem::Instance().Unsubscribe(livesToken_);
  livesToken_ = 0;
}

}  // namespace Tilecraft::Game::UI
