// Stand-in for the level start dialog until its own issue builds it: the level's title and play (a life is needed).
#pragma once

#include "flow/StandInDialog.h"

namespace Tilecraft::Game::Scenes {

class ReadyDialog : public StandInDialog {
 public:
  std::string Path() const override { return "UI/ReadyDialog"; }
  // Opens the dialog for level.
  static void Open(int level);
  void Init() override;
  void OnShow() override;
  int level = 1;

 protected:
  std::optional<Brightvale::SubUiTabType> Tab() const override { return Brightvale::SubUiTabType::ReadyDialog; }
};

}  // namespace Tilecraft::Game::Scenes
