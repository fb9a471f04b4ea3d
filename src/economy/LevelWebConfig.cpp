/*
 * Looks up a level's remote layout and answers nothing when the caller has to use the packaged
 * file.
 */
#include "economy/LevelWebConfig.h"

#include <algorithm>

#include "economy/WebConfigControl.h"
#include "engine/Log.h"

namespace Brightvale {

std::optional<std::string> LevelWebConfig::GetLevel(int level) {
  auto& control = WebConfigControl::Instance();
  const auto& levels = control.GetLevels();
  // A level missing from the list is normal and stays silent; only a listed level without text is
  // logged. Level 12 reads the document "level12".
  if (!control.HasLevels() || std::find(levels.begin(), levels.end(), level) == levels.end()) return std::nullopt;
  std::string text = control.GetConfig(std::string(Name(ConfigNames::level)) + std::to_string(level));
  if (text.empty()) {
    Engine::Log::Warning("remote level " + std::to_string(level) +
                         " is listed but has no layout; the packaged file is used");
    return std::nullopt;
  }
  return text;
}

}  // namespace Brightvale
