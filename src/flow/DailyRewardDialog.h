// Stand-in for the daily reward dialog until its own issue builds it: shown once a run from the map's top bar, closed
// by its button.
#pragma once

#include "flow/StandInDialog.h"

namespace Tilecraft::Game::Scenes {

class DailyRewardDialog : public StandInDialog {
 public:
  std::string Path() const override { return "UI/DailyRewardDialog"; }
  // Offers the dialog (once a run).
  static void AutoOpen();
  static void OpenDialog();
  void Init() override;

 protected:
  std::optional<Brightvale::SubUiTabType> Tab() const override { return Brightvale::SubUiTabType::SignInDialog; }
};

}  // namespace Tilecraft::Game::Scenes
