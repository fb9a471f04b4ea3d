// The map's top bar: lives with the refill countdown, coins, the cash balance (only while the
// gift-card switch is on) and the buttons to the shops, settings, redeem, bonus and daily reward.
// A full-screen view of the Main layer, template "UI/GameView"; the map opens it, the game scene
// closes it.
//
//   UIMgr::Instance()->GetView<Tilecraft::Game::UI::GameView>().Open();
//
// Settings and redeem go through a hook each (onSettings, onRedeem) whose default opens the
// game's own screen; tests replace them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "framework/BaseView.h"
#include "framework/Clocker.h"

namespace Engine {
class Text;
class CanvasGroup;
}  // namespace Engine

namespace Tilecraft::Game::UI {

class GameView : public ::Common::GameCore::FullView {
 public:
  std::string Path() const override { return "UI/GameView"; }
  bool NeedUpdate() const override { return true; }
  bool IsHome() const override { return true; }

  Engine::Text* numLivesText = nullptr;
  Engine::Text* timeToNextLifeText = nullptr;
  Engine::Text* numCoinsText = nullptr;
  Engine::Text* lb_cash = nullptr;
  Engine::Text* lb_pop = nullptr;
  Engine::Node* btn_coin = nullptr;
  Engine::Node* btn_cash = nullptr;
  Engine::Node* btn_pp = nullptr;
  Engine::Node* btn_bonus = nullptr;
  std::unique_ptr<::Common::GameCore::Clocker> popupClock;
  static bool isOpen;

  // Settings opens the current scene's popup "Popups/SettingsPopup"; the wallet's buttons open
  // the redeem dialog.
  static std::function<void()> onSettings;
  static std::function<void()> onRedeem;
  // The gift-card switch (default: the cash-reward control's switch).
  static std::function<bool()> giftCardSwitch;

  void Init() override;
  void OnShow() override;
  void UpdateData(int code) override;
  void OnClose() override;
  void OnDestroy() override;

  // Text of the lives countdown: minutes and seconds, two digits each.
  static std::string CountdownText(int64_t secondsLeft);

 private:
  void ShowCoins();
  void ShowCash();
  void OnLivesPlus();
  int livesToken_ = 0;
  Engine::Node* bubble_ = nullptr;
};

}  // namespace Tilecraft::Game::UI
