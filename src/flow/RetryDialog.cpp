#include "flow/RetryDialog.h"

#include "board/PuzzleMatchManager.h"
#include "flow/LevelStart.h"
#include "flow/Transition.h"
#include "framework/ConfigMgr.h"
#include "framework/UIMgr.h"

namespace Tilecraft::Game::Scenes {

void RetryDialog::Open(int level) {
  auto& view = ::Common::GameCore::UIMgr::Instance()->GetView<RetryDialog>();
  view.level = level;
  view.StandInDialog::Open();
}

void RetryDialog::Init() {
  SetMessage("Header/Title", "retry_failed");
  SetMessage("Score/Title", "win_score");
  SetMessage("btn_retry/Label", "retry_retry");
  OnButton("btn_close", [this] { Close(); });
  OnButton("btn_retry", [this] {
    Engine::Node* play = root() ? root()->Find("Panel/btn_retry") : nullptr;
    if (StartLevel(level, play ? play->GetComponent<Core::SceneTransition>() : nullptr)) Close();
  });
}

void RetryDialog::OnShow() {
  // The attempt that ended last, kept by the manager: the game scene may be gone by now.
  auto& manager = Common::PuzzleMatchManager::Instance();
  const int score = manager.lastAttemptLevel == level ? manager.lastAttemptScore : 0;
  SetText("Score/Value", std::to_string(score));
  SetText("Level", ::Common::GameCore::ConfigMgr::Instance().GetMessageFormat("ready_level", {level}));
  StandInDialog::OnShow();
}

}  // namespace Tilecraft::Game::Scenes
