// The busy overlay ("UI/WaitingView", layer Other, order 10): above ordinary Other views, below the
// network-error dialog (order 20). A spinner node "Panel/Spinner", when the template has one, turns
// while it is shown.
#pragma once

#include "engine/Tween.h"
#include "framework/BaseView.h"

namespace Brightvale {

class WaitingView : public Common::GameCore::BaseView {
 public:
  bool IsShowing = false;

  std::string Path() const override { return "UI/WaitingView"; }
  Common::GameCore::EViewType ViewType() const override { return Common::GameCore::EViewType::Other; }
  int order() const override { return 10; }
  void Init() override;
  void OnShow() override;
  void UpdateData(int) override {}
  void OnClose() override;
  void OnDestroy() override;

 private:
  Engine::Weak<Engine::Node> spinner_;
  Engine::TweenHandle spin_;
};

}  // namespace Brightvale
