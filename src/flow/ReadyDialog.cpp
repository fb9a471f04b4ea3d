/*
 * Fills the level start dialog and turns its buttons into a started level. Init looks up the nodes
 * by path, OnShow resets the selection and redraws the booster slots, and FillLevel writes the
 * title and goals. A click on a booster changes only the hints, the marks and the two remembered
 * indices; ClickPlayBtn reads the selected index, takes one booster from GameModel and calls
 * StartLevel. Between OnShow and OnClose the dialog is registered with GameModel, so a stock
 * change arrives in UpdateData and redraws one slot.
 */
#include "flow/ReadyDialog.h"

#include "board/Level.h"
#include "board/Utils.h"
#include "economy/GameModel.h"
#include "economy/LivesSystem.h"
#include "economy/PlayerPrefsMgr.h"
#include "engine/Log.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "flow/DialogWidgets.h"
#include "flow/FlowRoads.h"
#include "flow/ShopDialogs.h"
#include "framework/ConfigMgr.h"
#include "framework/Notice.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"
#include "host/Statistic.h"

namespace Brightvale::Game {
namespace {

using Common::GameCore::ConfigMgr;
using Common::GameCore::EViewType;
using Common::GameCore::UIMgr;

// Slot 0 becomes value 1 and slot 2 becomes value 3, so the cast depends on the enum's numbering.
// An index of -1 (nothing selected) has to be handled before the call, as ClickPlayBtn does.
StartDashBoosterType TypeOf(int index) { return static_cast<StartDashBoosterType>(index + 1); }

}  // namespace

std::string StartBoosterSprite(StartDashBoosterType type) {
  switch (type) {
    case StartDashBoosterType::ReplaceWithSpecial:
      return "tool_mix";
    case StartDashBoosterType::ReplaceWithColorBomb:
      return "tool_color_flower";
    case StartDashBoosterType::AddMoves:
      return "tool_add_moves";
    case StartDashBoosterType::None:
      break;
  }
  return "";
}

void ReadyDialog::Open(int levelNum) {
  UIMgr* ui = UIMgr::Instance();
  if (ui && ui->GetLast(EViewType::Dialog)) return;
  // Open already: a second Open would run its show again and drop the player's selection.
  if (root() && root()->ActiveSelf() && !IsClosing() && numLevel == levelNum) return;
  // numLevel keeps the previous level until LoadLevelData runs, so nothing called from
  // BaseView::Open may rely on it.
  BaseView::Open();
  LoadLevelData(levelNum);
}

void ReadyDialog::LoadLevelData(int levelNum) {
  // Set before loading, so after a failed load the title and a press on play still refer to the
  // requested level.
  numLevel = levelNum;
  std::string error;
  auto level = Tilecraft::Game::Common::Utils::LoadLevel(levelNum, error);
  if (!level) {
    Engine::Log::Error("ReadyDialog: level " + std::to_string(levelNum) + " does not load: " + error);
    if (levelText) levelText->text = ConfigMgr::Instance().GetMessageFormat("ready_level", {levelNum});
    return;
  }
  FillLevel(*level);
}

void ReadyDialog::FillLevel(const Tilecraft::Game::Common::Level& level) {
  // The id in the level data replaces the requested number, so the title, the goals and the later
  // StartLevel call agree. RetryDialog enters here directly with a level it was given.
  numLevel = level.id;
  if (levelText) levelText->text = ConfigMgr::Instance().GetMessageFormat("ready_level", {level.id});
  goals.Load(level);
}

// The level text and play button paths are virtual so that RetryDialog can place them elsewhere.
// The goal, booster and close paths are fixed, so both layouts must share them.
void ReadyDialog::Init() {
  levelText = Find<Engine::Text>(LevelTextPath());
  goals.Bind(root(), "Panel/center/");
  for (int k = 0; k < 3; ++k) {
    std::string base = "Panel/boosters/booster" + std::to_string(k + 1);
    Engine::Node* b = Find(base);
    boosterBtns[k] = Find<UIButton>(base);
    boosterMasks[k] = Find(b, "mask");
    boosterSelects[k] = Find(b, "select");
    boosterCounts[k] = Find(b, "count");
    boosterLocks[k] = Find(b, "lock");
    boosterTips[k] = Find(b, "tips");
    if (UIButton* button = boosterBtns[k]) {
      // The key travels with the button: the middle one, k = 1, gets key 2, and BoosterBtnClick
      // turns it back into slot 1.
      button->SetKey(k + 1);
      button->OnClick([this](UIButton& pressed) { BoosterBtnClick(pressed.Key); });
    }
  }
  if (auto* close = Find<UIButton>("Panel/btn_close")) close->OnClick([this](UIButton&) { Close(); });
  if (auto* play = Find<UIButton>(PlayButtonPath())) play->OnClick([this](UIButton&) { OnPlayClick(); });
}

// Writes only the fixed captions. The level number comes from FillLevel and the unlock levels from
// OnShow.
void ReadyDialog::OnLanguage() {
  auto& cfg = ConfigMgr::Instance();
  auto set = [this](const std::string& path, const std::string& text) { SetChildText(root(), path, text); };
  set("Panel/center/score_bg/title", cfg.GetMessage("ready_goal"));
  set("Panel/center/score_bg/score_text/caption", cfg.GetMessage("ready_score"));
  set("Panel/boosters/title", cfg.GetMessage("ready_select_booster"));
  set(PlayButtonPath() + "/Label", cfg.GetMessage(PlayMessage()));
  for (Engine::Node* tip : boosterTips) {
    SetChildText(tip, "Level", cfg.GetMessage("ready_unlock_Level"));
    SetChildText(tip, "unlock", cfg.GetMessage("ready_unlock"));
  }
}

void ReadyDialog::OnShow() {
  // -1 means no slot. The indices are reset together with the select and tip nodes below, because
  // BoosterBtnClick combines an index with what is visible.
  lastSelectBooster = lastClickLockBooster = -1;
  GameModel::Instance().RegisterDataUpdate(this);
  const std::array<int, 3> unlockLevels = OpenBoosterUnlockLevel();
  for (int k = 0; k < 3; ++k) {
    SetChildText(boosterTips[k], "num", std::to_string(unlockLevels[static_cast<size_t>(k)]));
    SetShown(boosterTips[k], false);
    SetShown(boosterSelects[k], false);
    // Also undoes a selection left from the previous show: a selected slot had its count hidden,
    // and RefreshLock shows the count of an unlocked slot again.
    RefreshLock(k);
    RefreshCount(k);
  }
  ReportShown();
}

void ReadyDialog::ReportShown() {
  Statistic::Upload(Statistic::SubUiShow(), "", std::string(Name(SubUiTabType::ReadyDialog)));
}

// Mirrors the registration in OnShow; without it GameModel would keep notifying a closed dialog.
void ReadyDialog::OnClose() { GameModel::Instance().UnRegisterDataUpdate(this); }

// The code only names the booster; RefreshCount reads the new stock from GameModel. It changes
// texts inside the count node and not its visibility, so a selected slot stays selected.
void ReadyDialog::UpdateData(int code) {
  switch (static_cast<ENotice>(code)) {
    case ENotice::ReplaceWithSpecial:
      RefreshCount(0);
      break;
    case ENotice::ReplaceWithColorBomb:
      RefreshCount(1);
      break;
    case ENotice::AddMoves:
      RefreshCount(2);
      break;
    default:
      break;
  }
}

void ReadyDialog::AfterOpenTween() {
  if (!OffersBoosterGuide()) return;
  if (!GameModel::Instance().IsOpenBoosterUnLock(StartDashBoosterType::ReplaceWithSpecial)) return;
  // The hook is optional; while it is unset, no guide is shown.
  if (Roads().showOpenBoosterGuide) Roads().showOpenBoosterGuide(*this);
}

void ReadyDialog::RefreshLock(int index) {
  const bool unlocked = GameModel::Instance().IsOpenBoosterUnLock(TypeOf(index));
  SetShown(boosterLocks[index], !unlocked);
  SetShown(boosterMasks[index], !unlocked);
  SetShown(boosterCounts[index], unlocked);
}

// A stock of 3 shows "3" with an empty "add"; 0 or less shows "+" alone, the sign that a press
// opens the shop.
void ReadyDialog::RefreshCount(int index) {
  const int count = GameModel::Instance().GetOpenBoosterCount(TypeOf(index));
  SetChildText(boosterCounts[index], "add", count <= 0 ? "+" : "");
  SetChildText(boosterCounts[index], "num", count <= 0 ? "" : std::to_string(count));
}

void ReadyDialog::ShowTip(int index, bool shown) { SetShown(boosterTips[index], shown); }

// The checks run from lock to stock to selection, so a slot can be selected only when it is
// unlocked and in stock.
void ReadyDialog::BoosterBtnClick(int key) {
  // Keeps the slot index within the arrays of three.
  if (key < 1 || key > 3) return;
  const int i = key - 1;
  const StartDashBoosterType type = TypeOf(i);
  if (!GameModel::Instance().IsOpenBoosterUnLock(type)) {
    // Locked: its hint toggles; another hint that was open closes.
    if (i == lastClickLockBooster) {
      ShowTip(i, !TipShown(i));
    } else {
      if (lastClickLockBooster >= 0) ShowTip(lastClickLockBooster, false);
      ShowTip(i, true);
    }
    // Kept even when the hint was just hidden, so presses on one locked slot go show, hide, show.
    lastClickLockBooster = i;
    return;
  }
  if (GameModel::Instance().GetOpenBoosterCount(type) <= 0) {
    // An earlier selection of another slot stays as it is while the shop opens.
    if (UIMgr* ui = UIMgr::Instance()) ui->GetView<OpenBoosterDialog>().Open(type);
    return;
  }
  // A second press on the selected slot clears it: the mark goes, the count returns and the index
  // becomes -1, so a third press selects it again through the code below.
  if (i == lastSelectBooster) {
    const bool wasSelected = SelectShown(i);
    SetShown(boosterSelects[i], !wasSelected);
    SetShown(boosterCounts[i], wasSelected);
    lastSelectBooster = wasSelected ? -1 : i;
    return;
  }
  // With slot 0 selected and slot 2 pressed, slot 0 first gets its count back; then slot 2 shows
  // its mark and the index becomes 2.
  if (lastSelectBooster >= 0) {
    SetShown(boosterSelects[lastSelectBooster], false);
    SetShown(boosterCounts[lastSelectBooster], true);
  }
  SetShown(boosterSelects[i], true);
  SetShown(boosterCounts[i], false);
  lastSelectBooster = i;
}

void ReadyDialog::OnPlayClick() {
  // Only asks whether a life is left; none is taken here.
  if (LivesSystem::Instance().Lives() < 1) {
    if (UIMgr* ui = UIMgr::Instance()) ui->GetView<BuyLivesDialog>().Open();
    return;
  }
  ClickPlayBtn();
}

void ReadyDialog::ClickPlayBtn() {
  // The selection and numLevel are read after this call, so OnClose must leave both alone.
  Close();
  StartDashBoosterType type = StartDashBoosterType::None;
  if (lastSelectBooster >= 0) {
    type = TypeOf(lastSelectBooster);
    auto& model = GameModel::Instance();
    // A slot is selected only with stock above 0, so a stock of 3 becomes 2. It is written before
    // the level starts.
    model.SetOpenBoosterCount(type, model.GetOpenBoosterCount(type) - 1);
    Statistic::Upload(Statistic::ItemBeginning(), "", std::string(StartDashBoosterTypeName(type)),
                      std::to_string(numLevel));
  }
  StartLevel(numLevel, type);
}

bool ReadyDialog::SelectShown(int index) const { return IsShown(boosterSelects[static_cast<size_t>(index)]); }
bool ReadyDialog::CountShown(int index) const { return IsShown(boosterCounts[static_cast<size_t>(index)]); }
bool ReadyDialog::TipShown(int index) const { return IsShown(boosterTips[static_cast<size_t>(index)]); }

}  // namespace Brightvale::Game
