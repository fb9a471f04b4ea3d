// The loading page of the start-up: a progress bar that fills over 7.5 s while the level map
// scene "LevelScene" loads in the background, the server time is synchronised (then the remote
// configuration is fetched), and, while the gift-card switch is on, the wallet comes from the
// host and the currency rate from the user-asset service. The map scene is activated only once
// the bar is full and every required step has succeeded; until then the label stops at 99 %.
// Every failed step is asked again a second later, without limit.
//
// The map's home view closes this page (the Main layer's history); closing it enters the game
// (ViewControl.OnGameEnter) and tears the page down.
#pragma once

#include <any>
#include <functional>
#include <string>

#include "engine/Runtime.h"
#include "engine/Weak.h"
#include "framework/BaseView.h"

namespace Engine {
class Text;
class RectTransform;
}  // namespace Engine

namespace Brightvale {

class LoadingView : public Common::GameCore::FullView {
 public:
  static constexpr float INITSPEED = 0.2f;
  // The bar fills in 1.5 / INITSPEED seconds.
  static constexpr float kFillDivisor = 1.5f;
  static constexpr double kStepDelay = 1.0;
  static constexpr const char* kMapScene = "LevelScene";

  std::string Path() const override { return "UI/LoadingView"; }
  bool NeedUpdate() const override { return true; }
  // The page covers the whole screen, behind the notch too.
  void AdjustSafeArea() override {}

  void Init() override;
  void OnShow() override;
  void Update() override;
  void UpdateData(int) override {}
  void OnClose() override;
  void OnDestroy() override {}

  void OnABDataChange(int id, const std::any& payload = {});
  void TryGetUserInfo();
  void GetCurrency();
  // Activates the map once everything it needs is there (called after every step).
  void LoadGameScene();

  // The percentage the label shows for a progress value (0 .. 99).
  static int ShownPercent(float progress);

  // The currency query (default: the user-asset client's GetCurrency; rate -1 = failure).
  using CurrencyRequest = std::function<void(std::function<void(const std::string& currency, double rate)>)>;
  static CurrencyRequest currencyRequest;

  Engine::Weak<Engine::RectTransform> slider;
  Engine::Weak<Engine::Text> lb_slider;
  Engine::AsyncSceneLoad* m_Operation = nullptr;
  float m_fgX = 0;
  float m_Speed = INITSPEED;
  float m_Progress = 0;
  bool bGetTime = false;
  bool bProgress = false;
  bool bUserInfo = false;
  bool hasTryGetUserInfo = false;
  // True once the map scene was allowed to activate.
  bool activationAllowed = false;

 private:
  void AskUserInfo();
  void SetFill(float progress);
  bool configsStarted_ = false;
};

}  // namespace Brightvale
