#include "board/HeadlessScene.h"

#include "board/GameBoard.h"
#include "engine/Runtime.h"

namespace Tilecraft::Game::Common {

void HeadlessScene::Ended(LevelJudge::Outcome outcome) {
  if (outcome == LevelJudge::Outcome::Playing) return;
  board->EndGame();
  if (outcome == LevelJudge::Outcome::Lost) {
    if (judge.Stuck()) OpenPopup("Popups/BoardStuckPopup");
    Engine::StartSequence(GetNode(), CallAfter(LevelJudge::kLosePopupDelay, false));
  } else if (LevelJudge::RunsBonus(*board)) {
    board->AwardSpecialCandies();
  } else {
    Engine::StartSequence(GetNode(), CallAfter(LevelJudge::kWinPopupDelay, true));
  }
}

void HeadlessScene::CheckEndGame() {
  if (board && board->level) Ended(judge.CheckEndGame(*board));
}

void HeadlessScene::OnBoardStuck() {
  if (board) Ended(judge.BoardStuck());
}

void HeadlessScene::Update() {
  if (board && board->level) Ended(judge.CheckPendingLoss(*board));
}

Engine::Sequence HeadlessScene::CallAfter(double seconds, bool win) {
  co_await Engine::WaitSeconds(seconds);
  if (win)
    OpenWinPopup();
  else if (onLose)
    onLose();
}

void HeadlessScene::ShowComplimentText(ComplimentType type) {
  if (judge.Finished() || !board) return;
  board->ShowCompliment(type);
}

void HeadlessScene::OpenWinPopup() {
  if (onWin) onWin();
}

void HeadlessScene::OpenPopup(const std::string& path) {
  if (onPopup) onPopup(path);
}

void HeadlessScene::DisableBoosterMode() {
  if (onDisableBoosterMode) onDisableBoosterMode();
}

}  // namespace Tilecraft::Game::Common
