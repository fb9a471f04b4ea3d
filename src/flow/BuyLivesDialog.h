// Stand-in for the lives shop until its own issue builds it: one life for 1000 coins.
#pragma once

#include "flow/StandInDialog.h"

namespace Tilecraft::Game::Scenes {

class BuyLivesDialog : public StandInDialog {
 public:
  std::string Path() const override { return "UI/BuyLivesDialog"; }
  static void OpenDialog();
  void Init() override;
  void OnShow() override;
  static constexpr int kLifePrice = 1000;
};

}  // namespace Tilecraft::Game::Scenes
