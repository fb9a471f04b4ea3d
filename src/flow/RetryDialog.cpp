/*
 * Reuses the start dialog after a failed attempt: the caller hands over a loaded level, the
 * inherited code handles goals, boosters and play, and the overrides add the headline and the
 * report.
 */
#include "flow/RetryDialog.h"

#include "board/Level.h"
#include "board/PuzzleMatchManager.h"
#include "engine/Text.h"
#include "flow/FlowRoads.h"
#include "framework/ConfigMgr.h"
#include "host/Statistic.h"

namespace Brightvale::Game {

void RetryDialog::Open(const Tilecraft::Game::Common::Level& level) {
  BaseView::Open();
  LoadLevelData(level);
}

void RetryDialog::OnLanguage() {
  ReadyDialog::OnLanguage();
  // This node holds the headline here, because the level number has moved to LevelTextPath.
  if (auto* t = Find<Engine::Text>("Panel/Header/Title"))
    t->text = Common::GameCore::ConfigMgr::Instance().GetMessage("retry_failed");
}

void RetryDialog::ReportShown() {
  // Over a running level (the pause popup's retry) the attempt in progress; on the map the one
  // that just ended.
  const auto& manager = Tilecraft::Game::Common::PuzzleMatchManager::Instance();
  // Used unless a scene with a level is running. The scene then replaces both values, so id and
  // score describe the same attempt.
  int levelId = manager.lastAttemptLevel, score = manager.lastAttemptScore;
  if (IGameSceneFace* scene = CurrentGameScene(); scene && scene->level()) {
    levelId = scene->level()->id;
    score = scene->Score();
  }
  Statistic::Upload(Statistic::SubUiShow(), "", std::string(Name(SubUiTabType::RetryDialog)));
  Statistic::Upload(Statistic::Score(), "", std::to_string(score), std::to_string(levelId));
  Statistic::Upload(Statistic::Results(), "-1", "0", std::to_string(levelId));
}

}  // namespace Brightvale::Game
