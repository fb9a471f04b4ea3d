// Stand-in for the retry dialog until its own issue builds it: the last attempt's score and retry (a life is needed).
#pragma once

#include "flow/StandInDialog.h"

namespace Tilecraft::Game::Scenes {

class RetryDialog : public StandInDialog {
 public:
  std::string Path() const override { return "UI/RetryDialog"; }
  static void Open(int level);
  void Init() override;
  void OnShow() override;
  int level = 1;

 protected:
  std::optional<Brightvale::SubUiTabType> Tab() const override { return Brightvale::SubUiTabType::RetryDialog; }
};

}  // namespace Tilecraft::Game::Scenes
