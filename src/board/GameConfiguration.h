// The game configuration file ("game_configuration"): score table, lives, extra moves and time,
// booster prices, input and gravity tuning. Decoded once for the app-wide manager and again for
// every board that loads a level.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardTypes.h"

namespace Tilecraft::Game::Common {

class Tile;

// Points for one kind of piece or layer; the base of TileScore and ElementScore.
struct ScoreOverride {
  virtual ~ScoreOverride() = default;
  int score = 0;
  virtual std::string ToString() const { return "ScoreOverride: " + std::to_string(score); }
};
struct TileScore : ScoreOverride {
  TileScoreType type = TileScoreType::NormalCandy;
  std::string ToString() const override { return std::string(Common::ToString(type)) + ": " + std::to_string(score); }
};
struct ElementScore : ScoreOverride {
  ElementType type = ElementType::None;
  std::string ToString() const override { return std::string(Common::ToString(type)) + ": " + std::to_string(score); }
};

struct ResolutionOverride {
  std::string name;
  int width = 0;
  int height = 0;
  float zoomLevel = 0;
  float canvasScalingMatch = 0;
};

struct DailyBonusItem {
  DailyBonusType type = DailyBonusType::Coins1;
  int amount = 0;
};
struct SpinWheelItem {
  DailyBonusType type = DailyBonusType::Coins1;
  int amount = 0;
};

struct GameConfiguration {
  int maxLives = 0;
  int timeToNextLife = 0;
  int livesRefillCost = 0;
  int initialCoins = 0;
  int numExtraMoves = 0;
  int extraMovesCost = 0;
  int numExtraTime = 0;
  int extraTimeCost = 0;
  int defaultTileScore = 0;
  std::vector<std::unique_ptr<ScoreOverride>> scoreOverrides;
  std::map<BoosterType, int> ingameBoosterAmount;
  std::map<BoosterType, int> ingameBoosterCost;
  float defaultZoomLevel = 0;
  float defaultCanvasScalingMatch = 0;
  std::vector<ResolutionOverride> resolutionOverrides;
  std::string adsGameIdIos;
  std::string adsGameIdAndroid;
  bool adsTestMode = false;
  int rewardedAdCoins = 0;
  std::vector<DailyBonusItem> dailyBonus;
  int spinWheelCost = 0;
  int spinWheelCostIncrement = 0;
  std::vector<SpinWheelItem> spinWheelItems;
  float doubleClickDeadZone = 0.4f;
  float gravitySpeed = 0.1f;

  // Points for destroying one piece, by its kind (special candy, special block, collectable,
  // other candy); defaultTileScore when the kind has no override or the piece is none of these.
  int GetTileScore(const Tile* tile) const;
  int GetTileScore(TileScoreType type) const;
  // Points for one destroyed element layer of that type.
  int GetElementScore(ElementType type) const;
  // Zoom of the first override whose size equals the screen's pixel size, else defaultZoomLevel.
  float GetZoomLevel(int screenWidth, int screenHeight) const;
  // The same for the current runtime's screen.
  float GetZoomLevel() const;
};

// Fixed timings, in seconds.
struct GameplayConstants {
  static constexpr float TimeBetweenRandomMatchSuggestions = 5.0f;
  static constexpr float TimeBetweenRewardedCandiesCreation = 0.5f;
  static constexpr float TimeBetweenRewardedCandiesExplosion = 1.0f;
  static constexpr float EndGamePopupDelay = 0.75f;
};

}  // namespace Tilecraft::Game::Common
