// The tutorial of the first levels: which script a level runs, the board's veto on gestures while a
// step is active, and the look of a step (the dimming guide layer with the taught pieces raised
// above it, the pointing hand and the text balloons).
//
// Scripts: level 1 match, 2 tool, 3 balloon, 4 flower, 6 leaf, 8 magic hat, 11 and 13 collection,
// and the gift guide on the first level with a chest. Each runs once per installation: its first
// step's flag ("_can_show_guide_<Step>" in the protected store) is cleared only when it completes,
// so leaving mid-script replays it on the next attempt. A highlighted cell without a piece (a
// remote layout that differs from the packaged one) ends the script unmarked and frees the board.
//
// Headless use: every presentation part (layer, panels, hand, gift button) may be missing; the
// script and the gate still run, so tests and the autopilot drive it without a screen.
#pragma once

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "board/BoardInterfaces.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Sequence.h"

namespace Brightvale {
class UIButton;
}

namespace Tilecraft::Game::Common {

class GameBoard;

enum class GuideStep : int {
  None = 0,
  Match1 = 1,
  Match2 = 2,
  Match3 = 3,
  Match4 = 4,
  Tool1 = 5,
  Tool2 = 6,
  Tool3 = 7,
  Tool4 = 8,
  Tool5 = 9,
  Balloon1 = 10,
  Balloon2 = 11,
  Balloon3 = 12,
  Balloon4 = 13,
  Balloon5 = 14,
  Flower1 = 15,
  Flower2 = 16,
  Flower3 = 17,
  OpenBooster = 18,
  Balance = 19,
  GiftButton = 20,
  CollectionOne1 = 21,
  CollectionOne2 = 22,
  CollectionTwo1 = 23,
  CollectionTwo2 = 24,
  Leaf1 = 25,
  Leaf2 = 26,
  MagicHat1 = 27,
  MagicHat2 = 28,
};

// Selects a script's set of phase panels.
enum class GuideType : int {
  Match = 0,
  Tool = 1,
  Balloon = 2,
  Flower = 3,
  CollectionOne = 4,
  CollectionTwo = 5,
  Leaf = 6,
  MagicHat = 7
};
inline constexpr int kGuideTypeCount = 8;

// The member name, the key part of the step's stored flag ("Match1").
std::string_view GuideStepName(GuideStep step);

// What one step teaches and lifts. Cells are board indices x + y * width; squares and syrup
// layers are child indices in their pools.
struct GuideStepData {
  std::array<int, 2> movePair{-1, -1};  // the hand moves from the first to the second
  int clickCell = -1;                   // the cell to double-tap
  // 0 raised pieces, 1 light background squares, 2 dark background squares, 3 syrup layers.
  std::array<std::vector<int>, 4> highlight;
};
const GuideStepData& StepData(GuideStep step);
// The script a step belongs to (Match for steps outside the board's scripts).
GuideType TypeOf(GuideStep step);

// What a player following the guide does next (the autopilot and tests act on it).
struct GuideAction {
  enum class Kind { None, Wait, Swap, DoubleTap, TapScreen, PressGiftButton };
  Kind kind = Kind::None;
  int from = -1, to = -1;  // cells: the swap drags `from` onto `to`; the double tap is at `from`
};

class GuideControl : public Engine::Behaviour, public IGuideControl {
 public:
  // Drawing orders of the lifted parts; the guide layer itself draws at kMaskOrder between them.
  static constexpr int kRaisedPiece = 13, kLoweredPiece = 0;
  static constexpr int kRaisedSquare = 11, kLoweredSquare = -2;
  static constexpr int kRaisedSyrup = 12, kLoweredSyrup = -1;
  static constexpr int kMaskOrder = 10;
  static constexpr int kHandOrder = 30;
  static constexpr int kRaisedControlOrder = 15;
  static constexpr double kNextStepDelay = 0.8;
  // The hand points from below right of the cell's centre; it glides at 1 unit a second and
  // pulses down to 0.8 of its size at 0.5 a second.
  static constexpr Engine::Vec3 kHandOffset{0.5f, -0.8f, 0};
  static constexpr float kHandSpeed = 1;
  static constexpr float kPulseScale = 0.8f;
  static constexpr float kPulseRate = 0.5f;

  GameBoard* gameBoard = nullptr;
  Engine::Node* mask = nullptr;  // the guide layer (a world-sorted canvas); taps on it advance tap scripts
  Engine::Node* hand = nullptr;  // world-space sprite
  Brightvale::UIButton* giftButton = nullptr;
  Engine::Node* giftButtonGuide = nullptr;
  // The HUD's limit counter (its title and badge), lit above the tap panel while the panel says
  // the moves are limited.
  std::vector<Engine::Node*> limitCounter;
  GuideStep guideStep = GuideStep::None;
  // Phase panels per script, in phase order (matchGuide, toolGuide, ...).
  std::array<std::vector<Engine::Node*>, kGuideTypeCount> panels;

  // Finds the panels, texts and hand under `guideRoot` (the "UI/GuideControl" tree) and wires the
  // tap panels and the layer's tap. Missing parts are logged and left out.
  void Bind(Engine::Node& guideRoot);

  // IGuideControl.
  void StarGame(int level) override;
  bool CanMoveTile(int idx1, int idx2) override;
  bool CanDoubleClick(int idx) override;

  bool IsInGuide() const { return guideStep != GuideStep::None; }
  // Taps: a full-screen phase panel, the guide layer (leaf, magic hat and collection scripts).
  void OnClick();
  void OnCollectionGuideClick();
  void OnMaskClick();
  // The gift guide's own press of the gift button (what the raised button runs).
  void OnGiftButtonGuidePress();

  // Presentation.
  void SetPhase(GuideType type, int index);
  bool ShowTilesGuide(const std::array<std::vector<int>, 4>& tilesIdxes, bool leaf);
  void HideTilesGuide(const std::array<std::vector<int>, 4>& tilesIdxes, bool leaf);
  void ShowTilesMoveGuide(GuideType type, int phaseIndex, std::array<int, 2> moveTiles,
                          const std::array<std::vector<int>, 4>& tilesIdxes, bool leaf);
  void ShowTilesClickGuide(GuideType type, int phaseIndex, int clickTile,
                           const std::array<std::vector<int>, 4>& tilesIdxes, bool leaf);
  void HandMove(int startIdx, int endIdx);
  void HandClick(int startIdx);
  // Gives a control its own drawing surface above the guide layer, and takes it away again.
  static void AddCanvasComponent(Engine::Node* target, int order = kRaisedControlOrder);
  // Raises the limit counter above the guide's panels, or lowers it again.
  void LightLimitCounter(bool lit);
  static void AddRaycaster(Engine::Node* target);
  static void RemoveCanvasComponent(Engine::Node* target);
  void WaitForSeconds(double seconds, std::function<void()> action);

  // None without a guide; Wait while the next step is still to be shown.
  GuideAction NextAction() const;

  // Where the hand points at for a cell (world units), with the offset.
  Engine::Vec3 HandPositionAt(int idx) const;
  bool HandVisible() const;

  void OnDestroy() override;

 private:
  bool IsMoveStep(GuideStep step) const;
  void Advance(GuideStep done);
  void ShowStep(GuideStep step);
  void NextDelayed(GuideStep done, GuideStep next);
  void EndScript(GuideType type, GuideStep first, bool leaf, const std::array<std::vector<int>, 4>* set);
  void StartTapScript(GuideStep step);
  void StartGiftGuide();
  void StopHand();
  void StopAll();
  void SetMaskShown(bool shown);

  std::function<void(Brightvale::UIButton&)> giftPress_;
  Engine::Node* giftHand_ = nullptr;
  std::vector<Engine::SequenceHandle> waits_;
};

}  // namespace Tilecraft::Game::Common
