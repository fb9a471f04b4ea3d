// The out-of-moves dialog (NoMoveDialog, "UI/NoMoveDialog", layer Dialog), opened after the game
// scene's sliding banner (Scenes::NoMovesPopup, "Popups/NoMovesPopup"), that offers to continue
// the attempt for coins (enough coins, gift-card switch off) or for a rewarded video. Its close
// button gives the attempt up and returns to the map as a loss.
#pragma once

#include <string>

#include "engine/Node.h"
#include "flow/LevelGoalArea.h"
#include "framework/BaseView.h"

namespace Brightvale {
class UIButton;
}

namespace Brightvale::Game {

class IGameSceneFace;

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

}  // namespace Brightvale::Game
