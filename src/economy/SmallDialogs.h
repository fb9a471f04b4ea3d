// Three small dialogs: the rating prompt (RateDialog, offered by ViewControl::ShowRateDialog), the
// help dialog with four sample goals (HelpDialog) and the network layer's retry prompt
// (NetworkErrorDialog). Their trees are "UI/RateDialog", "UI/HelpDialog" and
// "UI/NetworkErrorDialog"; every text comes from the message table.
#pragma once

#include "economy/ViewControl.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "board/BoardTypes.h"
#include "framework/BaseView.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine
namespace Brightvale {

class UIButton;

class RateDialog : public Common::GameCore::Dialog {
 public:
  // Outline of the submit label before and after a star was chosen.
  static constexpr Engine::Color kSubmitOffOutline{0.5372549f, 0.53333336f, 0.53333336f, 1};
  static constexpr Engine::Color kSubmitOnOutline{0.05490196f, 0.64705884f, 0.78431374f, 1};

  int point = 0;
  bool isPointed = false;

  std::string Path() const override { return "UI/RateDialog"; }
  void Init() override;
  void OnShow() override;
  void UpdateData(int) override {}
  void OnClose() override;
  void OnDestroy() override {}
  void OnBack() override { Close(); }

  // Star k (1..5) chosen: stars 1..k filled, the submit button enabled.
  void ChooseStar(int k);
  // Submit (only once a star was chosen): 4 or 5 stars open the store page; the rating is kept,
  // the prompt closes and thanks the player.
  void Submit();
  bool StarFilled(int k) const;
  UIButton* SubmitButton() const { return submit_; }
  Engine::Text* SubmitLabel() const { return submitLabel_; }

 private:
  std::array<UIButton*, 5> stars_{};
  std::array<Engine::Node*, 5> fills_{};
  UIButton* submit_ = nullptr;
  Engine::Text* submitLabel_ = nullptr;
};

class HelpDialog : public Common::GameCore::Dialog {
 public:
  // The sample goals: collect 3 of each, in this order.
  static constexpr std::array<Tilecraft::Game::Common::CandyType, 4> kSampleCandies{
      Tilecraft::Game::Common::CandyType::RedCandy, Tilecraft::Game::Common::CandyType::YellowCandy,
      Tilecraft::Game::Common::CandyType::BlueCandy, Tilecraft::Game::Common::CandyType::GreenCandy};
  static constexpr int kSampleAmount = 3;
  // The pooled goal element of the level dialogs ("Image", "amount").
  static constexpr const char* kGoalElement = "GoalElement";

  std::string Path() const override { return "UI/HelpDialog"; }
  void Init() override;
  void OnShow() override;
  void UpdateData(int) override {}
  void OnClose() override {}
  void OnDestroy() override {}
  void OnBack() override { Close(); }

  const std::vector<Engine::Node*>& GoalElements() const { return goals_; }

 private:
  Engine::Node* goalGroup_ = nullptr;
  std::vector<Engine::Node*> goals_;
};

class NetworkErrorDialog : public Common::GameCore::Dialog {
 public:
  // Above every other dialog.
  Common::GameCore::EViewType ViewType() const override { return Common::GameCore::EViewType::Other; }
  int order() const override { return 20; }
  std::string Path() const override { return "UI/NetworkErrorDialog"; }

  // Opens the dialog; callback runs once when it closes, however it is closed (retry button,
  // back key, torn down with its tree). A second Open while it is up adds its callback: closing runs
  // both in order, so no failed request is left waiting.
  static void Open(std::function<void()> callback);

  void Init() override;
  void OnShow() override {}
  void UpdateData(int) override {}
  void OnClose() override { RunCallback(); }
  void OnDestroy() override { RunCallback(); }
  void OnBack() override { Close(); }

 private:
  void RunCallback();
  std::vector<std::function<void()>> m_callBack;
};

}  // namespace Brightvale
