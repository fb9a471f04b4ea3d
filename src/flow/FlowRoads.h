// Where the level dialogs and shops meet the rest of the game: the running game scene (through
// the small interface it implements), the scene changes a dialog starts, the A/B values the
// dialogs read, and the dialogs of other screens they lead to. Each road is one replaceable
// function so the scene, the map, the A/B records and the reward dialogs can be plugged in
// without touching the dialogs; tests replace them too.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "board/BoardTypes.h"

namespace Tilecraft::Game::Common {
struct Level;
}
namespace Common::GameCore {
class BaseView;
}

namespace Brightvale::Game {

using Tilecraft::Game::Common::StartDashBoosterType;

// What the dialogs ask of the game scene while a level runs.
class IGameSceneFace {
 public:
  virtual ~IGameSceneFace() = default;
  // The level being played (never null while the face is installed).
  virtual const Tilecraft::Game::Common::Level* level() const = 0;
  // The board's running score (gameState.score).
  virtual int Score() const = 0;
  // Moves or seconds left when the goals were met.
  virtual int currentLimitBeforeAward() const = 0;
  // Gives the finished attempt a new allowance of moves or seconds.
  virtual void Continue() = 0;
  // Opens a scene popup over the board, darkened ("Popups/NoMovesPopup").
  virtual void OpenPopup(const std::string& path) = 0;
};

// The running game scene, or null on the map. The scene installs itself when it starts and
// clears itself when it is destroyed, so nothing reads a scene that is gone.
IGameSceneFace* CurrentGameScene();
void SetCurrentGameScene(IGameSceneFace* scene);

struct FlowRoads {
  // Sets PuzzleMatchManager's level and start booster and changes scene into the game scene.
  std::function<void(int levelNum, StartDashBoosterType booster)> startLevel;
  // Back to the level map; IsLastLevelSuccess is already set.
  std::function<void()> returnToMap;
  // The star reward dialog after a win with stars (it continues to the map).
  std::function<void(int stars)> openStarReward;
  // The common reward dialog: the reward's CommonRewardType member name and the amount.
  std::function<void(const std::string& reward, int count)> showCommonReward;
  // GiftCardABTest.bSwitch.
  std::function<bool()> giftCardSwitch;
  // GlobalABTest.OpenBoosterUnlockLevel.
  std::function<std::array<int, 3>()> openBoosterUnlockLevel;
  // The tutorial's start-booster step over the level start dialog (GuideView.Open(OpenBooster,
  // dialog)); it shows once per installation.
  std::function<void(Common::GameCore::BaseView& dialog)> showOpenBoosterGuide;
};

// The installed roads (the game's own until a test replaces them).
FlowRoads& Roads();
// Back to the game's roads: the fade into the game scene and back to the map, the star reward
// (straight to the map without stars), the common reward dialog, the A/B records' switch and
// unlock levels, the tutorial's start-booster step.
void ResetRoads();

// The shortcuts the dialogs call.
void StartLevel(int levelNum, StartDashBoosterType booster);
void ReturnToMap(bool success);
bool GiftCardSwitchOn();
std::array<int, 3> OpenBoosterUnlockLevel();

}  // namespace Brightvale::Game
