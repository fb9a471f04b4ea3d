// What the board asks of the classes around it (game scene, HUD, booster bar, gift button,
// tutorial, sounds). The board core never includes the flow screens: those classes implement
// these interfaces. Every default does nothing or allows everything, so the board runs whole in
// tests, in the bot and in benchmarks with no screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardTypes.h"
#include "engine/Math.h"

namespace Tilecraft::Game::Common {

struct Goal;
struct GameState;
struct Level;

enum class ComplimentType : int { Good = 0, Super = 1, Yummy = 2 };

class IGameScene {
 public:
  virtual ~IGameScene() = default;
  // Judge the end of the level (after every gravity pass and when the clock reaches zero).
  virtual void CheckEndGame() {}
  virtual void ShowComplimentText(ComplimentType) {}
  virtual void OpenWinPopup() {}
  // Opens a scene popup by path ("Popups/RegenLevelPopup").
  virtual void OpenPopup(const std::string&) {}
  virtual void DisableBoosterMode() {}
  // No reshuffle gives the board a possible move: the attempt cannot go on and ends as lost.
  virtual void OnBoardStuck() {}
};

// A piece or layer that counted towards the tally (which goal icon it belongs to).
struct CollectedPiece {
  enum class Kind : uint8_t { Candy, Element, SpecialBlock, Collectable };
  Kind kind = Kind::Candy;
  int value = 0;  // the CandyColor, ElementType, SpecialBlockType or CollectableType
};

class IGameUi {
 public:
  virtual ~IGameUi() = default;
  virtual void SetLimitType(LimitType) {}
  virtual void SetLimit(int) {}
  virtual void SetLimit(const std::string&) {}
  virtual void SetGoals(const std::vector<std::unique_ptr<Goal>>&, bool) {}
  virtual void InitializeProgressBar(int, int, int) {}
  virtual void SetScore(int) {}
  virtual void SetProgressBar(int) {}
  virtual void UpdateGoals(const GameState&) {}
  // Effects only: asked only while the board's effects are shown (FxPool::showEffects), never
  // part of the play. Positions are the board's world space. color: a CandyColor, -1 for none.
  virtual void ShowScorePopup(int points, Engine::Vec3 centre, int color) { (void)points, (void)centre, (void)color; }
  virtual void ShowCollected(CollectedPiece piece, Engine::Vec3 position) { (void)piece, (void)position; }
};

class IBoosterBar {
 public:
  virtual ~IBoosterBar() = default;
  // The level that was laid out (which boosters it offers).
  virtual void SetLevel(const Level&) {}
};

class IGiftButton {
 public:
  virtual ~IGiftButton() = default;
  virtual void SetLevel(int) {}
};

// The tutorial's veto on gestures.
class IGuideControl {
 public:
  virtual ~IGuideControl() = default;
  // May the piece at idx2 (the dragged one) be swapped with the one at idx1 (the target)?
  virtual bool CanMoveTile(int idx1, int idx2) {
    (void)idx1, (void)idx2;
    return true;
  }
  virtual bool CanDoubleClick(int idx) {
    (void)idx;
    return true;
  }
  virtual void StarGame(int levelId) { (void)levelId; }
};

// Sounds by clip name ("Error", "CandyMatch", ...).
class ISoundManager {
 public:
  virtual ~ISoundManager() = default;
  virtual void PlaySound(const std::string& name, bool loop = false) { (void)name, (void)loop; }
};

// Shared do-nothing instances, so the board's pointers are never null.
IGameScene& NullGameScene();
IGameUi& NullGameUi();
IBoosterBar& NullBoosterBar();
IGiftButton& NullGiftButton();
IGuideControl& AllowAllGuideControl();
ISoundManager& SilentSoundManager();

}  // namespace Tilecraft::Game::Common
