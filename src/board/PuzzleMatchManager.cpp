/*
 * Loads the game configuration, overlays the lives values and keeps the level progress in the
 * store. The first Instance() call runs the constructor, which consults the lives source, so the
 * source must be set before it; one set later reaches the configuration only at the next Reload.
 */
#include "board/PuzzleMatchManager.h"

#include <algorithm>

#include "board/FileUtils.h"
#include "engine/Log.h"
#include "engine/Store.h"

namespace Tilecraft::Game::Common {
namespace {
std::function<LivesRecord()>& LivesSource() {
  static std::function<LivesRecord()> source;
  return source;
}
}  // namespace

void PuzzleMatchManager::SetLivesRecordSource(std::function<LivesRecord()> source) {
  LivesSource() = std::move(source);
}

// Asks the source anew on each call; with none set, the record's default values apply.
LivesRecord PuzzleMatchManager::CurrentLivesRecord() { return LivesSource() ? LivesSource()() : LivesRecord{}; }

std::unique_ptr<GameConfiguration> PuzzleMatchManager::LoadGameConfiguration(std::string& error) {
  auto config = FileUtils::LoadJsonFile<GameConfiguration>("game_configuration", error);
  if (!config) return nullptr;
  // The file's two lives values never take effect: the A/B record decides them.
  LivesRecord lives = CurrentLivesRecord();
  config->maxLives = lives.live_full;
  config->timeToNextLife = lives.live_cd;
  return config;
}

PuzzleMatchManager& PuzzleMatchManager::Instance() {
  static PuzzleMatchManager instance;
  return instance;
}

PuzzleMatchManager::PuzzleMatchManager() {
  Reload();
  WriteFirstRunDefaults(Engine::Store::Shared());
}

void PuzzleMatchManager::WriteFirstRunDefaults(Engine::Store& store) {
  // Only missing keys are written, so a player who has 0 lives or has turned the sound off keeps
  // that at the next start.
  if (!store.HasKey("num_lives")) store.SetInt("num_lives", CurrentLivesRecord().live_init);
  if (!store.HasKey("sound_enabled")) store.SetInt("sound_enabled", 1);
  if (!store.HasKey("music_enabled")) store.SetInt("music_enabled", 1);
}

namespace {
constexpr const char* kNextLevel = "next_level";
}

int PuzzleMatchManager::StoredNextLevel() {
  const int64_t next = Engine::Store::Shared().GetInt(kNextLevel, 0);
  // Clamped while still 64 bits wide, so narrowing cannot wrap: 3,000,000,000 gives 1,000,000 and
  // -5 gives 0.
  return static_cast<int>(std::clamp<int64_t>(next, 0, 1'000'000));
}

int PuzzleMatchManager::NewestLevel() { return std::max(StoredNextLevel(), 1); }

// Only winning the newest level moves progress: with nothing stored, winning level 1 stores 2, and
// winning level 1 again changes nothing.
bool PuzzleMatchManager::RaiseNewestLevel(int wonLevel) {
  const int next = NewestLevel();
  if (wonLevel != next) return false;
  Engine::Store::Shared().SetInt(kNextLevel, next + 1);
  return true;
}

void PuzzleMatchManager::Reload() {
  // A failed load leaves gameConfig null, even when an earlier one had succeeded.
  gameConfig = LoadGameConfiguration(gameConfigError);
  if (!gameConfig) Engine::Log::Error("game configuration not loaded: " + gameConfigError);
}

}  // namespace Tilecraft::Game::Common
