// The out-of-moves flow: the sliding banner (NoMovesPopup, the scene popup "Popups/NoMovesPopup")
// and the dialog after it (NoMoveDialog, "UI/NoMoveDialog", layer Dialog) that offers to continue
// the attempt for coins (enough coins, gift-card switch off) or for a rewarded video. Its close
// button gives the attempt up and returns to the map as a loss.
#pragma once

#include <functional>
#include <string>

#include "engine/Node.h"
#include "flow/LevelGoalArea.h"
#include "framework/BaseView.h"

namespace Engine {
class TemplateRegistry;
}
namespace Brightvale {
class UIButton;
}

namespace Brightvale::Game {

class IGameSceneFace;

// The banner's behaviour (template component "NoMovesPopup"): "Bg/Text" reads "buy_moves_title",
// "Bg" slides to y 0 in 0.5 s, waits 0.5 s, slides to y -1400 in 0.5 s, then the popup closes.
class NoMovesPopup : public Engine::Behaviour {
 public:
  static constexpr float kSlideSeconds = 0.5f;
  static constexpr float kHoldSeconds = 0.5f;
  static constexpr float kOutY = -1400;

  // Raised when the popup opens, and its close (Popup.Close); unset, the popup destroys itself.
  std::function<void()> onOpen;
  std::function<void()> close;

  void Start() override;

 private:
  void SlideOut();
};

class NoMoveDialog : public Common::GameCore::Dialog {
 public:
  std::string Path() const override { return "UI/NoMoveDialog"; }

  // Opens over the finished attempt of the scene and shows its level's goals.
  void Open(IGameSceneFace* scene);

  void Init() override;
  void OnLanguage() override;
  void OnShow() override;
  void UpdateData(int) override {}
  void OnClose() override {}
  void OnDestroy() override {}
  // The back key gives up like the close button.
  void OnBack() override { GiveUp(); }

  void RefreshButtons();
  void OnCoinClick();
  void OnVideoClick();
  void GiveUp();

  IGameSceneFace* gameScene = nullptr;
  int numLevel = 0;
  LevelGoalArea goals;
  UIButton* btn_coin = nullptr;
  UIButton* btn_video = nullptr;
  Engine::Node* extraMovesCostText = nullptr;

  // gameConfig.extraMovesCost (0 without a configuration).
  static int ExtraMovesCost();

 private:
  using BaseView::Open;
  void ContinueAttempt();
};

// Registers the flow's template components ("NoMovesPopup").
void RegisterFlowComponents(Engine::TemplateRegistry& registry);

}  // namespace Brightvale::Game
