/*
 * Shows the daily reward dialog, at most once per process through AutoOpen, and lets both of its
 * buttons simply close it.
 */
#include "flow/DailyRewardDialog.h"

#include "framework/ConfigMgr.h"
#include "framework/UIMgr.h"

namespace Tilecraft::Game::Scenes {

void DailyRewardDialog::AutoOpen() {
  // A function static lasts for the whole process, so reopening the map does not offer the dialog
  // again; OpenDialog neither reads nor sets it.
  static bool offered = false;
  if (offered) return;
  offered = true;
  OpenDialog();
}

void DailyRewardDialog::OpenDialog() {
  ::Common::GameCore::UIMgr::Instance()->GetView<DailyRewardDialog>().StandInDialog::Open();
}

void DailyRewardDialog::Init() {
  SetMessage("Header/Title", "daily_reward_title");
  SetText("Info/Text", ::Common::GameCore::ConfigMgr::Instance().GetMessageFormat("daily_reward_day", {1}));
  SetMessage("btn_ok/Label", "level_reward_claim");
  OnButton("btn_close", [this] { Close(); });
  OnButton("btn_ok", [this] { Close(); });
}

}  // namespace Tilecraft::Game::Scenes
