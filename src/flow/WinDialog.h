// Stand-in for the win dialog until its own issue builds it: the score, 500 coins, and next returns to the map.
#pragma once

#include "flow/StandInDialog.h"

namespace Tilecraft::Game::Common {
struct Level;
}

namespace Tilecraft::Game::Scenes {

class WinDialog : public StandInDialog {
 public:
  std::string Path() const override { return "UI/WinDialog"; }
  static void Open(const Common::Level& level, int score);
  void Init() override;
  void OnShow() override;
  int level = 0;
  int score = 0;
  static constexpr int kWinCoins = 500;

 protected:
  std::optional<Brightvale::SubUiTabType> Tab() const override { return Brightvale::SubUiTabType::VictoryDialog; }

 private:
  bool leaving_ = false;  // pays once however often next is pressed
};

}  // namespace Tilecraft::Game::Scenes
