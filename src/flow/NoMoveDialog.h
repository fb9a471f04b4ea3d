// Stand-in for the out-of-moves dialog until its own issue builds it: keep playing for coins (the same attempt
// continues) or give up (back to the map).
#pragma once

#include "flow/StandInDialog.h"

namespace Tilecraft::Game::Scenes {
class GameScene;
}

namespace Tilecraft::Game::Scenes {

class NoMoveDialog : public StandInDialog {
 public:
  std::string Path() const override { return "UI/NoMoveDialog"; }
  static void Open(GameScene* scene);
  void Init() override;
  void OnShow() override;
  void OnBack() override {}
  GameScene* scene = nullptr;

 protected:
  std::optional<Brightvale::SubUiTabType> Tab() const override { return Brightvale::SubUiTabType::AddMovesDialog; }
  int Cost() const;
};

}  // namespace Tilecraft::Game::Scenes
