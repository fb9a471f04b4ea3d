/*
 * Loads a level by its number and checks it before it is handed out. LoadLevel asks the installed
 * provider first, through LevelWebConfig::GetLevel, and turns to the packaged JSON file when that
 * gives nothing. Both sources pass the same ValidateLevel, so a loaded level has one tile slot per
 * cell, a limit in range and at least one colour. A remote failure is only logged, while a
 * packaged one reaches the caller through the error text.
 */
#include "board/Utils.h"

#include "board/FileUtils.h"
#include "board/Level.h"
#include "engine/Log.h"

namespace Tilecraft::Game::Common {

// Copies member by member, so a member added to Level needs a line here too, or the copy keeps its
// default.
std::unique_ptr<Level> Level::Clone() const {
  auto copy = std::make_unique<Level>();
  copy->id = id, copy->width = width, copy->height = height;
  copy->tiles.reserve(tiles.size());
  // An empty cell stays in the list as null, so every later tile keeps its index.
  for (const auto& t : tiles) copy->tiles.push_back(t ? t->Clone() : nullptr);
  copy->limitType = limitType, copy->limit = limit;
  for (const auto& g : goals) copy->goals.push_back(g->Clone());
  copy->availableColors = availableColors;
  copy->score1 = score1, copy->score2 = score2, copy->score3 = score3;
  copy->awardSpecialCandies = awardSpecialCandies;
  copy->awardedSpecialCandyType = awardedSpecialCandyType;
  copy->collectableChance = collectableChance;
  copy->availableBoosters = availableBoosters;
  return copy;
}

bool ValidateLevel(const Level& level, std::string& error) {
  if (level.width <= 0) {
    error = "width: must be positive (found " + std::to_string(level.width) + ")";
    return false;
  }
  if (level.height <= 0) {
    error = "height: must be positive (found " + std::to_string(level.height) + ")";
    return false;
  }
  // Widened before multiplying: 65536 x 65536 does not fit an int, but is 4294967296 here.
  int64_t cells = static_cast<int64_t>(level.width) * level.height;
  if (static_cast<int64_t>(level.tiles.size()) != cells) {
    error = "tiles: " + std::to_string(level.tiles.size()) + " cells where width x height is " + std::to_string(cells);
    return false;
  }
  // The limit counts down by one per move or second: one that starts at zero or below would end
  // the level before it begins (and at the lowest int, overflow).
  if (level.limit < 1 || level.limit > kMaxLevelLimit) {
    error =
        "limit: must be from 1 to " + std::to_string(kMaxLevelLimit) + " (found " + std::to_string(level.limit) + ")";
    return false;
  }
  if (level.availableColors.empty()) {
    error = "availableColors: at least one colour is needed";
    return false;
  }
  for (size_t i = 0; i < level.tiles.size(); ++i) {
    // The cast gives null both for an empty cell and for any other kind of tile, so those pass
    // unchecked.
    auto* block = dynamic_cast<const SpecialBlockTile*>(level.tiles[i].get());
    if (block && block->marshmallowStep < 0) {
      error = "tiles[" + std::to_string(i) + "].marshmallowStep: must not be negative (found " +
              std::to_string(block->marshmallowStep) + ")";
      return false;
    }
  }
  return true;
}

LevelWebConfig::Provider& LevelWebConfig::Current() {
  // Made on first use and empty until SetProvider runs; GetLevel tests for that before calling it.
  static Provider provider;
  return provider;
}

void LevelWebConfig::SetProvider(Provider provider) { Current() = std::move(provider); }

std::unique_ptr<Level> LevelWebConfig::GetLevel(int level) {
  auto& provider = Current();
  if (!provider) return nullptr;
  std::optional<std::string> content = provider(level);
  if (!content || content->empty()) return nullptr;
  std::string source = "level" + std::to_string(level);
  std::string error;
  auto decoded = FileUtils::LoadJsonData<Level>(*content, source, error);
  if (decoded && !ValidateLevel(*decoded, error)) {
    error = source + ": " + error;
    decoded.reset();
  }
  // A broken remote layout must not stop the level: the packaged file is played instead.
  if (!decoded) Engine::Log::Warning("remote level ignored, using the packaged file: " + error);
  return decoded;
}

namespace Utils {

// For example 51 gives 30 % 30 + 21 = 21, 80 gives 29 + 21 = 50, and 81 is back at 21; files 1 to
// 20 are not repeated.
int LevelResourceNumber(int n) { return n <= 50 ? n : ((n - 21) % 30) + 21; }

std::unique_ptr<Level> LoadLevel(int numLevel, std::string& error) {
  error.clear();
  if (numLevel < 1) {
    error = "level " + std::to_string(numLevel) + ": level numbers start at 1";
    return nullptr;
  }
  std::unique_ptr<Level> level = LevelWebConfig::GetLevel(numLevel);
  if (!level) {
    std::string path = "Levels/" + std::to_string(LevelResourceNumber(numLevel));
    level = FileUtils::LoadJsonFile<Level>(path, error);
    if (level && !ValidateLevel(*level, error)) {
      error = path + ": " + error;
      level.reset();
    }
    if (!level) return nullptr;
  }
  // Set for both sources, since files are shared: level 51 plays file 21 but must still report 51.
  level->id = numLevel;
  return level;
}

}  // namespace Utils
}  // namespace Tilecraft::Game::Common
