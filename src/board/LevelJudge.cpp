/*
 * Turns goal state, the remaining limit and the board's stillness into one verdict per attempt.
 * Each ending passes through Finish, whose flag makes later checks answer Playing; a loss that
 * comes too early is parked in lossPending_ for CheckPendingLoss to ask again.
 */
#include "board/LevelJudge.h"

#include "engine/Assert.h"

#include "board/GameBoard.h"
#include "board/Goal.h"

namespace Tilecraft::Game::Common {

bool LevelJudge::GoalsComplete(GameBoard& board) {
  BV_ASSERT(board.level);
  for (auto& goal : board.level->goals) {
    // The HUD ticks the chocolate goal when it sees the tally; a board without a HUD (the bot)
    // has nobody to tick it, so the judge reads the tally itself.
    if (auto* g = dynamic_cast<DestroyAllChocolateGoal*>(goal.get()); g && board.gameState.destroyedAllChocolates)
      g->completed = true;
    // Stops at the first unmet goal, so a chocolate goal later in the list is not ticked by this
    // call.
    if (!goal->IsComplete(board.gameState)) return false;
  }
  return true;
}

bool LevelJudge::RunsBonus(const GameBoard& board) {
  return board.level->limitType == LimitType::Moves && board.level->awardSpecialCandies && board.currentLimit >= 1;
}

LevelJudge::Outcome LevelJudge::Finish(Outcome outcome) {
  finished_ = true;
  lossPending_ = false;
  outcome_ = outcome;
  return outcome;
}

LevelJudge::Outcome LevelJudge::CheckEndGame(GameBoard& board) {
  if (finished_) return Outcome::Playing;
  // Goals come before the limit: meeting them with 0 left is Won, not Lost.
  if (GoalsComplete(board)) {
    limitLeftAtWin_ = board.currentLimit;
    return Finish(Outcome::Won);
  }
  if (board.currentLimit > 0) return Outcome::Playing;
  if (!board.IsSettled() || board.IsRegenerating()) {
    lossPending_ = true;
    return Outcome::Playing;
  }
  return Finish(Outcome::Lost);
}

LevelJudge::Outcome LevelJudge::CheckPendingLoss(GameBoard& board) {
  if (!lossPending_ || finished_ || !board.IsSettled() || board.IsRegenerating()) return Outcome::Playing;
  // Repeats the whole check, so goals completed by the last cascade still give Won here.
  return CheckEndGame(board);
}

LevelJudge::Outcome LevelJudge::BoardStuck() {
  if (finished_) return Outcome::Playing;
  stuck_ = true;
  return Finish(Outcome::Lost);
}

void LevelJudge::Continue() {
  finished_ = false;
  lossPending_ = false;
  outcome_ = Outcome::Playing;
}

// Also clears stuck_ and limitLeftAtWin_, which Continue keeps.
void LevelJudge::Reset() { *this = LevelJudge{}; }

}  // namespace Tilecraft::Game::Common
