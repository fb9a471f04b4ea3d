// A minimal judge of the end of a level, standing in for the game scene until it exists: it
// answers the board's end checks (win when every goal is met, loss when the limit is used up),
// runs the end-of-level bonus and tells its owner how the attempt ended. The temporary game scene
// and the level checker's bot both use it, so they judge alike.
//
// A loss is judged only when the board is still: on the last move a later cascade pass may still
// complete the goals, and a clock that reaches 0 during a cascade waits for the cascade to end.
#pragma once

#include <functional>
#include <string>

#include "board/BoardInterfaces.h"
#include "engine/Node.h"
#include "engine/Sequence.h"

namespace Engine {
class Store;
}

namespace Tilecraft::Game::Common {

class GameBoard;

class LevelJudge : public Engine::Behaviour, public IGameScene {
 public:
  enum class Outcome { Playing, Won, Lost };

  GameBoard* board = nullptr;
  // Where "next_level" is raised on a win; null: nothing is recorded (the bot).
  Engine::Store* progressStore = nullptr;

  // Called once when the win dialog would open (after the bonus) / the out-of-moves dialog would.
  std::function<void()> onWin;
  std::function<void()> onLose;
  // A board banner ("Popups/RegenLevelPopup", "Popups/SpecialCandiesAwardPopup",
  // "Popups/BoardStuckPopup").
  std::function<void(const std::string&)> onPopup;
  std::function<void()> onDisableBoosterMode;

  bool gameFinished = false;
  Outcome outcome = Outcome::Playing;
  // Moves (or seconds) left when the goals were met, before the bonus spent them.
  int limitLeftAtWin = 0;
  // The attempt ended because the board had no move left to give (a loss on the retry road).
  bool stuck = false;
  // True once "next_level" was raised by this win (the level was the newest one).
  bool unlockedNextLevel = false;

  // True when every goal of the board's level is met (an empty list counts as met).
  bool GoalsComplete() const;

  // IGameScene.
  void CheckEndGame() override;
  void ShowComplimentText(ComplimentType type) override;
  void OpenWinPopup() override;
  void OpenPopup(const std::string& path) override;
  void DisableBoosterMode() override;
  // Banner "Popups/BoardStuckPopup", then onLose as for any loss (no offer of more moves).
  void OnBoardStuck() override;

  // Re-asks a loss that waited for the board to become still (an invalid swap ends without a
  // gravity pass, so nothing else would ask).
  void Update() override;

  // Seconds from the win to the win dialog when no bonus runs, and from the loss to the dialog.
  static constexpr double kWinPopupDelay = 0.75;
  static constexpr double kLosePopupDelay = 2.25;

 private:
  Engine::Sequence CallAfter(double seconds, bool win);
  bool lossPending_ = false;
};

}  // namespace Tilecraft::Game::Common
