#include "flow/ReadyDialog.h"

#include "flow/LevelStart.h"
#include "flow/Transition.h"
#include "framework/ConfigMgr.h"
#include "framework/UIMgr.h"

namespace Tilecraft::Game::Scenes {

void ReadyDialog::Open(int level) {
  auto& view = ::Common::GameCore::UIMgr::Instance()->GetView<ReadyDialog>();
  view.level = level;
  view.StandInDialog::Open();
}

void ReadyDialog::Init() {
  SetMessage("Info/Text", "ready_goal");
  SetMessage("btn_play/Label", "ready_play");
  OnButton("btn_close", [this] { Close(); });
  OnButton("btn_play", [this] {
    Engine::Node* play = root() ? root()->Find("Panel/btn_play") : nullptr;
    if (StartLevel(level, play ? play->GetComponent<Core::SceneTransition>() : nullptr)) Close();
  });
}

void ReadyDialog::OnShow() {
  SetText("Header/Title", ::Common::GameCore::ConfigMgr::Instance().GetMessageFormat("ready_level", {level}));
  StandInDialog::OnShow();
}

}  // namespace Tilecraft::Game::Scenes
