// GameBoard input: press, release, double tap, drag onto a neighbour, and the three kinds of swap
// (combo, invalid, valid) with their animations.
#include <cmath>
#include <memory>

#include "board/GameBoard.h"
#include "engine/Camera.h"
#include "engine/Physics2D.h"
#include "engine/Runtime.h"

namespace Tilecraft::Game::Common {
namespace {
// Every swap tween made here carries this one id, whichever of the three kinds of swap started it.
constexpr const char* kSwapTweenId = "BoardSwap";

// Returns the tween by reference so that a caller can chain OnComplete; of the two moves in a
// swap, only one carries the callback.
Engine::Tween& MoveTo(Tile* t, Engine::Vec3 to) {
  return Engine::Tweens().Move(t->GetNode(), to, GameBoard::kSwapTime).SetId(kSwapTweenId);
}
}  // namespace

// Gives null without a main camera, when no piece lies under the point, or when the piece belongs
// to another board.
Tile* GameBoard::HitTest(Engine::Vec2 screenPoint) const {
  Engine::Camera* cam = Engine::Camera::Main();
  if (!cam) return nullptr;
  Engine::Vec3 world = cam->ScreenToWorld(screenPoint);
  Engine::Node* hit = Engine::Physics2D::OverlapPoint(world.xy(), "Tile");
  Tile* t = hit ? hit->GetComponent<Tile>() : nullptr;
  return t && t->board == this ? t : nullptr;
}

// Reads level without a check, so callers must have tested it, as HandleInput does. A negative
// index means the piece is not on the board and must be ruled out before ElementAt.
bool GameBoard::IsTouchable(const Tile* tile) const {
  const int idx = IndexOf(tile);
  return idx >= 0 && level->ElementAt(idx) != ElementType::Ice && !IsSpecialBlock(tile);
}

// The hint is cleared on every kind of level, but only a level limited by moves pays; the count
// stops at 0.
void GameBoard::PerformMove() {
  ClearSuggestedMatch();
  if (level && level->limitType == LimitType::Moves) {
    currentLimit = std::max(currentLimit - 1, 0);
    currentLimitBeforeAward = currentLimit;
    gameUi->SetLimit(currentLimit);
  }
}

void GameBoard::DropStaleSelection() {
  // A booster or a reshuffle can send the selected piece back to its pool while the selection
  // stays: a later gesture must not act on it.
  if (selectedTile && !IsOnBoardAt(selectedTile)) selectedTile = nullptr;
}

void GameBoard::HandleInput() {
  if (inputLocked || currentlySwapping || currentlyAwarding || !level) return;
  Engine::Runtime* rt = Engine::Runtime::Current();
  if (!rt) return;
  const Engine::Input& input = rt->GetInput();
  const Engine::Vec2 point = input.MousePosition();

  if (input.GetMouseButtonDown()) {
    drag = true;
    double now = rt->Time().time;
    // With a window of 0.5, presses at 10.0 and 10.3 make a double tap, while a press at 10.6
    // counts as a new first tap.
    if (doubleTapFirstTap && (now - doubleTapTimeStamp) < gameConfig->doubleClickDeadZone) {
      doubleTapFirstTap = true;
      doubleTapSecondTap = true;
    } else {
      doubleTapFirstTap = true;
      doubleTapSecondTap = false;
      doubleTapTimeStamp = now;
    }
    if (Tile* hit = HitTest(point)) {
      if (!IsTouchable(hit)) return;
      selectedTile = hit;
      hit->PlayAnimation("Pressed");
    }
  }

  if (input.GetMouseButtonUp()) {
    drag = false;
    if (selectedTile && selectedTile->IsVisibleAndAnimated()) selectedTile->PlayAnimation("Unpressed");
  }

  DropStaleSelection();
  // Tested before the drag because the second press has also set drag.
  if (doubleTapFirstTap && doubleTapSecondTap && selectedTile) {
    OnDoubleTap();
    return;
  }

  if (drag && selectedTile) {
    Tile* target = HitTest(point);
    // Runs on each frame the button is held. A refused target, such as a diagonal one, leaves the
    // selection in place, so the same gesture can still reach a proper neighbour.
    if (target && target != selectedTile) OnDragOver(target);
  }
}

void GameBoard::OnDoubleTap() {
  doubleTapFirstTap = doubleTapSecondTap = false;
  doubleTapTimeStamp = 0;
  Tile* tapped = selectedTile;
  selectedTile = nullptr;
  int idx = IndexOf(tapped);
  if (idx < 0 || !guideControl->CanDoubleClick(idx)) return;
  // The board is still here, so starting the move before knowing whether the tap fires is safe.
  BeginPlayerMove();
  // The move is paid for in the callback, so a tap that does not fire costs nothing.
  tapped->OnDoubleClick(tiles, *fxPool, [this](bool fired) {
    if (fired) PerformMove();
  });
}

void GameBoard::OnDragOver(Tile* target) {
  // A drag cancels a pending double tap: the next press counts as a first one.
  doubleTapFirstTap = doubleTapSecondTap = false;
  doubleTapTimeStamp = 0;
  if (IsFixedBlock(target)) return;
  Tile* selected = selectedTile;
  if (selected->IsVisibleAndAnimated()) selected->PlayAnimation("Unpressed");
  int idxTarget = IndexOf(target);
  int idxSelected = IndexOf(selected);
  if (idxTarget < 0 || idxSelected < 0) return;
  if (level->ElementAt(idxTarget) == ElementType::Ice) return;
  const int w = Width();
  // Columns and rows are compared separately because neighbouring indices may lie on different
  // rows. With w = 9, cells 8 and 9 give dx = 8 and are refused, 13 and 22 give dx = 0, dy = 1 and
  // pass, and 13 and 23 give 1 and 1, a diagonal.
  int dx = std::abs(idxTarget % w - idxSelected % w);
  int dy = std::abs(idxTarget / w - idxSelected / w);
  if (dx > 1 || dy > 1 || (dx == 1 && dy == 1)) return;
  if (!guideControl->CanMoveTile(idxTarget, idxSelected)) return;

  // Combos come first, so a pair that forms one swaps even if possibleSwaps does not list it.
  if (auto combo = comboDetector.GetCombo(target, selected)) {
    StartComboSwap(selected, target, std::move(combo));
    return;
  }
  bool listed = false;
  // The search stores a pair in one order only, while the player may drag from either side.
  for (const Swap& s : possibleSwaps)
    if ((s.tileA == target && s.tileB == selected) || (s.tileA == selected && s.tileB == target)) listed = true;
  if (listed)
    StartValidSwap(selected, target);
  else
    StartInvalidSwap(selected, target);
}

// Both indices are read before the first write, since IndexOf must see the old state. The recorded
// cells are the new ones: HandleMatches uses them to place an earned special candy where the
// player moved a piece.
void GameBoard::ExchangeAndRecord(Tile* selected, Tile* target, bool recordColors) {
  int idxS = IndexOf(selected), idxT = IndexOf(target);
  const int w = Width();
  tiles[idxS] = target;
  tiles[idxT] = selected;
  selected->x = idxT % w;
  selected->y = idxT / w;
  target->x = idxS % w;
  target->y = idxS / w;
  lastSelectedTile = selected;
  lastSelectedTileX = selected->x;
  lastSelectedTileY = selected->y;
  lastOtherSelectedTile = target;
  lastOtherSelectedTileX = target->x;
  lastOtherSelectedTileY = target->y;
  // A piece that is not a Candy leaves the previously recorded colour as it was.
  if (recordColors) {
    if (auto* c = dynamic_cast<Candy*>(selected)) lastSelectedCandyColor = c->color;
    if (auto* c = dynamic_cast<Candy*>(target)) lastOtherSelectedCandyColor = c->color;
  }
}

void GameBoard::StartComboSwap(Tile* selected, Tile* target, std::unique_ptr<Combo> combo) {
  BeginPlayerMove();
  selected->SetSortingOrder(1);
  currentlySwapping = true;
  // Shared ownership keeps the combo alive inside the callback until the animation ends.
  std::shared_ptr<Combo> shared(std::move(combo));
  MoveTo(selected, target->GetNode()->localPosition).OnComplete([this, selected, shared] {
    currentlySwapping = false;
    selected->SetSortingOrder(0);
    shared->Resolve(*this, tiles, *fxPool);
  });
  // Reads the position of selected after its tween was created, so it relies on Move not shifting
  // the node at once.
  MoveTo(target, selected->GetNode()->localPosition);
  // The move is spent at once, before the animation ends.
  ExchangeAndRecord(selected, target, false);
  selectedTile = nullptr;
  PerformMove();
}

// Only the nodes travel: tiles and the pieces' x, y stay untouched, so nothing needs undoing and
// no move is spent.
void GameBoard::StartInvalidSwap(Tile* selected, Tile* target) {
  selected->SetSortingOrder(1);
  currentlySwapping = true;
  Engine::Vec3 home = tilePositions[IndexOf(selected)];
  Engine::Vec3 away = tilePositions[IndexOf(target)];
  MoveTo(selected, away);
  MoveTo(target, home).OnComplete([this, selected, target, home, away] {
    MoveTo(target, away);
    // Input stays blocked for both trips, out and back, because the flag drops only here.
    MoveTo(selected, home).OnComplete([this, selected, target] {
      currentlySwapping = false;
      selected->SetSortingOrder(0);
      selected->GetNode()->localRotation = 0;
      target->GetNode()->localRotation = 0;
    });
  });
  selectedTile = nullptr;
  soundManager->PlaySound("Error");
}

void GameBoard::StartValidSwap(Tile* selected, Tile* target) {
  BeginPlayerMove();
  selected->SetSortingOrder(1);
  currentlySwapping = true;
  MoveTo(selected, target->GetNode()->localPosition).OnComplete([this, selected] {
    currentlySwapping = false;
    selected->SetSortingOrder(0);
    // The grid was already exchanged when the animation began, so matches are looked for in the
    // new layout.
    bool matched = HandleMatches(true);
    if (onPlayerSwapResolved) onPlayerSwapResolved(matched);
  });
  MoveTo(target, selected->GetNode()->localPosition);
  ExchangeAndRecord(selected, target, true);
  selectedTile = nullptr;
  // Must follow the exchange: the old list describes the grid before it.
  DetectPossibleSwaps(possibleSwaps);
  PerformMove();
}

}  // namespace Tilecraft::Game::Common
