// The game scene's part that a board without a screen needs (the bot, board tests): it answers
// the board's end checks with the level judge, stops the board when the attempt ends, runs the
// end-of-level bonus and tells its owner when the win or the out-of-moves dialog would open.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "board/BoardInterfaces.h"
#include "board/LevelJudge.h"
#include "engine/Node.h"
#include "engine/Sequence.h"

namespace Tilecraft::Game::Common {

class GameBoard;

class HeadlessScene : public Engine::Behaviour, public IGameScene {
 public:
  GameBoard* board = nullptr;
  LevelJudge judge;

  // Called once when the win dialog would open (after the bonus) / the out-of-moves dialog would.
  std::function<void()> onWin;
  std::function<void()> onLose;
  // A board banner ("Popups/RegenLevelPopup", "Popups/SpecialCandiesAwardPopup",
  // "Popups/BoardStuckPopup").
  std::function<void(const std::string&)> onPopup;
  std::function<void()> onDisableBoosterMode;

  // IGameScene.
  void CheckEndGame() override;
  void ShowComplimentText(ComplimentType type) override;
  void OpenWinPopup() override;
  void OpenPopup(const std::string& path) override;
  void DisableBoosterMode() override;
  // Banner "Popups/BoardStuckPopup", then onLose as for any loss (no offer of more moves).
  void OnBoardStuck() override;

  void Update() override;

  // A board banner that takes the touches while it shows, as the game scene's popups do (the
  // reshuffle's banner outlasts the reshuffle by a second): a bot waits until none is up.
  bool BannerUp() const;
  static constexpr double kRegenBannerSeconds = 3.0;
  static constexpr double kRegenBannerStep = 0.4;
  static constexpr double kStuckBannerSeconds = 2.0;

 private:
  std::vector<Engine::Weak<Engine::Behaviour>> banners_;
  void Ended(LevelJudge::Outcome outcome);
  Engine::Sequence CallAfter(double seconds, bool win);
};

}  // namespace Tilecraft::Game::Common
