// The one judge of the end of a level. The game scene, the bot (the level checker and the editor's
// estimate play through it) and the autopilot's tally all read it, so they cannot disagree on
// whether an attempt was won or lost.
//
// It only decides: the caller asked by the board (IGameScene::CheckEndGame, OnBoardStuck) stops
// the board and leads into its dialogs from the outcome. A loss is judged only when the board is
// still: on the last move a later cascade pass may still complete the goals, and a clock that
// reaches 0 during a cascade waits for the cascade to end. Once finished, further checks change
// nothing until Continue (bought moves or seconds) or Reset (a new attempt).
#pragma once

namespace Tilecraft::Game::Common {

class GameBoard;

class LevelJudge {
 public:
  enum class Outcome { Playing, Won, Lost };

  // True when every goal of the board's level is met (an empty list counts as met). The chocolate
  // goal is met once the board's tally says no chocolate is left.
  static bool GoalsComplete(GameBoard& board);
  // Whether a win first turns the moves left into special candies (the board then opens the win
  // dialog itself when its bonus is over).
  static bool RunsBonus(const GameBoard& board);

  // The board's end check. Won or Lost exactly once, when the attempt ends with this check;
  // Playing while play goes on, a loss waits for the board to be still, or it has already ended.
  Outcome CheckEndGame(GameBoard& board);
  // A loss that waited for the board to be still, asked again (each frame: an invalid swap ends
  // without a gravity pass, so nothing else would ask). Lost once it is judged, else Playing.
  Outcome CheckPendingLoss(GameBoard& board);
  // No reshuffle gave the board a move: Lost once (more moves cannot help), Playing when ended.
  Outcome BoardStuck();
  // The finished attempt got a new allowance of moves or seconds.
  void Continue();
  // A new attempt on the same scene.
  void Reset();

  bool Finished() const { return finished_; }
  Outcome outcome() const { return outcome_; }
  bool LossPending() const { return lossPending_; }
  // Moves (or seconds) left when the goals were met, before the bonus spent them.
  int LimitLeftAtWin() const { return limitLeftAtWin_; }
  // The attempt ended because the board had no move left to give.
  bool Stuck() const { return stuck_; }

  // Seconds from the win to the win dialog when no bonus runs; from the loss to the out-of-moves
  // dialog (its banner shows for the first 1.5 s).
  static constexpr double kWinPopupDelay = 0.75;
  static constexpr double kNoMovesBannerSeconds = 1.5;
  static constexpr double kNoMovesExtraWait = 0.75;
  static constexpr double kLosePopupDelay = kNoMovesBannerSeconds + kNoMovesExtraWait;

 private:
  Outcome Finish(Outcome outcome);
  bool finished_ = false;
  bool lossPending_ = false;
  bool stuck_ = false;
  Outcome outcome_ = Outcome::Playing;
  int limitLeftAtWin_ = 0;
};

}  // namespace Tilecraft::Game::Common
