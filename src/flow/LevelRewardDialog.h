// Stand-in for the level chest dialog until its own issue builds it: claim (the callback hears true) or no thanks
// (false).
#pragma once

#include "flow/StandInDialog.h"

#include <functional>

namespace Tilecraft::Game::Scenes {

class LevelRewardDialog : public StandInDialog {
 public:
  std::string Path() const override { return "UI/LevelRewardDialog"; }
  static void Open(int rewardType, std::function<void(bool)> callback);
  static void CloseIfOpen();
  void Init() override;
  void OnShow() override;
  int rewardType = 0;
  std::function<void(bool)> callback;

 protected:
  std::optional<Brightvale::SubUiTabType> Tab() const override { return Brightvale::SubUiTabType::LevelRewardDialog; }
};

}  // namespace Tilecraft::Game::Scenes
