// The app-wide match-3 manager: the decoded game configuration, the selected level and start
// booster, and the flags of the last attempt. Created on first use, kept for the whole run.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "board/BoardTypes.h"
#include "board/GameConfiguration.h"

namespace Engine {
class Store;
}

namespace Tilecraft::Game::Common {

// The lives figures of the global A/B record. The A/B record set installs the real source; the
// defaults are its documented fallbacks.
struct LivesRecord {
  int live_init = 10;
  int live_full = 5;
  int live_cd = 300;
};

class PuzzleMatchManager {
 public:
  static PuzzleMatchManager& Instance();

  std::unique_ptr<GameConfiguration> gameConfig;  // null when the file failed to load
  std::string gameConfigError;
  int lastSelectedLevel = 0;  // 0: no level played yet in this run
  StartDashBoosterType startDashBooster = StartDashBoosterType::None;
  bool unlockedNextLevel = false;
  bool IsLastLevelSuccess = false;
  // The one record of the attempt that ended last, written by the game scene however the attempt
  // ended (the map's retry dialog reports it once the scene is gone); 0 before any.
  int lastAttemptLevel = 0;
  int lastAttemptScore = 0;

  // The player's progress, plain "next_level" (the highest level reached), read and written only
  // here. The newest level: 1 when the key is absent (a new player's level 1).
  static int NewestLevel();
  // The key as stored, 0 when absent (the reports that send it as it is).
  static int StoredNextLevel();
  // Winning the newest level unlocks the next one: true when "next_level" was raised.
  static bool RaiseNewestLevel(int wonLevel);

  // Source of the A/B lives figures (default: LivesRecord{}).
  static void SetLivesRecordSource(std::function<LivesRecord()> source);
  static LivesRecord CurrentLivesRecord();

  // Decodes "game_configuration" and replaces maxLives / timeToNextLife from the A/B record.
  // Null and the error when it fails.
  static std::unique_ptr<GameConfiguration> LoadGameConfiguration(std::string& error);
  // Re-reads the configuration (tests, content reload).
  void Reload();
  // First-run defaults for keys that are absent: "num_lives" = the A/B live_init,
  // "sound_enabled" = 1, "music_enabled" = 1 (done once when the manager is created).
  static void WriteFirstRunDefaults(Engine::Store& store);

 private:
  PuzzleMatchManager();
};

}  // namespace Tilecraft::Game::Common
