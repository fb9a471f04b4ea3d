// The three small shops (layer Dialog): lives, in-game boosters and start boosters. Each sells
// one item at a time, for coins or for a rewarded video. With the gift-card switch on, or coins
// short, only the video is offered; once the day's videos for a booster are used up a sold-out
// button replaces it. The balance is tested again when a coin button is pressed: when it dropped
// while the shop was open, the buttons are only refreshed.
#pragma once

#include <string>

#include "board/BoardTypes.h"
#include "framework/BaseView.h"

namespace Tilecraft::Game::Common {
class IBoosterButton;
}
namespace Brightvale {
class UIButton;
}

namespace Brightvale::Game {

using Tilecraft::Game::Common::BoosterType;
using Tilecraft::Game::Common::StartDashBoosterType;

// After a failed rewarded video: while the day's fallback allowance lasts it is used up, the
// toast "network_error_video_inavaliable" shows and the reward is granted anyway (true);
// otherwise the toast "network_error_title" shows and nothing is granted (false).
bool UseFailedVideoFallback();

// "UI/BuyLivesDialog": one life for 1000 coins, or one (two while the day's double-lives grants
// last) for a video.
class BuyLivesDialog : public Common::GameCore::Dialog {
 public:
  static constexpr int lifeCoins = 1000;
  std::string Path() const override { return "UI/BuyLivesDialog"; }
  void Init() override;
  void OnLanguage() override;
  void OnShow() override { Refresh(); }
  void UpdateData(int) override {}
  void OnClose() override {}
  void OnDestroy() override {}
  void OnBack() override { Close(); }

  void Refresh();
  void OnCoinClick();
  void OnVideoClick();

  UIButton* btn_coin = nullptr;
  UIButton* btn_video = nullptr;
  Engine::Node* num_text = nullptr;
};

// The part both booster shops share: picture and description by type, the three buttons, the
// coin and video grants.
class BoosterShopDialog : public Common::GameCore::Dialog {
 public:
  static constexpr int coinCost = 500;
  void Init() override;
  void OnLanguage() override;
  void OnShow() override { Refresh(); }
  void UpdateData(int) override {}
  void OnClose() override {}
  void OnDestroy() override {}
  void OnBack() override { Close(); }

  void Refresh();
  void OnCoinClick();
  void OnVideoClick();
  void OnSoldOutClick();

  UIButton* btn_coin = nullptr;
  UIButton* btn_video = nullptr;
  UIButton* btn_soldout = nullptr;

 protected:
  virtual std::string IconPath() const = 0;
  virtual std::string CoinButtonPath() const = 0;
  // Picture in "UI/Atlas/Common" and description text of the current type ("" keeps them).
  virtual std::string Sprite() const = 0;
  virtual std::string Description() const = 0;
  virtual int VideoTimesLeft() const = 0;
  virtual void DecreaseVideoTimes() = 0;
  virtual void Grant() = 0;
  // The common reward dialog's CommonRewardType member name ("" shows no reward).
  virtual std::string RewardName() const = 0;
  virtual std::string VideoEntrance() const = 0;

 private:
  void GrantAndShow();
};

// "UI/BuyBoostersDialog": an in-game booster, opened from its booster button.
class BuyBoostersDialog : public BoosterShopDialog {
 public:
  std::string Path() const override { return "UI/BuyBoostersDialog"; }
  void Open(Tilecraft::Game::Common::IBoosterButton* buyButton);
  void OnClose() override { buyButton = nullptr; }

  Tilecraft::Game::Common::IBoosterButton* buyButton = nullptr;
  BoosterType boosterType = BoosterType::Lollipop;

 protected:
  using BaseView::Open;
  std::string IconPath() const override { return "Panel/Image/icon"; }
  std::string CoinButtonPath() const override { return "Panel/btn_buy"; }
  std::string Sprite() const override;
  std::string Description() const override;
  int VideoTimesLeft() const override;
  void DecreaseVideoTimes() override;
  void Grant() override;
  std::string RewardName() const override;
  std::string VideoEntrance() const override { return "get_in_game_booster"; }
};

// "UI/OpenBoosterDialog": a start booster, opened from the level start and retry dialogs.
class OpenBoosterDialog : public BoosterShopDialog {
 public:
  std::string Path() const override { return "UI/OpenBoosterDialog"; }
  void Open(StartDashBoosterType type);

  StartDashBoosterType boosterType = StartDashBoosterType::ReplaceWithSpecial;

 protected:
  using BaseView::Open;
  std::string IconPath() const override { return "Panel/content/background/icon"; }
  std::string CoinButtonPath() const override { return "Panel/btn_coin"; }
  std::string Sprite() const override;
  std::string Description() const override;
  int VideoTimesLeft() const override;
  void DecreaseVideoTimes() override;
  void Grant() override;
  std::string RewardName() const override;
  std::string VideoEntrance() const override { return "get_open_booster"; }
};

}  // namespace Brightvale::Game
