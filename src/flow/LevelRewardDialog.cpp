/*
 * Asks whether the player claims a level reward and passes the answer to the opener. Open stores
 * the reward type and callback before showing the dialog, because OnShow picks the text from the
 * type.
 */
#include "flow/LevelRewardDialog.h"

#include "framework/UIMgr.h"

namespace Tilecraft::Game::Scenes {

void LevelRewardDialog::Open(int rewardType, std::function<void(bool)> callback) {
  auto& view = ::Common::GameCore::UIMgr::Instance()->GetView<LevelRewardDialog>();
  view.rewardType = rewardType;
  view.callback = std::move(callback);
  view.StandInDialog::Open();
}

void LevelRewardDialog::CloseIfOpen() {
  auto* mgr = ::Common::GameCore::UIMgr::Existing();
  if (!mgr) return;
  auto& view = mgr->GetView<LevelRewardDialog>();
  if (view.root() && view.root()->ActiveSelf()) view.Close();
}

void LevelRewardDialog::Init() {
  SetMessage("Header/Title", "level_reward_title");
  SetMessage("Info/Text", "level_reward_more");
  SetMessage("btn_claim/Label", "level_reward_claim");
  SetMessage("btn_later/Label", "level_reward_continue");
  auto answer = [this](bool claimed) {
    // Copied first, so a callback that opens this dialog again can replace the member while the
    // copy runs. A claim leaves the dialog open; the opener can end it with CloseIfOpen.
    auto cb = callback;
    if (!claimed) Close();
    if (cb) cb(claimed);
  };
  OnButton("btn_close", [answer] { answer(false); });
  OnButton("btn_later", [answer] { answer(false); });
  OnButton("btn_claim", [answer] { answer(true); });
}

void LevelRewardDialog::OnShow() {
  SetMessage("Info/Text", rewardType == 2 ? "level_reward_balance" : "level_reward_more");
  StandInDialog::OnShow();
}

}  // namespace Tilecraft::Game::Scenes
