/*
 * Ends an attempt once, as won or lost, and passes the result to the owner's callbacks. A win is
 * declared as soon as the goals are met, while a loss can be parked in lossPending_ until Update
 * finds the board still. gameFinished is set before any dialog is scheduled, so later checks
 * return early.
 */
#include "board/LevelJudge.h"

#include "board/GameBoard.h"
#include "board/Goal.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Store.h"

namespace Tilecraft::Game::Common {

bool LevelJudge::GoalsComplete() const {
  if (!board || !board->level) return false;
  // The flag is set just before the same goal is asked. The first unmet goal ends the loop, so a
  // chocolate goal after it stays unmarked until a later call.
  for (auto& goal : board->level->goals) {
    // The HUD's goal display marks the chocolate goal; the plain HUD has none, so it is marked here.
    if (auto* g = dynamic_cast<DestroyAllChocolateGoal*>(goal.get()); g && board->NoChocolateLeft())
      g->completed = true;
    if (!goal->IsComplete(board->gameState)) return false;
  }
  return true;
}

void LevelJudge::CheckEndGame() {
  if (gameFinished || !board || !board->level) return;
  const bool complete = GoalsComplete();
  if (!complete) {
    if (board->currentLimit > 0) return;
    if (!board->IsSettled() || board->IsRegenerating()) {
      // Nothing is final yet: the retry judges the goals afresh, so a cascade can still turn this
      // into a win.
      lossPending_ = true;
      return;
    }
    lossPending_ = false;
    gameFinished = true;
    board->EndGame();
    outcome = Outcome::Lost;
    Engine::StartSequence(GetNode(), CallAfter(kLosePopupDelay, false));
    return;
  }

  lossPending_ = false;
  gameFinished = true;
  board->EndGame();
  outcome = Outcome::Won;
  limitLeftAtWin = board->currentLimit;
  unlockedNextLevel = false;
  if (progressStore) {
    int64_t next = progressStore->GetInt("next_level", 0);
    // A counter of 0 counts as level 1, so winning level 1 stores 2. Replaying level 3 while the
    // counter is 8 changes nothing.
    if (next == 0) next = 1;
    if (board->level->id == next) {
      progressStore->SetInt("next_level", next + 1);
      unlockedNextLevel = true;
    }
  }
  // The bonus opens the win popup itself when it ends, so scheduling CallAfter as well would call
  // onWin twice.
  if (board->level->limitType == LimitType::Moves && board->level->awardSpecialCandies && board->currentLimit >= 1)
    board->AwardSpecialCandies();
  else
    Engine::StartSequence(GetNode(), CallAfter(kWinPopupDelay, true));
}

Engine::Sequence LevelJudge::CallAfter(double seconds, bool win) {
  co_await Engine::WaitSeconds(seconds);
  if (win)
    OpenWinPopup();
  else if (onLose)
    onLose();
}

void LevelJudge::ShowComplimentText(ComplimentType type) {
  if (gameFinished || !board) return;
  board->ShowCompliment(type);
}

void LevelJudge::OpenWinPopup() {
  if (onWin) onWin();
}

void LevelJudge::OpenPopup(const std::string& path) {
  if (onPopup) onPopup(path);
}

void LevelJudge::DisableBoosterMode() {
  if (onDisableBoosterMode) onDisableBoosterMode();
}

void LevelJudge::OnBoardStuck() {
  // Goals and remaining moves are not consulted here: a stuck board loses even with moves left.
  if (gameFinished || !board) return;
  lossPending_ = false;
  gameFinished = true;
  stuck = true;
  board->EndGame();
  outcome = Outcome::Lost;
  OpenPopup("Popups/BoardStuckPopup");
  Engine::StartSequence(GetNode(), CallAfter(kLosePopupDelay, false));
}

void LevelJudge::Update() {
  if (lossPending_ && board && board->IsSettled() && !board->IsRegenerating()) CheckEndGame();
}

}  // namespace Tilecraft::Game::Common
