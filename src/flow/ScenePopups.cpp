/*
 * Runs the popups shown over the board and registers the names the game flow is known by. A
 * popup's Start fills its texts and wires its buttons or starts its timing. The banners need no
 * button: TimedBanner waits in a sequence, NoMovesPopup chains two tweens, and both end in Close.
 * Run is virtual, so RegenLevelPopup replaces the waiting and keeps the rest. The two functions at
 * the end connect names to code, one for the autopilot's buttons and one for the components that
 * templates carry.
 */
#include "flow/ScenePopups.h"
#include "framework/UIMgr.h"

#include "board/GameBoard.h"
#include "board/PuzzleMatchManager.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Template.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "engine/Weak.h"
#include "flow/AdjustCanvasToResolution.h"
#include "flow/GameScene.h"
#include "flow/HudEffects.h"
#include "flow/RetryDialog.h"
#include "flow/Transition.h"
#include "framework/AutopilotButtons.h"
#include "framework/BaseView.h"
#include "framework/ConfigMgr.h"
#include "framework/UIButton.h"
#include "host/Statistic.h"

namespace Tilecraft::Game::Scenes {
namespace {

using ::Common::GameCore::BaseView;
using ::Common::GameCore::ConfigMgr;

// A path without a text component is skipped, so a template may leave a label out.
void SetMessage(Engine::Node* root, const std::string& path, const std::string& key) {
  if (auto* t = BaseView::Find<Engine::Text>(root, path)) t->text = ConfigMgr::Instance().GetMessage(key);
}

// The action is moved into the handler, which then owns it. The wrapper drops the button argument,
// which these actions do not need.
void Wire(Engine::Node* root, const std::string& path, std::function<void()> action) {
  if (auto* b = BaseView::Find<Brightvale::UIButton>(root, path))
    b->OnClick([action = std::move(action)](Brightvale::UIButton&) { action(); });
}

}  // namespace

void ExitGamePopup::Start() {
  Core::Popup::Start();
  Brightvale::Statistic::Upload(Brightvale::Statistic::SubUiShow(), "",
                                std::string(Brightvale::Name(Brightvale::SubUiTabType::ExitDialog)));
  Engine::Node* n = GetNode();
  SetMessage(n, "Panel/Header/Title", "confirm_sure");
  SetMessage(n, "Panel/Info/Text", "confirm_life_wasted");
  SetMessage(n, "Panel/btn_quit/Label", "confirm_life_quit");
  SetMessage(n, "Panel/btn_retry/Label", "retry_retry");
  Wire(n, "Panel/btn_close", [this] { Close(); });
  Wire(n, "Panel/btn_quit", [this] { OnQuit(); });
  Wire(n, "Panel/btn_retry", [this] { OnRetry(); });
}

void ExitGamePopup::OnQuit() {
  // A press while the popup closes or a transition runs is ignored, so quitting starts one scene
  // change.
  if (Closing() || Core::Transition::Running()) return;
  // Set before the transition starts, so the next scene finds the attempt marked as not won.
  Common::PuzzleMatchManager::Instance().IsLastLevelSuccess = false;
  Engine::Node* quit = GetNode()->Find("Panel/btn_quit");
  // A SceneTransition on the quit button decides where to go; without one the code names
  // "LevelScene" itself.
  auto* transition = quit ? quit->GetComponent<Core::SceneTransition>() : nullptr;
  if (transition)
    transition->PerformTransition();
  else
    Core::Transition::LoadLevel("LevelScene", 1, Engine::Color::Black());
}

void ExitGamePopup::OnRetry() {
  Close();
  // The dialog gets the level the scene has already loaded. Without a scene or a level the popup
  // just closes.
  if (GameScene* scene = GameScene::Instance; scene && scene->level)
    ::Common::GameCore::UIMgr::Instance()->GetView<Brightvale::Game::RetryDialog>().Open(*scene->level);
}

void TimedBanner::Start() {
  Core::Popup::Start();
  // Run is virtual, so this starts the derived class's sequence where there is one. It must come
  // after the texts are set, which is why the derived Start methods call TimedBanner::Start last.
  Engine::StartSequence(GetNode(), Run());
}

Engine::Sequence TimedBanner::Run() {
  // closeAfter has to be set before this wait begins, as the derived constructors do; a later
  // change does not alter a wait in progress.
  co_await Engine::WaitSeconds(closeAfter);
  Close();
}

void SpecialCandiesAwardPopup::Start() {
  SetMessage(GetNode(), "Ribbon/Title", "game_award_bonus");
  TimedBanner::Start();
}

void BoardStuckPopup::Start() {
  SetMessage(GetNode(), "Ribbon/Title", "board_stuck_banner");
  TimedBanner::Start();
}

void NoMovesPopup::Start() {
  Core::Popup::Start();
  SetMessage(GetNode(), "Bg/Text", "buy_moves_title");
  Engine::Node* bg = BaseView::Find(GetNode(), "Bg");
  // The popup closes when the second tween completes. With no "Bg" there is nothing to tween, so
  // it has to close here or it would stay.
  if (!bg) {
    Close();
    return;
  }
  Engine::Vec3 in = bg->localPosition;
  // Only y is replaced; x and z, and the height the slide starts from, come from the template.
  in.y = 0;
  // The callbacks run after Start has returned, when the popup may be gone. They get it through
  // this weak handle and touch bg only once the popup is known to exist.
  Engine::Weak<NoMovesPopup> self(this);
  Engine::Tweens()
      .Move(bg, in, kSlideSeconds)
      .SetEase(Engine::Ease::OutQuad)
      .SetTarget(GetNode())
      .OnComplete([self, bg] {
        NoMovesPopup* p = self.Get();
        if (!p) return;
        Engine::Vec3 out = bg->localPosition;
        out.y = kOutY;
        // The second tween starts from inside the first one's callback, so the slides cannot
        // overlap. Its delay is the hold, which saves a separate timer.
        Engine::Tweens()
            .Move(bg, out, kSlideSeconds)
            .SetDelay(kHoldSeconds)
            .SetEase(Engine::Ease::InQuad)
            .SetTarget(p->GetNode())
            .OnComplete([self] {
              if (NoMovesPopup* q = self.Get()) q->Close();
            });
      });
}

Engine::Sequence RegenLevelPopup::Run() {
  static const char* kDots[] = {"regen_level_1", "regen_level_2", "regen_level_3"};
  auto* text = BaseView::Find<Engine::Text>(GetNode(), "Ribbon/Title");
  double shown = 0;
  // The steps add up to closeAfter. With 3 s and 0.4 s a step, seven full steps reach about 2.8
  // and the eighth is cut to 0.2. The 1e-9 margin absorbs rounding in the sum, which could
  // otherwise add one more tiny step.
  for (int i = 0; shown + 1e-9 < closeAfter; ++i) {
    // Cycles through the three messages: steps 0 to 7 show 1, 2, 3, 1, 2, 3, 1, 2.
    if (text) text->text = ::Common::GameCore::ConfigMgr::Instance().GetMessage(kDots[i % 3]);
    const double step = std::min(kDotSeconds, closeAfter - shown);
    co_await Engine::WaitSeconds(step);
    shown += step;
  }
  Close();
}

// Paths are relative to the screen's root and listed in order of preference. They repeat node
// names from the layouts, so a renamed button has to be renamed here as well.
void RegisterFlowAutopilotButtons() {
  using Framework::AutopilotButtons;
  // Scene popups: the pause popup's first choice is to play on; banners close themselves.
  AutopilotButtons::Register("ExitGamePopup", {"Panel/btn_close"});
  // An empty list registers a screen on which there is nothing to press.
  AutopilotButtons::Register("SpecialCandiesAwardPopup", {});
  AutopilotButtons::Register("RegenLevelPopup", {});
  AutopilotButtons::Register("NoMovesPopup", {});
  AutopilotButtons::Register("BoardStuckPopup", {});
  // Dialogs of the level flow.
  AutopilotButtons::Register("ReadyDialog", {"Panel/btn_play"});
  AutopilotButtons::Register("WinDialog", {"Panel/btn_next"});
  AutopilotButtons::Register("NoMoveDialog", {"Panel/btn_play", "Panel/btn_close"});
  AutopilotButtons::Register("RetryDialog", {"Panel/btn_retry"});
  AutopilotButtons::Register("BuyLivesDialog", {"Panel/btn_buy", "Panel/btn_close"});
  AutopilotButtons::Register("BuyBoostersDialog", {"Panel/btn_close"});
  // The map's top bar stays up under everything on the map; its bonus button is looked at once a run.
  AutopilotButtons::Register("GameView", {"once:SafeArea/Buttons/btn_bonus"});
  // The map's small dialogs (the map registers its current level's button itself).
  AutopilotButtons::Register("HelpDialog", {"Panel/btn_close"});
  AutopilotButtons::Register("RateDialog", {"Panel/btn_close"});
  AutopilotButtons::Register("NetworkErrorDialog", {"Panel/btn_retry"});
  // Rewards: the free box first, then on; a chest's offer is taken with its video.
  AutopilotButtons::Register("StarRewardDialog", {"Panel/Boxes/Box1/Closed", "Panel/Boxes/Box2/Closed",
                                                  "Panel/Boxes/Box3/Closed", "Panel/btn_continue"});
  AutopilotButtons::Register("LevelRewardDialog", {"Panel/btn_open", "Panel/btn_close"});
  AutopilotButtons::Register("LevelRewardBoxDialog", {"Panel/btn_claim"});
  AutopilotButtons::Register("CommonRewardDialog", {"Panel/btn_claim"});
  AutopilotButtons::Register("BalanceDialog", {"Panel/btn_ok"});
  // The redeem dialog leads on to the host's redeem page once a run.
  AutopilotButtons::Register("RedeemDialog", {"once:Panel/Cash/btn_redeem", "Panel/btn_close"});
  // The busy view over a reward on its way goes by itself.
  AutopilotButtons::Register("WaitingView", {});
  // The check-in calendar: today's card, then the boxes it opens.
  AutopilotButtons::Register("DailyRewardDialog",
                             {"Panel/Items/Item1", "Panel/Items/Item2", "Panel/Items/Item3", "Panel/Items/Item4",
                              "Panel/Items/Item5", "Panel/Items/Item6", "Panel/Items/Item7", "Panel/btn_close"});
  AutopilotButtons::Register("SigninRewardBoxDialog", {"Panel/btn_continue", "Panel/btn_claim"});
}

// The strings are the names by which templates ask for a component, so they must match the
// template data. TimedBanner has no entry of its own; its derived banners do.
void RegisterFlowComponents(Engine::TemplateRegistry& registry) {
  registry.RegisterType<ExitGamePopup>("ExitGamePopup");
  registry.RegisterType<SpecialCandiesAwardPopup>("SpecialCandiesAwardPopup");
  registry.RegisterType<NoMovesPopup>("NoMovesPopup");
  registry.RegisterType<RegenLevelPopup>("RegenLevelPopup");
  registry.RegisterType<BoardStuckPopup>("BoardStuckPopup");
  registry.RegisterType<Core::SceneTransition>("SceneTransition");
  registry.RegisterType<Core::Popup>("Popup");
  registry.RegisterType<UI::AdjustCanvasToResolution>("AdjustCanvasToResolution");
  registry.RegisterType<UI::ScorePopupStyle>("ScorePopupStyle");
  registry.RegisterType<UI::LimitPulse>("LimitPulse");
}

}  // namespace Tilecraft::Game::Scenes
