// The level start dialog ("UI/ReadyDialog", layer SubDialog): the level number and its goals, a
// row of three start boosters of which at most one can be selected, the start-booster shop for
// a booster that ran out, and play.
//
// Start booster k = 0, 1, 2 is StartDashBoosterType k + 1, its button "Panel/boosters/booster" +
// (k + 1) carries key k + 1 and holds "mask", "select", "count" ("add", "num"), "lock" and "tips"
// ("Level", "unlock", "num"). The stock is taken only when play is pressed; every show resets
// the selection and the hints.
#pragma once

#include <array>
#include <string>

#include "board/BoardTypes.h"
#include "flow/LevelGoalArea.h"
#include "framework/BaseView.h"

namespace Engine {
class Text;
}
namespace Brightvale {
class UIButton;
}

namespace Brightvale::Game {

class ReadyDialog : public Common::GameCore::SubDialogBase {
 public:
  std::string Path() const override { return "UI/ReadyDialog"; }

  // Nothing happens while a Dialog-layer view is on top or the dialog is open on levelNum
  // already; otherwise opens on levelNum.
  void Open(int levelNum);
  // Title and goals of the level (a level that does not load keeps the previous goals, logged).
  void LoadLevelData(int levelNum);

  void Init() override;
  void OnLanguage() override;
  void OnShow() override;
  void OnClose() override;
  void OnDestroy() override {}
  void OnBack() override { Close(); }
  // GameModel's stock changes (ENotice ReplaceWithSpecial 5, ReplaceWithColorBomb 6, AddMoves 7).
  void UpdateData(int code) override;
  void AfterOpenTween() override;

  // A booster button by its key (1 to 3).
  void BoosterBtnClick(int key);
  void OnPlayClick();

  int numLevel = 0;
  int lastSelectBooster = -1;
  int lastClickLockBooster = -1;

  std::array<UIButton*, 3> boosterBtns{};
  std::array<Engine::Node*, 3> boosterMasks{};
  std::array<Engine::Node*, 3> boosterSelects{};
  std::array<Engine::Node*, 3> boosterCounts{};
  std::array<Engine::Node*, 3> boosterLocks{};
  std::array<Engine::Node*, 3> boosterTips{};
  Engine::Text* levelText = nullptr;
  LevelGoalArea goals;

  // Selection state as the player sees it (tests).
  bool SelectShown(int index) const;
  bool CountShown(int index) const;
  bool TipShown(int index) const;

 protected:
  using BaseView::Open;
  // Where the level number is written.
  virtual std::string LevelTextPath() const { return "Panel/Header/Title"; }
  // The play button's node and message.
  virtual std::string PlayButtonPath() const { return "Panel/btn_play"; }
  virtual std::string PlayMessage() const { return "ready_play"; }
  // What the dialog reports when it shows.
  virtual void ReportShown();
  // Whether the start-booster tutorial step is offered after the opening animation.
  virtual bool OffersBoosterGuide() const { return true; }
  void FillLevel(const Tilecraft::Game::Common::Level& level);

 private:
  void RefreshLock(int index);
  void RefreshCount(int index);
  void ShowTip(int index, bool shown);
  void ClickPlayBtn();
};

// The picture of a start booster in "UI/Atlas/Common" ("tool_mix", "tool_color_flower",
// "tool_add_moves"); "" for None.
std::string StartBoosterSprite(Tilecraft::Game::Common::StartDashBoosterType type);

}  // namespace Brightvale::Game
