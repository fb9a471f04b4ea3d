// Stand-in for the booster shop until its own issue builds it: one booster for 500 coins, shown on the button at once.
#pragma once

#include "flow/StandInDialog.h"

namespace Tilecraft::Game::UI {
class BuyBoosterButton;
}

namespace Tilecraft::Game::Scenes {

class BuyBoostersDialog : public StandInDialog {
 public:
  std::string Path() const override { return "UI/BuyBoostersDialog"; }
  static void Open(UI::BuyBoosterButton* button);
  void Init() override;
  void OnShow() override;
  UI::BuyBoosterButton* button = nullptr;
  static constexpr int kBoosterPrice = 500;
};

}  // namespace Tilecraft::Game::Scenes
