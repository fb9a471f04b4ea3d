/*
 * Runs the scripted tutorial of a level: it dims the board, raises the taught cells above the
 * dimming, shows a message panel and a moving hand, and refuses other swaps and double taps until
 * the taught one is done. guideStep is the shared state that the input gates, the taps and the
 * delayed callbacks check. StarGame picks a script; CanMoveTile, CanDoubleClick, OnClick and
 * OnMaskClick lead from step to step; EndScript clears guideStep and records the script as seen.
 * Bind has to run before StarGame, since it finds the mask and the panels that the steps switch.
 */
#include "guide/GuideControl.h"

#include <cmath>

#include "board/GameBoard.h"
#include "board/ObjectPool.h"
#include "board/Pools.h"
#include "board/Tile.h"
#include "economy/LevelModel.h"
#include "economy/PlayerPrefsMgr.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "framework/BaseView.h"
#include "framework/ConfigMgr.h"
#include "framework/Toast.h"
#include "framework/UIButton.h"

namespace Tilecraft::Game::Common {
namespace {

using Set = std::array<std::vector<int>, 4>;

// Both ends are included: Range(25, 30) gives the six cells 25 to 30. When a is greater than b the
// list is empty.
std::vector<int> Range(int a, int b) {
  std::vector<int> out;
  for (int i = a; i <= b; ++i) out.push_back(i);
  return out;
}
std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A step is built by one of Move, Click and Lift. ShowStep and NextAction test clickCell before
// the pair, so a step that filled both would be shown as a tap and its pair would get no hand.
GuideStepData Move(int from, int to, Set set) {
  GuideStepData d;
  d.movePair = {from, to};
  d.highlight = std::move(set);
  return d;
}
GuideStepData Click(int cell, Set set) {
  GuideStepData d;
  d.clickCell = cell;
  d.highlight = std::move(set);
  return d;
}
// Neither a pair nor a cell is set, so the step waits for a tap on the dimmed layer. Such steps
// are shown through StartTapScript, because ShowStep would send the hand off between cells the
// step does not name.
GuideStepData Lift(Set set) {
  GuideStepData d;
  d.highlight = std::move(set);
  return d;
}

// One phase panel: the step it shows, its script and phase, its message and whether it is a
// full-screen tap panel (beside the guide layer) or a balloon inside the layer.
struct Panel {
  GuideStep step;
  GuideType type;
  // Slot in the type's list of panels. It counts from 0 without gaps, as SetPhase compares it with
  // the list index.
  int phase;
  const char* message;
  // Also decides where things are looked up: the parent node in Bind, and the extra "Panel/" level
  // in the path of the text.
  bool tapPanel;
};
// A step needs a row here to get a panel through SetPhase; without one TypeOf falls back to Match
// and StepPhase to -1. GiftButton has no row, as its panel is held in giftButtonGuide.
constexpr Panel kPanels[] = {
    {GuideStep::Match1, GuideType::Match, 0, "guide_swap", false},
    {GuideStep::Match2, GuideType::Match, 1, "guide_try_again", false},
    {GuideStep::Match3, GuideType::Match, 2, "guide_limited", true},
    {GuideStep::Match4, GuideType::Match, 3, "guide_reach_goal", true},
    {GuideStep::Tool1, GuideType::Tool, 0, "guide_match4", false},
    {GuideStep::Tool2, GuideType::Tool, 1, "guide_line_blast", false},
    {GuideStep::Tool3, GuideType::Tool, 2, "guide_one_more", false},
    {GuideStep::Tool4, GuideType::Tool, 3, "guide_double_tap", false},
    {GuideStep::Tool5, GuideType::Tool, 4, "guide_continue", true},
    {GuideStep::Balloon1, GuideType::Balloon, 0, "guide_L_shape", false},
    {GuideStep::Balloon2, GuideType::Balloon, 1, "guide_check_out", false},
    {GuideStep::Balloon3, GuideType::Balloon, 2, "guide_T_shape", false},
    {GuideStep::Balloon4, GuideType::Balloon, 3, "guide_tap_balloon", false},
    {GuideStep::Balloon5, GuideType::Balloon, 4, "guide_remove_blue", true},
    {GuideStep::Flower1, GuideType::Flower, 0, "guide_flower", false},
    {GuideStep::Flower2, GuideType::Flower, 1, "guide_remove_green", false},
    {GuideStep::Flower3, GuideType::Flower, 2, "guide_easier", true},
    {GuideStep::Leaf1, GuideType::Leaf, 0, "guide_fallen_leaves", false},
    {GuideStep::Leaf2, GuideType::Leaf, 1, "guide_clean_up", false},
    {GuideStep::MagicHat1, GuideType::MagicHat, 0, "guide_magic_hat", false},
    {GuideStep::MagicHat2, GuideType::MagicHat, 1, "guide_collect", false},
    {GuideStep::CollectionOne1, GuideType::CollectionOne, 0, "guide_strawberry", false},
    {GuideStep::CollectionOne2, GuideType::CollectionOne, 1, "guide_lead_bottom", false},
    {GuideStep::CollectionTwo1, GuideType::CollectionTwo, 0, "guide_two_kinds", false},
    {GuideStep::CollectionTwo2, GuideType::CollectionTwo, 1, "guide_try_lead", false},
};

struct ScriptStart {
  int level;
  // Also the name under which the whole script is recorded as seen, so a script broken off halfway
  // begins here again the next time.
  GuideStep first;
};
// These scripts open with a swap and start through ShowStep; those in kTapScripts open with lit
// cells and a tap and start through StartTapScript. No level appears twice across the two tables,
// so a level starts at most one of their scripts.
constexpr ScriptStart kMoveScripts[] = {
    {1, GuideStep::Match1}, {2, GuideStep::Tool1}, {3, GuideStep::Balloon1}, {4, GuideStep::Flower1}};
constexpr ScriptStart kTapScripts[] = {
    {6, GuideStep::Leaf1}, {8, GuideStep::MagicHat1}, {11, GuideStep::CollectionOne1}, {13, GuideStep::CollectionTwo1}};

// The step's name is the key of the record. Renaming a first step in GuideStepName would mean that
// it no longer matches what was recorded for players who finished its script.
bool CanShow(GuideStep step) { return Brightvale::PlayerPrefsMgr::Instance().CanShowGuide(GuideStepName(step)); }
void Showed(GuideStep step) { Brightvale::PlayerPrefsMgr::Instance().SetGuideShowed(GuideStepName(step)); }

int StepPhase(GuideStep step) {
  for (const Panel& p : kPanels)
    if (p.step == step) return p.phase;
  return -1;
}

// The background squares and syrup layers lying under the raised cells, as child indices of
// their pools. The step table lists the same squares by child index in the pool order of the
// layout it was written for; this board fills its pools in another order, so the squares are
// found by where they lie.
struct Squares {
  std::vector<int> light, dark, syrup;
};
// Compares x and y in the pool root's own space, with a tolerance of 0.001 because the positions
// are floats. Inactive children are passed over, since a pooled square not in use may still lie at
// an old place. The break keeps a child from being listed twice when two points coincide.
std::vector<int> ChildrenAt(Tilecraft::Core::ObjectPool* pool, const std::vector<Engine::Vec3>& points) {
  std::vector<int> out;
  if (!pool) return out;
  Engine::Node* root = pool->GetNode();
  for (size_t i = 0; i < root->ChildCount(); ++i) {
    Engine::Node* child = root->Child(i);
    if (!child->ActiveSelf()) continue;
    for (const Engine::Vec3& p : points)
      if (std::abs(child->localPosition.x - p.x) < 1e-3f && std::abs(child->localPosition.y - p.y) < 1e-3f) {
        out.push_back(static_cast<int>(i));
        break;
      }
  }
  return out;
}
// Cells outside tilePositions are left out, and a board without a tilePool gives three empty
// lists. The indices hold only while the pools keep their children as they are, so showing and
// hiding each ask anew instead of storing the result.
Squares SquaresUnder(const GameBoard& board, const std::vector<int>& cells) {
  std::vector<Engine::Vec3> points;
  for (int idx : cells)
    if (idx >= 0 && static_cast<size_t>(idx) < board.tilePositions.size())
      points.push_back(board.tilePositions[static_cast<size_t>(idx)]);
  Squares s;
  if (!board.tilePool) return s;
  s.light = ChildrenAt(board.tilePool->lightBgPool, points);
  s.dark = ChildrenAt(board.tilePool->darkBgPool, points);
  s.syrup = ChildrenAt(board.tilePool->syrup1Pool, points);
  return s;
}

// Names the steps whose syrup is raised along with the squares. Showing and hiding a step must use
// the same answer, or its syrup would stay raised.
bool IsLeaf(GuideStep step) { return step == GuideStep::Leaf1 || step == GuideStep::Leaf2; }

}  // namespace

// The table is indexed by the enum's value, so a new step has to stand at the same place here as
// in GuideStep. The result serves as the panel's node name in Bind and as the key of the seen
// record. A value past the end gives "None".
std::string_view GuideStepName(GuideStep step) {
  static constexpr std::string_view names[] = {
      "None",           "Match1",   "Match2",     "Match3",         "Match4",         "Tool1",
      "Tool2",          "Tool3",    "Tool4",      "Tool5",          "Balloon1",       "Balloon2",
      "Balloon3",       "Balloon4", "Balloon5",   "Flower1",        "Flower2",        "Flower3",
      "OpenBooster",    "Balance",  "GiftButton", "CollectionOne1", "CollectionOne2", "CollectionTwo1",
      "CollectionTwo2", "Leaf1",    "Leaf2",      "MagicHat1",      "MagicHat2"};
  const auto i = static_cast<size_t>(step);
  return i < std::size(names) ? names[i] : "None";
}

// Built on the first call and kept for the rest of the run, so callers may hold references into
// it. Steps that are not filled in, such as Match3, keep a default entry, and a value beyond the
// 29 entries gets the entry of None.
const GuideStepData& StepData(GuideStep step) {
  static const std::array<GuideStepData, 29> table = [] {
    std::array<GuideStepData, 29> t{};
    auto at = [&t](GuideStep s) -> GuideStepData& { return t[static_cast<size_t>(s)]; };
    // Cell numbers refer to the board of the script's own level. The first list names the cells to
    // raise and has to contain the pair or the tapped cell as well: here 30 and 29 are both in
    // {21, 29, 30, 37}. Left out, they would stay under the dimming while the hand points at them.
    at(GuideStep::Match1) = Move(30, 29, {{{21, 29, 30, 37}, {13, 16, 21}, {16}, {}}});
    at(GuideStep::Match2) = Move(26, 18, {{{17, 18, 19, 26}, {18, 22, 23}, {21}, {}}});
    at(GuideStep::Tool1) = Move(27, 28, {{{22, 27, 28, 34, 40}, {14, 18, 20}, {10, 16}, {}}});
    at(GuideStep::Tool2) = Move(40, 41, {{{40, 41}, {11}, {10}, {}}});
    at(GuideStep::Tool3) = Move(31, 37, {{{31, 36, 37, 38, 39}, {12, 13}, {11, 12, 15}, {}}});
    at(GuideStep::Tool4) = Click(37, {{{37}, {13}, {}, {}}});
    at(GuideStep::Balloon1) = Move(14, 21, {{{14, 21, 22, 23, 28, 35}, {14, 20, 21}, {18, 21, 25}, {}}});
    at(GuideStep::Balloon2) = Move(35, 28, {{{35, 28}, {14}, {18}, {}}});
    at(GuideStep::Balloon3) = Move(38, 39, {{{32, 38, 39, 40, 41, 46}, {11, 12}, {10, 12, 13, 16}, {}}});
    at(GuideStep::Balloon4) = Click(46, {{{46}, {}, {10}, {}}});
    at(GuideStep::Flower1) = Move(32, 38, {{{32, 36, 37, 38, 39, 40}, {16, 17, 19}, {14, 15, 16}, {}}});
    at(GuideStep::Flower2) = Move(38, 44, {{{38, 44}, {14}, {15}, {}}});
    at(GuideStep::Leaf1) =
        Lift({{Join({Range(25, 30), Range(33, 38), Range(41, 46)}), Join({{11, 12, 13}, Range(16, 21)}),
               Join({Range(11, 16), {19, 20, 21}}), Range(2, 15)}});
    at(GuideStep::Leaf2) = Move(37, 38, {{{30, 37, 38, 46}, {11, 16, 19}, {14}, {2, 8, 10}}});
    at(GuideStep::MagicHat1) = Lift({{Join({Range(18, 21), Range(26, 29), Range(34, 37), Range(42, 45), Range(50, 53)}),
                                      {6, 7, 10, 11, 14, 15, 18, 19, 22, 23},
                                      {5, 6, 9, 10, 13, 14, 17, 18, 21, 22},
                                      {}}});
    at(GuideStep::MagicHat2) = Move(5, 13, {{{5, 11, 12, 13, 19, 20, 21}, {22, 23, 26, 29}, {21, 25, 26}, {}}});
    at(GuideStep::CollectionOne1) = Lift({{{3}, {30}, {}, {}}});
    at(GuideStep::CollectionOne2) = Lift({{Range(42, 48), {8, 9, 10}, {6, 7, 8, 9}, {}}});
    at(GuideStep::CollectionTwo1) = Lift({{{2, 4}, {}, {29, 30}, {}}});
    at(GuideStep::CollectionTwo2) = Lift({{Range(56, 62), {3, 4, 5}, {1, 2, 3, 4}, {}}});
    return t;
  }();
  const auto i = static_cast<size_t>(step);
  return i < table.size() ? table[i] : table[0];
}

// The panel's text, for the device the player used last (a tap, a key or a gamepad button).
void ShowPanelText(const Panel& p, Engine::Node& node) {
  if (Engine::Node* t = node.Find(p.tapPanel ? "Panel/avatar/bg/Text" : "avatar/bg/Text"))
    if (auto* text = t->GetComponent<Engine::Text>())
      text->text = ::Common::GameCore::ConfigMgr::Instance().GetHint(p.message);
}

GuideType TypeOf(GuideStep step) {
  for (const Panel& p : kPanels)
    if (p.step == step) return p.type;
  return GuideType::Match;
}

// ------------------------------------------------------------------ set-up

void GuideControl::Bind(Engine::Node& guideRoot) {
  auto& cfg = ::Common::GameCore::ConfigMgr::Instance();
  for (auto& list : panels) list.clear();
  mask = guideRoot.Find("Mask");
  if (!mask) ::Common::GameCore::LogMissingNode("Mask", false);
  for (const Panel& p : kPanels) {
    // Balloons are children of the mask and vanish with it. Tap panels hang beside it, so they can
    // stay up after HideTilesGuide has switched the mask off.
    Engine::Node* parent = p.tapPanel ? &guideRoot : mask;
    Engine::Node* node = parent ? parent->Find(std::string(GuideStepName(p.step))) : nullptr;
    if (!node) ::Common::GameCore::LogMissingNode(std::string(GuideStepName(p.step)), false);
    auto& list = panels[static_cast<size_t>(p.type)];
    // A missing node still takes its slot, as null, so the phases after it keep their index and
    // SetPhase can step over the gap.
    if (list.size() <= static_cast<size_t>(p.phase)) list.resize(static_cast<size_t>(p.phase) + 1, nullptr);
    list[static_cast<size_t>(p.phase)] = node;
    if (!node) continue;
    node->SetActive(false);
    ShowPanelText(p, *node);
    if (p.tapPanel) {
      // Plain buttons: they work wherever the game's own button type is not registered.
      if (auto* b = node->GetComponent<Engine::Button>()) b->onClick.AddListener([this] { OnClick(); });
      // The panel's content keeps clear of notches and rounded corners.
      if (Engine::Node* first = node->Child(0))
        ::Common::GameCore::BaseView::AdjustSafeArea(first->GetComponent<Engine::RectTransform>());
    }
  }
  if (mask) {
    // Drawn among the board's sprites, so raised pieces and squares show above the dimming.
    if (auto* canvas = mask->GetComponent<Engine::Canvas>()) {
      canvas->sortWithWorld = true;
      canvas->sortingOrder = kMaskOrder;
    }
    giftButtonGuide = mask->Find("GiftButton");
    if (giftButtonGuide) {
      giftButtonGuide->SetActive(false);
      if (Engine::Node* t = giftButtonGuide->Find("avatar/bg/Text"))
        if (auto* text = t->GetComponent<Engine::Text>()) text->text = cfg.GetMessage("guide_gift");
    }
    // A plain button: every drag on the board also lands on the layer, silently.
    if (Engine::Node* dim = mask->Find("Dim"))
      if (auto* b = dim->GetComponent<Engine::Button>()) b->onClick.AddListener([this] { OnMaskClick(); });
    mask->SetActive(false);
  }
  // A hand assigned before Bind is kept; the lookup is only the fallback.
  if (!hand) hand = guideRoot.Find("Hand");
  if (hand) hand->SetActive(false);
}

void GuideControl::OnDestroy() {
  if (!Engine::Runtime::Current()) return;
  // Ends the pending WaitForSeconds actions, which capture this and must not run once the object
  // is gone. The two hands need their own calls because their endless tweens are targeted at the
  // hand nodes.
  Engine::Tweens().KillTarget(GetNode());
  if (hand) Engine::Tweens().KillTarget(hand);
  if (giftHand_) Engine::Tweens().KillTarget(giftHand_);
}

// ------------------------------------------------------------------ script

void GuideControl::StopAll() {
  // Drops a next step that is still waiting for its delay, so that it cannot come up in the
  // attempt that follows.
  Engine::Tweens().KillTarget(GetNode());
  for (size_t t = 0; t < panels.size(); ++t) SetPhase(static_cast<GuideType>(t), -1);
  SetMaskShown(false);
  StopHand();
  // Has to be asked before guideStep is cleared below. giftPress_ is filled by StartGiftGuide, so
  // putting it back during another step would replace the button's handler with an empty or
  // outdated one.
  if (guideStep == GuideStep::GiftButton) {
    if (giftHand_) {
      Engine::Tweens().KillTarget(giftHand_);
      giftHand_->SetActive(false);
    }
    if (giftButton) {
      RemoveCanvasComponent(giftButton->GetNode());
      giftButton->onClick = giftPress_;
    }
  }
  if (giftButtonGuide) giftButtonGuide->SetActive(false);
  LightLimitCounter(false);
  guideStep = GuideStep::None;
}

void GuideControl::LightLimitCounter(bool lit) {
  for (Engine::Node* n : limitCounter) {
    if (lit)
      AddCanvasComponent(n);
    else
      RemoveCanvasComponent(n);
  }
}

void GuideControl::StarGame(int level) {
  // A restarted attempt begins the script from its first step.
  StopAll();
  for (const ScriptStart& s : kMoveScripts)
    if (s.level == level && CanShow(s.first)) {
      // Set before ShowStep, which puts guideStep back to None when the cells cannot be raised.
      // Set afterwards, it would undo that and leave the board refusing swaps for a step nobody
      // sees.
      guideStep = s.first;
      ShowStep(s.first);
    }
  if (Brightvale::LevelModel::Instance().GetChestType(level) != 0 && CanShow(GuideStep::GiftButton)) StartGiftGuide();
  for (const ScriptStart& s : kTapScripts)
    if (s.level == level && CanShow(s.first)) StartTapScript(s.first);
}

bool GuideControl::IsMoveStep(GuideStep step) const {
  const auto& d = StepData(step);
  return d.movePair[0] >= 0;
}

// More than a question: a taught swap moves the script on before true is returned, so ask once for
// each attempted swap. Without a running step any swap is allowed. The pair counts in both
// directions, so for Match1 30 to 29 and 29 to 30 are both accepted.
bool GuideControl::CanMoveTile(int idx1, int idx2) {
  if (guideStep == GuideStep::None) return true;
  // Steps that wait for a tap or a double tap refuse swaps silently; the toast below is for steps
  // that have a pair to follow.
  if (!IsMoveStep(guideStep)) return false;
  const auto& pair = StepData(guideStep).movePair;
  const bool taught = (idx1 == pair[0] && idx2 == pair[1]) || (idx1 == pair[1] && idx2 == pair[0]);
  if (!taught) {
    // A refused swap that looked right would otherwise just do nothing: say which one counts, and
    // send the hand off again from its first cell so the eye finds the taught pair at once.
    Brightvale::Toast::Open("guide_follow_hand");
    // While the next step waits for its delay the hand is hidden. Sending it off then would show
    // it before its cells are lit and make NextAction report the step as ready.
    if (HandVisible()) HandMove(pair[0], pair[1]);
    return false;
  }
  Advance(guideStep);
  return true;
}

// Like CanMoveTile, this moves the script on when it accepts. The double taps it takes during a
// script are cell 37 in Tool4 and cell 46 in Balloon4; any other one is refused without a message.
bool GuideControl::CanDoubleClick(int idx) {
  if (guideStep == GuideStep::None) return true;
  const bool taught =
      (guideStep == GuideStep::Tool4 || guideStep == GuideStep::Balloon4) && idx == StepData(guideStep).clickCell;
  if (!taught) return false;
  Advance(guideStep);
  return true;
}

// What the taught action of a board step leads to.
void GuideControl::Advance(GuideStep done) {
  // Example, level 4: swapping 32 and 38 ends Flower1, and Flower2 comes up after kNextStepDelay.
  // Swapping 38 and 44 then opens the Flower3 panel at once, and the tap on it ends the script
  // through OnClick, which records Flower1 as seen.
  const Set& set = StepData(done).highlight;
  // Lowers the cells and hides the mask first, then switches the phase. The next panel lies beside
  // the mask, so it shows over an undimmed board.
  auto toTapPanel = [&](GuideStep next) {
    HideTilesGuide(set, false);
    guideStep = next;
    SetPhase(TypeOf(next), StepPhase(next));
  };
  switch (done) {
    case GuideStep::Match1:
      return NextDelayed(done, GuideStep::Match2);
    case GuideStep::Match2:
      toTapPanel(GuideStep::Match3);
      // The limit counter stays lit for Match3 alone; OnClick puts it out on the way to Match4,
      // and StopAll does so when the script is cut short.
      LightLimitCounter(true);
      return;
    case GuideStep::Tool1:
      return NextDelayed(done, GuideStep::Tool2);
    case GuideStep::Tool2:
      return NextDelayed(done, GuideStep::Tool3);
    case GuideStep::Tool3:
      return NextDelayed(done, GuideStep::Tool4);
    case GuideStep::Tool4:
      return toTapPanel(GuideStep::Tool5);
    case GuideStep::Balloon1:
      return NextDelayed(done, GuideStep::Balloon2);
    case GuideStep::Balloon2:
      return NextDelayed(done, GuideStep::Balloon3);
    case GuideStep::Balloon3:
      return NextDelayed(done, GuideStep::Balloon4);
    case GuideStep::Balloon4:
      return toTapPanel(GuideStep::Balloon5);
    case GuideStep::Flower1:
      return NextDelayed(done, GuideStep::Flower2);
    case GuideStep::Flower2:
      return toTapPanel(GuideStep::Flower3);
    case GuideStep::Leaf2:
      // The last swap ends this script directly, with no tap panel after it. The leaf flag is true
      // because the step's syrup was raised too.
      return EndScript(GuideType::Leaf, GuideStep::Leaf1, true, &set);
    case GuideStep::MagicHat2:
      return EndScript(GuideType::MagicHat, GuideStep::MagicHat1, false, &set);
    default:
      return;
  }
}

// Tells a double-tap step from a swap step by clickCell. Steps made by Lift have neither and do
// not come through here.
void GuideControl::ShowStep(GuideStep step) {
  const GuideStepData& d = StepData(step);
  if (d.clickCell >= 0)
    ShowTilesClickGuide(TypeOf(step), StepPhase(step), d.clickCell, d.highlight, IsLeaf(step));
  else
    ShowTilesMoveGuide(TypeOf(step), StepPhase(step), d.movePair, d.highlight, IsLeaf(step));
}

// Lowers the finished step now and shows the next one after kNextStepDelay. In between the board
// is undimmed and without a hand, yet the gates already hold the player to the next step.
void GuideControl::NextDelayed(GuideStep done, GuideStep next) {
  HideTilesGuide(StepData(done).highlight, IsLeaf(done));
  guideStep = next;  // the next step's gate applies at once
  WaitForSeconds(kNextStepDelay, [this, next] {
    // A player quick enough to do the next step during the wait is already past it.
    if (guideStep == next) ShowStep(next);
  });
}

// set is null when the script ends from a tap panel, since the cells were lowered before that
// panel came up. The record is written under the script's first step, the same key StarGame asks
// for.
void GuideControl::EndScript(GuideType type, GuideStep first, bool leaf, const Set* set) {
  SetPhase(type, -1);
  if (set) HideTilesGuide(*set, leaf);
  guideStep = GuideStep::None;
  Showed(first);
}

// Shared by the buttons of the tap panels, so the running step decides what a tap means; in other
// steps it does nothing.
void GuideControl::OnClick() {
  switch (guideStep) {
    case GuideStep::Match3:
      LightLimitCounter(false);
      guideStep = GuideStep::Match4;
      SetPhase(GuideType::Match, 3);
      return;
    case GuideStep::Match4:
      return EndScript(GuideType::Match, GuideStep::Match1, false, nullptr);
    case GuideStep::Tool5:
      return EndScript(GuideType::Tool, GuideStep::Tool1, false, nullptr);
    case GuideStep::Balloon5:
      return EndScript(GuideType::Balloon, GuideStep::Balloon1, false, nullptr);
    case GuideStep::Flower3:
      return EndScript(GuideType::Flower, GuideStep::Flower1, false, nullptr);
    default:
      return;
  }
}

// Also used for the second collection steps, not just for the start of a script. If the cells
// cannot be raised, the panel and guideStep are taken back, so the player is not held in a step
// with nothing to see.
void GuideControl::StartTapScript(GuideStep step) {
  guideStep = step;
  const GuideType type = TypeOf(step);
  SetPhase(type, StepPhase(step));
  if (!ShowTilesGuide(StepData(step).highlight, IsLeaf(step))) {
    SetPhase(type, -1);
    guideStep = GuideStep::None;
  }
}

void GuideControl::OnMaskClick() {
  switch (guideStep) {
    case GuideStep::Leaf1:
      // Lowering has to come before the next step raises its cells, because the lists overlap.
      // Leaf2's 30, 37, 38 and 46 are all among Leaf1's cells and would be dropped again if this
      // came second. MagicHat below shares 19, 20 and 21 in the same way.
      HideTilesGuide(StepData(GuideStep::Leaf1).highlight, true);
      guideStep = GuideStep::Leaf2;
      return ShowStep(GuideStep::Leaf2);
    case GuideStep::MagicHat1:
      HideTilesGuide(StepData(GuideStep::MagicHat1).highlight, false);
      guideStep = GuideStep::MagicHat2;
      return ShowStep(GuideStep::MagicHat2);
    case GuideStep::CollectionOne1:
    case GuideStep::CollectionOne2:
    case GuideStep::CollectionTwo1:
    case GuideStep::CollectionTwo2:
      return OnCollectionGuideClick();
    default:
      return;
  }
}

// Example, level 11: cell 3 is lit, a tap lights cells 42 to 48, and a second tap ends the script
// and records CollectionOne1. Neither step asks for a swap, and the board refuses them until the
// end.
void GuideControl::OnCollectionGuideClick() {
  const GuideStep step = guideStep;
  const Set& set = StepData(step).highlight;
  switch (step) {
    case GuideStep::CollectionOne1:
    case GuideStep::CollectionTwo1: {
      HideTilesGuide(set, false);
      const GuideStep next = step == GuideStep::CollectionOne1 ? GuideStep::CollectionOne2 : GuideStep::CollectionTwo2;
      StartTapScript(next);
      return;
    }
    case GuideStep::CollectionOne2:
      return EndScript(GuideType::CollectionOne, GuideStep::CollectionOne1, false, &set);
    case GuideStep::CollectionTwo2:
      return EndScript(GuideType::CollectionTwo, GuideStep::CollectionTwo1, false, &set);
    default:
      return;
  }
}

// ------------------------------------------------------------------ gift guide

void GuideControl::StartGiftGuide() {
  guideStep = GuideStep::GiftButton;
  SetMaskShown(true);
  if (giftButtonGuide) giftButtonGuide->SetActive(true);
  if (!giftButton) return;
  Engine::Node* button = giftButton->GetNode();
  AddCanvasComponent(button);
  AddRaycaster(button);
  // Keeps the button's own handler for the time of the guide. This must not run twice without a
  // restore between, or giftPress_ would hold the guide's handler; StarGame's StopAll sees to
  // that.
  giftPress_ = giftButton->onClick;
  giftButton->onClick = [this](Brightvale::UIButton&) { OnGiftButtonGuidePress(); };
  giftHand_ = button->Parent() ? button->Parent()->Find("hand") : nullptr;
  if (giftHand_) {
    giftHand_->SetActive(true);
    Engine::Tweens().KillTarget(giftHand_);
    // A pulse killed midway leaves the hand at some size in between, so it goes back to full size
    // before the new one starts. The duration below is the scale change divided by kPulseRate, the
    // change per second.
    giftHand_->localScale = {1, 1, 1};
    Engine::Tweens()
        .Scale(giftHand_, kPulseScale, (1 - kPulseScale) / kPulseRate)
        .SetLoops(-1, true)
        .SetTarget(giftHand_);
  }
}

// Puts the button, the mask and guideStep back and records the guide as seen before the button's
// own handler runs, so that handler finds the state it would have without a guide.
void GuideControl::OnGiftButtonGuidePress() {
  if (guideStep != GuideStep::GiftButton) return;
  // A local copy, so the handler stays alive through its own call even if that call leads to
  // giftPress_ being changed.
  auto press = giftPress_;
  if (giftHand_) {
    Engine::Tweens().KillTarget(giftHand_);
    giftHand_->SetActive(false);
  }
  if (giftButton) {
    RemoveCanvasComponent(giftButton->GetNode());
    giftButton->onClick = giftPress_;
  }
  guideStep = GuideStep::None;
  if (giftButtonGuide) giftButtonGuide->SetActive(false);
  SetMaskShown(false);
  Showed(GuideStep::GiftButton);
  // The normal chest offer, as a press without the guide would run it.
  if (press && giftButton) press(*giftButton);
}

// ------------------------------------------------------------------ presentation

void GuideControl::SetPhase(GuideType type, int index) {
  // Shows one panel of the type and hides its others. An index of -1 matches no slot and hides
  // them all; it matches no row's phase either, so panels is not read with it below.
  const auto t = static_cast<size_t>(type);
  if (t >= panels.size()) return;
  for (size_t i = 0; i < panels[t].size(); ++i)
    if (panels[t][i]) panels[t][i]->SetActive(static_cast<int>(i) == index);
  // The hint follows the device in use when it comes up.
  for (const Panel& p : kPanels)
    if (p.type == type && p.phase == index && static_cast<size_t>(index) < panels[t].size() && panels[t][index])
      ShowPanelText(p, *panels[t][index]);
}

void GuideControl::SetMaskShown(bool shown) {
  if (mask) mask->SetActive(shown);
}

bool GuideControl::ShowTilesGuide(const Set& tilesIdxes, bool leaf) {
  // A false result means nothing is lit and the mask is down. The caller must then clear
  // guideStep, as the gates would otherwise go on refusing swaps with no guidance on screen.
  if (!gameBoard || !gameBoard->SetTilesSortingOrder(tilesIdxes[0], kRaisedPiece)) {
    SetMaskShown(false);
    return false;
  }
  SetMaskShown(true);
  const Squares under = SquaresUnder(*gameBoard, tilesIdxes[0]);
  gameBoard->SetLightBgTilesSortingOrder(under.light, kRaisedSquare);
  gameBoard->SetDarkBgTilesSortingOrder(under.dark, kRaisedSquare);
  if (leaf) gameBoard->SetSyrup1SortingOrder(under.syrup, kRaisedSyrup);
  return true;
}

// For a swap or double tap this runs inside the gate, before CanMoveTile or CanDoubleClick has
// returned its answer. A cell may be empty, so a null tile is passed over. The syrup is lowered
// when leaf is true, which has to match the value used for showing.
void GuideControl::HideTilesGuide(const Set& tilesIdxes, bool leaf) {
  SetMaskShown(false);
  StopHand();
  if (!gameBoard) return;
  // Pieces that left their cell since they were raised are lowered where they are now.
  for (int idx : tilesIdxes[0])
    if (Tile* t = gameBoard->GetTile(idx)) t->SetSortingOrder(kLoweredPiece);
  const Squares under = SquaresUnder(*gameBoard, tilesIdxes[0]);
  gameBoard->SetLightBgTilesSortingOrder(under.light, kLoweredSquare);
  gameBoard->SetDarkBgTilesSortingOrder(under.dark, kLoweredSquare);
  if (leaf) gameBoard->SetSyrup1SortingOrder(under.syrup, kLoweredSyrup);
}

void GuideControl::ShowTilesMoveGuide(GuideType type, int phaseIndex, std::array<int, 2> moveTiles,
                                      const Set& tilesIdxes, bool leaf) {
  if (!ShowTilesGuide(tilesIdxes, leaf)) {
    SetPhase(type, -1);
    guideStep = GuideStep::None;
    return;
  }
  SetPhase(type, phaseIndex);
  HandMove(moveTiles[0], moveTiles[1]);
}

void GuideControl::ShowTilesClickGuide(GuideType type, int phaseIndex, int clickTile, const Set& tilesIdxes,
                                       bool leaf) {
  if (!ShowTilesGuide(tilesIdxes, leaf)) {
    SetPhase(type, -1);
    guideStep = GuideStep::None;
    return;
  }
  SetPhase(type, phaseIndex);
  HandClick(clickTile);
}

// Tells what the player has to do next without changing anything. Match1 gives a swap of 30 and
// 29, Balloon4 a double tap on 46, and a panel or a lit-cells step a tap on the screen.
GuideAction GuideControl::NextAction() const {
  using Kind = GuideAction::Kind;
  switch (guideStep) {
    case GuideStep::None:
      return {};
    case GuideStep::GiftButton:
      return {Kind::PressGiftButton};
    case GuideStep::Match3:
    case GuideStep::Match4:
    case GuideStep::Tool5:
    case GuideStep::Balloon5:
    case GuideStep::Flower3:
    case GuideStep::Leaf1:
    case GuideStep::MagicHat1:
    case GuideStep::CollectionOne1:
    case GuideStep::CollectionOne2:
    case GuideStep::CollectionTwo1:
    case GuideStep::CollectionTwo2:
      return {Kind::TapScreen};
    default:
      break;
  }
  const GuideStepData& d = StepData(guideStep);
  // The hand appears once the step is shown (0.8 s after the step before it).
  if (hand && !hand->ActiveSelf()) return {Kind::Wait};
  if (d.clickCell >= 0) return {Kind::DoubleTap, d.clickCell};
  return {Kind::Swap, d.movePair[0], d.movePair[1]};
}

// Turns the cell's board-local position into a world position and adds kHandOffset. Without a
// board, or for an index outside tilePositions, the result is the zero vector without the offset.
Engine::Vec3 GuideControl::HandPositionAt(int idx) const {
  if (!gameBoard || idx < 0 || static_cast<size_t>(idx) >= gameBoard->tilePositions.size()) return {};
  const Engine::Vec3 local = gameBoard->tilePositions[static_cast<size_t>(idx)];
  const Engine::Vec2 world = gameBoard->GetNode()->WorldMatrix().Apply(local.xy());
  return Engine::Vec3{world.x, world.y, 0} + kHandOffset;
}

bool GuideControl::HandVisible() const { return hand && hand->ActiveSelf(); }

// The tween is killed before the size is reset, or a running pulse would write its scale again.
// The reset matters because HandMove uses the same hand and expects it at full size.
void GuideControl::StopHand() {
  if (!hand) return;
  Engine::Tweens().KillTarget(hand);
  hand->localScale = {1, 1, 1};
  hand->SetActive(false);
}

void GuideControl::HandMove(int startIdx, int endIdx) {
  if (!hand) return;
  StopHand();
  hand->SetActive(true);
  const Engine::Vec3 from = HandPositionAt(startIdx), to = HandPositionAt(endIdx);
  hand->SetWorldPosition(from);
  const Engine::Vec3 d = to - from;
  const float distance = std::sqrt(d.x * d.x + d.y * d.y);
  // Travel time is distance over speed, so far and near pairs move equally fast, but at least 0.1
  // s. Two equal positions, as for two invalid cells, would otherwise give an endless loop of zero
  // length.
  Engine::Tweens()
      .MoveWorld(hand, to, std::max(distance / kHandSpeed, 0.1f))
      .SetEase(Engine::Ease::Linear)
      .SetLoops(-1)
      .SetTarget(hand);
}

// StopHand first, so the pulse starts from full size and no earlier travel tween pulls the hand
// away from the cell.
void GuideControl::HandClick(int startIdx) {
  if (!hand) return;
  StopHand();
  hand->SetActive(true);
  hand->SetWorldPosition(HandPositionAt(startIdx));
  Engine::Tweens().Scale(hand, kPulseScale, (1 - kPulseScale) / kPulseRate).SetLoops(-1, true).SetTarget(hand);
}

// Gives the node a sorting order of its own, so it can be drawn above the dimming without moving
// in the tree. A Canvas already on the node is reused and its order overwritten.
void GuideControl::AddCanvasComponent(Engine::Node* target, int order) {
  if (!target) return;
  auto* canvas = target->GetComponent<Engine::Canvas>();
  if (!canvas) canvas = target->AddComponent<Engine::Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = order;
  canvas->SetEnabled(true);
}

// Hits follow the drawing, so the control's own drawing surface already lets it be pressed above
// the layer; nothing more is needed for the touches.
void GuideControl::AddRaycaster(Engine::Node* target) { (void)target; }

// Takes off whatever Canvas the node has, even one it had before AddCanvasComponent. Nodes handed
// to this pair should therefore not depend on a Canvas of their own.
void GuideControl::RemoveCanvasComponent(Engine::Node* target) {
  if (!target) return;
  if (auto* canvas = target->GetComponent<Engine::Canvas>()) target->RemoveComponent(canvas);
}

// The delay is tied to this node, so the KillTarget calls in StopAll and OnDestroy cancel the
// action along with it.
void GuideControl::WaitForSeconds(double seconds, std::function<void()> action) {
  Engine::Tweens().Delay(static_cast<float>(seconds), std::move(action)).SetTarget(GetNode());
}

}  // namespace Tilecraft::Game::Common
