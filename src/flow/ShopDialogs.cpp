/*
 * Sells lives and boosters for coins or for a rewarded video, and grants what was paid for. When a
 * shop shows, its Refresh picks the buttons from the coin balance, the gift-card switch and the
 * remaining videos; a press then runs the coin or the video handler, which grants the item and
 * refreshes. The two booster shops share this path in BoosterShopDialog and supply pictures,
 * texts, counters and the grant itself through virtual methods keyed on the current type. Balances
 * and counters live in shared singletons and the store, so the handlers read them afresh instead
 * of keeping copies in the dialog.
 */
#include "flow/ShopDialogs.h"

#include "board/Boosters.h"
#include "economy/GameModel.h"
#include "economy/LivesSystem.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/UserModel.h"
#include "economy/WatchVideoControl.h"
#include "engine/Image.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "flow/DialogWidgets.h"
#include "flow/FlowRoads.h"
#include "framework/ConfigMgr.h"
#include "framework/Toast.h"
#include "framework/UIButton.h"
#include "framework/Utils.h"

namespace Brightvale::Game {
namespace {

using Common::GameCore::ConfigMgr;

int Coins() { return UserModel::Instance().CoinCount(); }
// With the gift-card switch on the shops sell for videos only and spend no coins.
bool CoinsOnSale(int price) { return !GiftCardSwitchOn() && Coins() >= price; }

// The reward dialog is reached through a hook that may be unset, so it is tested before the call.
// An empty name, as BuyBoostersDialog gives for Bomb, shows nothing; the item has been granted by
// then either way.
void ShowReward(const std::string& reward, int count) {
  if (!reward.empty() && Roads().showCommonReward) Roads().showCommonReward(reward, count);
}

}  // namespace

// Each true result uses up one fallback: a count of 2 gives true twice, leaving 1 and then 0, and
// the third call gives false. Callers therefore test for a watched video first, so that a
// successful one never reaches this call and costs no fallback.
bool UseFailedVideoFallback() {
  auto& video = WatchVideoControl::Instance();
  const int n = video.GetNoAdsPresentTimes();
  if (n <= 0) {
    Toast::Open("network_error_title");
    return false;
  }
  video.SetNoAdsPresentTimes(n - 1);
  Toast::Open("network_error_video_inavaliable");
  return true;
}

// ---- BuyLivesDialog ----

void BuyLivesDialog::Init() {
  btn_coin = Find<UIButton>("Panel/btn_buy");
  btn_video = Find<UIButton>("Panel/btn_video");
  num_text = Find("Panel/Image/banner/num");
  // A button the template lacks stays null and is left unwired.
  if (btn_coin) btn_coin->OnClick([this](UIButton&) { OnCoinClick(); });
  if (btn_video) btn_video->OnClick([this](UIButton&) { OnVideoClick(); });
  if (auto* close = Find<UIButton>("Panel/btn_close")) close->OnClick([this](UIButton&) { Close(); });
}

// Sets the texts for a single life. Refresh sets the description and the video label again, since
// only it knows whether the double grant applies.
void BuyLivesDialog::OnLanguage() {
  auto& cfg = ConfigMgr::Instance();
  SetNodeText(Find("Panel/Header/Title"), cfg.GetMessage("get_lives_title"));
  SetNodeText(Find("Panel/des"), cfg.GetMessage("get_lives_keep"));
  SetNodeText(Find("Panel/btn_video/Label"), cfg.GetMessage("get_lives_free"));
  SetNodeText(Find("Panel/btn_buy/Label"), std::to_string(lifeCoins));
}

// Shows either the coin or the video button, never both. Coins always buy one life, so the double
// grant counts only while the video is offered: with 1200 coins and the gift-card switch off, the
// banner says "1" even if double grants are left.
void BuyLivesDialog::Refresh() {
  const bool coins = CoinsOnSale(lifeCoins);
  SetShown(btn_coin, coins);
  SetShown(btn_video, !coins);
  const bool doubled = !coins && WatchVideoControl::Instance().GetDoubleLivesTimes() > 0;
  SetNodeText(num_text, doubled ? "2" : "1");
  // The texts promise what the shop gives: two lives while the double-lives grant lasts.
  auto& cfg = ConfigMgr::Instance();
  SetNodeText(Find("Panel/des"), cfg.GetMessage(doubled ? "get_lives_keep_two" : "get_lives_keep"));
  SetNodeText(Find("Panel/btn_video/Label"), cfg.GetMessage(doubled ? "get_lives_free_two" : "get_lives_free"));
}

void BuyLivesDialog::OnCoinClick() {
  if (!CoinsOnSale(lifeCoins)) {
    Refresh();
    return;
  }
  Close();
  {
    // The life and the coins are one commit.
    Engine::Store::Transaction tx(Engine::Store::Shared());
    UserModel::Instance().SpendCoins(lifeCoins);
    LivesSystem::Instance().AddLife(1);
  }
  Refresh();
  ShowReward("Life", 1);
}

void BuyLivesDialog::OnVideoClick() {
  // The video's result can arrive after this dialog is gone. The token travels with the callback,
  // which must test it before it touches any member.
  auto life = LifeToken();
  WatchVideoControl::Instance().WatchVideo(
      [this, life](bool watched) {
        if (life.expired()) return;
        // Closes before the outcome is tested, so a failed video without a fallback closes this
        // shop too, whereas the booster shops stay open.
        Close();
        auto& video = WatchVideoControl::Instance();
        // Fixed before the counter goes down, because the grant and the reward display need the
        // same number. With one double grant left, count is 2, the counter drops to 0 and the
        // reward still shows 2.
        const int count = video.GetDoubleLivesTimes() > 0 ? 2 : 1;
        if (!watched && !UseFailedVideoFallback()) return;
        LivesSystem::Instance().AddLife(count);
        if (video.GetDoubleLivesTimes() > 0) video.SetDoubleLivesTimes(video.GetDoubleLivesTimes() - 1);
        Refresh();
        ShowReward("Life", count);
      },
      "get_life");
}

// ---- BoosterShopDialog ----

void BoosterShopDialog::Init() {
  // The two booster templates name their coin button differently. Refresh builds the price label's
  // path from the same method, so both follow one override.
  btn_coin = Find<UIButton>(CoinButtonPath());
  btn_video = Find<UIButton>("Panel/btn_video");
  btn_soldout = Find<UIButton>("Panel/btn_sold_out");
  if (btn_coin) btn_coin->OnClick([this](UIButton&) { OnCoinClick(); });
  if (btn_video) btn_video->OnClick([this](UIButton&) { OnVideoClick(); });
  if (btn_soldout) btn_soldout->OnClick([this](UIButton&) { OnSoldOutClick(); });
  if (auto* close = Find<UIButton>("Panel/btn_close")) close->OnClick([this](UIButton&) { Close(); });
}

void BoosterShopDialog::OnLanguage() {
  auto& cfg = ConfigMgr::Instance();
  SetNodeText(Find("Panel/Header/Title"), cfg.GetMessage("open_booster_title"));
  SetNodeText(Find("Panel/btn_video/Label"), cfg.GetMessage("open_booster_free"));
  SetNodeText(Find("Panel/btn_sold_out/Label"), cfg.GetMessage("open_booster_sold_out"));
}

void BoosterShopDialog::Refresh() {
  // Leaves one of the three buttons visible. With the gift-card switch off, 500 coins show the
  // coin button whatever the videos; 499 coins show the video button while videos are left, and
  // the sold-out button at 0.
  SetNodeText(Find(CoinButtonPath() + "/Label"), std::to_string(coinCost));
  if (auto* icon = Find<Engine::Image>(IconPath())) {
    // A picture that cannot be loaded leaves the icon as it was.
    if (auto sprite = Utils::LoadSpriteWithAtlas("Common", Sprite())) icon->sprite = sprite;
  }
  std::string description = Description();
  if (!description.empty()) SetNodeText(Find("Panel/des"), description);
  const bool videoOnly = !CoinsOnSale(coinCost);
  const bool video = videoOnly && VideoTimesLeft() > 0;
  SetShown(btn_coin, !videoOnly);
  SetShown(btn_video, video);
  SetShown(btn_soldout, videoOnly && !video);
}

// Grant must come before Close: closing BuyBoostersDialog clears buyButton, which Grant needs to
// update the amount on the booster button.
void BoosterShopDialog::GrantAndShow() {
  Grant();
  Close();
  ShowReward(RewardName(), 1);
}

void BoosterShopDialog::OnCoinClick() {
  if (!CoinsOnSale(coinCost)) {
    Refresh();
    return;
  }
  {
    // The coins and the booster are one commit: a kill cannot take one without the other.
    Engine::Store::Transaction tx(Engine::Store::Shared());
    UserModel::Instance().SpendCoins(coinCost);
    GrantAndShow();
  }
  Refresh();
}

void BoosterShopDialog::OnVideoClick() {
  auto life = LifeToken();
  WatchVideoControl::Instance().WatchVideo(
      [this, life](bool watched) {
        if (life.expired()) return;
        // No video and no fallback left: the shop stays open with the toast.
        if (!watched && !UseFailedVideoFallback()) return;
        // A grant through the fallback uses up one of the booster's videos as well; a failure that
        // returned above uses none.
        DecreaseVideoTimes();
        GrantAndShow();
        Refresh();
      },
      VideoEntrance());
}

void BoosterShopDialog::OnSoldOutClick() { Toast::Open("open_booster_sold_out_toast"); }

// ---- BuyBoostersDialog ----

void BuyBoostersDialog::Open(Tilecraft::Game::Common::IBoosterButton* button) {
  // Kept until OnClose so that Grant can report the new amount to it. With a null button the shop
  // still opens, for the type it had before.
  buyButton = button;
  if (button) boosterType = button->GetBoosterType();
  BaseView::Open();
}

// There is no default case, so a compiler that warns about switches can point out a new booster
// type missing here. The return after the switch covers values outside the listed ones.
std::string BuyBoostersDialog::Sprite() const {
  switch (boosterType) {
    case BoosterType::Lollipop:
      return "icon_booster_small_hammer";
    case BoosterType::Bomb:
      return "BoosterBomb";
    case BoosterType::Switch:
      return "icon_booster_swap";
    case BoosterType::ColorBomb:
      return "icon_booster_big_hammer";
  }
  return "";
}

std::string BuyBoostersDialog::Description() const {
  auto& cfg = ConfigMgr::Instance();
  switch (boosterType) {
    case BoosterType::Lollipop:
      return cfg.GetMessage("game_booster_remove");
    case BoosterType::Bomb:
      return cfg.GetMessage("booster_bomb_desc");
    case BoosterType::Switch:
      return cfg.GetMessage("game_booster_switch");
    case BoosterType::ColorBomb:
      return cfg.GetMessage("game_booster_cross");
  }
  return "";
}

int BuyBoostersDialog::VideoTimesLeft() const {
  return WatchVideoControl::Instance().GetWatchAdsInGameBoosterTimes(boosterType);
}
void BuyBoostersDialog::DecreaseVideoTimes() {
  WatchVideoControl::Instance().DecreaseWatchAdsInGameBoosterTimes(boosterType);
}

// A missing key counts as 0, so the first grant stores 1. The button gets the very number that was
// stored, which keeps the display and the store in step. On the coin path this write falls inside
// the transaction opened by OnCoinClick.
void BuyBoostersDialog::Grant() {
  auto& store = Engine::Store::Shared();
  const std::string key = PlainKeys::NumBoosters(boosterType);
  const int amount = static_cast<int>(store.GetInt(key, 0)) + 1;
  store.SetInt(key, amount);
  if (buyButton) buyButton->UpdateAmount(amount);
}

// Bomb has no reward name, so its purchase is granted without a reward dialog.
std::string BuyBoostersDialog::RewardName() const {
  switch (boosterType) {
    case BoosterType::Lollipop:
      return "SmallHammer";
    case BoosterType::Switch:
      return "Swap";
    case BoosterType::ColorBomb:
      return "BigHammer";
    case BoosterType::Bomb:
      break;
  }
  return "";
}

// ---- OpenBoosterDialog ----

void OpenBoosterDialog::Open(StartDashBoosterType type) {
  // Set before opening, because Refresh, run from OnShow, picks the picture, the text and the
  // video counter by this type.
  boosterType = type;
  BaseView::Open();
}

std::string OpenBoosterDialog::Sprite() const {
  switch (boosterType) {
    case StartDashBoosterType::AddMoves:
      return "tool_add_moves";
    case StartDashBoosterType::ReplaceWithColorBomb:
      return "tool_color_flower";
    case StartDashBoosterType::ReplaceWithSpecial:
      return "tool_mix";
    case StartDashBoosterType::None:
      break;
  }
  return "";
}

// None gives an empty text, and Refresh then leaves the description label untouched.
std::string OpenBoosterDialog::Description() const {
  auto& cfg = ConfigMgr::Instance();
  switch (boosterType) {
    case StartDashBoosterType::AddMoves:
      return cfg.GetMessage("open_booster_moves");
    case StartDashBoosterType::ReplaceWithColorBomb:
      return cfg.GetMessage("open_booster_flower");
    case StartDashBoosterType::ReplaceWithSpecial:
      return cfg.GetMessage("open_booster_rocket");
    case StartDashBoosterType::None:
      break;
  }
  return "";
}

int OpenBoosterDialog::VideoTimesLeft() const {
  return WatchVideoControl::Instance().GetWatchAdsOpenBoosterTimes(boosterType);
}
void OpenBoosterDialog::DecreaseVideoTimes() {
  WatchVideoControl::Instance().DecreaseWatchAdsOpenBoosterTimes(boosterType);
}

// Raises the count through GameModel, where the in-game shop writes its store key directly. No
// button is told of the new count, so whoever displays it has to read it again.
void OpenBoosterDialog::Grant() {
  auto& model = GameModel::Instance();
  model.SetOpenBoosterCount(boosterType, model.GetOpenBoosterCount(boosterType) + 1);
}

std::string OpenBoosterDialog::RewardName() const {
  switch (boosterType) {
    case StartDashBoosterType::AddMoves:
      return "AddTwoMoves";
    case StartDashBoosterType::ReplaceWithColorBomb:
      return "ColorBomb";
    case StartDashBoosterType::ReplaceWithSpecial:
      return "Mix";
    case StartDashBoosterType::None:
      break;
  }
  return "";
}

}  // namespace Brightvale::Game
