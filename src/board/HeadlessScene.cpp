/*
 * Turns the level judge's verdicts into the end of an attempt. The board's end checks and the
 * per-frame check for a pending loss all pass their outcome to one handler, which stops the board
 * and then starts either the bonus or a timed wait before the owner's callback. Popups become
 * child nodes that only count time, held by weak references so that the scene can tell whether one
 * is still up.
 */
#include "board/HeadlessScene.h"

#include <algorithm>

#include "board/GameBoard.h"
#include "engine/Runtime.h"

namespace Tilecraft::Game::Common {
namespace {

// Stands for a banner popup: up from its creation until its time, counted from its first frame
// in the same steps as the game's banner (the reshuffle's changes its text every 0.4 s), so that
// a game played here ends its waits on the frames the game's own would.
class Banner final : public Engine::Behaviour {
 public:
  // OpenPopup fills in both times after AddComponent, so Start must run later than that; with 0
  // seconds the wait would end at once.
  double seconds = 0;
  double step = 0;
  bool up = true;
  void Start() override { Engine::StartSequence(GetNode(), Run()); }

 private:
  Engine::Sequence Run() {
    // The margin keeps rounding in the summed steps from adding one more tiny wait.
    for (double shown = 0; shown + 1e-9 < seconds;) {
      // For 3.0 s in steps of 0.4 this makes seven full waits (2.8 s) and a last one of 0.2.
      const double wait = step > 0 ? std::min(step, seconds - shown) : seconds;
      co_await Engine::WaitSeconds(wait);
      shown += wait;
    }
    up = false;
  }
};

}  // namespace

bool HeadlessScene::BannerUp() const {
  // The cast holds because OpenPopup puts nothing but Banner components in the list.
  for (const auto& weak : banners_)
    if (auto* b = static_cast<Banner*>(weak.Get()); b && b->up) return true;
  return false;
}

void HeadlessScene::Ended(LevelJudge::Outcome outcome) {
  if (outcome == LevelJudge::Outcome::Playing) return;
  board->EndGame();
  if (outcome == LevelJudge::Outcome::Lost) {
    if (judge.Stuck()) OpenPopup("Popups/BoardStuckPopup");
    Engine::StartSequence(GetNode(), CallAfter(LevelJudge::kLosePopupDelay, false));
  } else if (LevelJudge::RunsBonus(*board)) {
    // No timer here: the win is reported when OpenWinPopup is called.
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
  const double seconds = path == "Popups/RegenLevelPopup"   ? kRegenBannerSeconds
                         : path == "Popups/BoardStuckPopup" ? kStuckBannerSeconds
                                                            : 0;
  if (seconds > 0) {
    // Drops finished or destroyed banners from the list only; a finished banner's node stays a
    // child.
    std::erase_if(banners_, [](const Engine::Weak<Engine::Behaviour>& w) {
      auto* b = static_cast<Banner*>(w.Get());
      return !b || !b->up;
    });
    auto* banner = GetNode()->CreateChild("Banner")->AddComponent<Banner>();
    banner->seconds = seconds;
    banner->step = path == "Popups/RegenLevelPopup" ? kRegenBannerStep : 0;
    banners_.emplace_back(banner);
  }
  if (onPopup) onPopup(path);
}

void HeadlessScene::DisableBoosterMode() {
  if (onDisableBoosterMode) onDisableBoosterMode();
}

}  // namespace Tilecraft::Game::Common
