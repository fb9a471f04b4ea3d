// The tutorial view of the framework's dialogs: it dims the screen over a dialog and raises one of
// the dialog's controls above the dimming so that only it can be pressed (the start booster over
// the level start dialog), or walks the player through a highlighted frame in two presses (the
// balance over the balance dialog). Each step is shown once per installation; the view is
// discarded when it closes, so the next open builds a fresh one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/BaseView.h"
#include "guide/GuideControl.h"

namespace Brightvale {
class UIButton;
}

namespace Brightvale::Guide {

class GuideBaseView : public ::Common::GameCore::BaseView {
 public:
  ::Common::GameCore::IView* m_context = nullptr;  // the view the guide is shown over
  int canvasLayer = 0;                             // the drawing order of the guide view's own surface

  ::Common::GameCore::EViewType ViewType() const override { return ::Common::GameCore::EViewType::Guide; }
  void Open(::Common::GameCore::IView* parent);
  using BaseView::Open;
  // A drawing surface of its own (drawn at `order`) for a control of the view beneath.
  static void AddCanvasComponent(Engine::Node* target, int order);
  static void AddRaycaster(Engine::Node* target) { Tilecraft::Game::Common::GuideControl::AddRaycaster(target); }
  static void RemoveCanvasComponent(Engine::Node* target) {
    Tilecraft::Game::Common::GuideControl::RemoveCanvasComponent(target);
  }
  // The drawing order of the first drawing surface from node upwards (0 with none).
  static int GetCanvas(const Engine::Node* node);
};

}  // namespace Brightvale::Guide

namespace Brightvale::Game {

class GuideView : public Guide::GuideBaseView {
 public:
  static constexpr int phaseCount = 2;
  static constexpr float kTweenSeconds = 0.5f;
  static constexpr Engine::Vec2 kTargetSize{565, 90};
  // Where the second press moves the frame and the arrow: onto the balance dialog's "cash out at
  // $100" tip (UI/BalanceDialog "Panel/Tip", 183 units below the screen's centre), the arrow in
  // the gap above it pointing down, so neither hides the balance line.
  static constexpr float kTargetY = -183, kArrowY = -118;

  std::vector<Engine::Node*> phases;  // "Panel/Phase1", "Panel/Phase2"
  Engine::Node* mask = nullptr;       // the root's dimming image
  Engine::Node* hand = nullptr;       // "Panel/Phase2/hand"
  int index = -1;                     // the phase to show; -1 none
  Tilecraft::Game::Common::GuideStep guideStep = Tilecraft::Game::Common::GuideStep::None;
  int balancePresses = 0;

  std::string Path() const override { return "UI/GuideView"; }
  // Shows the step over `parent` unless it was shown before on this device.
  void Open(Tilecraft::Game::Common::GuideStep step, ::Common::GameCore::IView* parent);
  // The usual entry: the view from the view manager, opened for `step` over `parent`.
  static void Show(Tilecraft::Game::Common::GuideStep step, ::Common::GameCore::IView* parent);

  void Init() override;
  void OnShow() override;
  void UpdateData(int) override {}
  void OnClose() override;
  void OnDestroy() override {}
  void OnBack() override {}
  // What the player is to press now: the raised booster, or the balance panel (null: nothing).
  Engine::Node* PressTarget() const;
  // Presses: the raised booster (phase 1) and the balance panel (phase 0).
  void OnBoosterPress();
  void OnBalancePress();

 private:
  void ShowOpenBooster();
  void ShowBalance();
  UIButton* booster_ = nullptr;
  std::function<void(UIButton&)> boosterPress_;
};

}  // namespace Brightvale::Game
