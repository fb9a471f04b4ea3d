/*
 * Reads and writes the settings as one JSON object. Load starts from the struct's defaults and
 * overwrites only the members that pass their check, so one bad value does not cost the others.
 * Current and CurrentFile start out as defaults and an empty path; nothing here fills them, so the
 * caller must do so before SaveCurrent can write.
 */
#include "app/DesktopSettings.h"

#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/FileRead.h"
#include "engine/InstallLayout.h"
#include "engine/JsonMapper.h"
#include "engine/Log.h"

namespace App {
namespace fs = std::filesystem;

fs::path DesktopSettings::File(const std::string& profileDir) {
  return (profileDir.empty() ? Engine::InstallLayout::ConfigDirectory() : fs::path(profileDir)) / "settings.json";
}

DesktopSettings DesktopSettings::Load(const fs::path& file) {
  DesktopSettings s;
  std::error_code ec;
  // With the error code passed in, a failed lookup does not throw; it counts as a missing file and
  // gives the defaults without a warning.
  if (!fs::exists(file, ec)) return s;
  std::string error;
  const auto text = Engine::ReadFileBounded(file.string(), Engine::kMaxSettingsFileBytes, error);
  if (!text) {
    Engine::Log::Warning("Settings " + error + "; using the defaults");
    return s;
  }
  nlohmann::json j;
  if (!Engine::ParseJsonText(*text, j, error) || !j.is_object()) {
    Engine::Log::Warning("Settings " + file.string() + ": " + (error.empty() ? "not a JSON object" : error) +
                         "; using the defaults");
    return s;
  }
  // The bounds are inclusive and checked before the cast, which drops any fraction for the int
  // members: 1280.7 becomes 1280.
  auto number = [&](const char* key, double lo, double hi, auto& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_number() || it->template get<double>() < lo || it->template get<double>() > hi) {
      Engine::Log::Warning("Settings " + file.string() + ": " + key + " must be a number from " + std::to_string(lo) +
                           " to " + std::to_string(hi) + "; using the default");
      return;
    }
    out = static_cast<std::remove_reference_t<decltype(out)>>(it->template get<double>());
  };
  number("windowWidth", 100, 8192, s.windowWidth);
  number("windowHeight", 100, 8192, s.windowHeight);
  number("musicVolume", 0, 1, s.musicVolume);
  number("soundVolume", 0, 1, s.soundVolume);
  if (auto it = j.find("fullscreen"); it != j.end()) {
    if (it->is_boolean())
      s.fullscreen = it->get<bool>();
    else
      Engine::Log::Warning("Settings " + file.string() + ": fullscreen must be true or false; using the default");
  }
  // A size counts only as a pair: width 1280 with height 50 leaves the height at 0, so both return
  // to 0.
  if ((s.windowWidth == 0) != (s.windowHeight == 0)) s.windowWidth = s.windowHeight = 0;
  return s;
}

bool DesktopSettings::Save(const fs::path& file) const {
  nlohmann::json j{{"fullscreen", fullscreen}, {"musicVolume", musicVolume}, {"soundVolume", soundVolume}};
  // An unchosen size is left out, since Load would reject a 0 as below 100 and warn.
  if (windowWidth > 0 && windowHeight > 0) {
    j["windowWidth"] = windowWidth;
    j["windowHeight"] = windowHeight;
  }
  std::error_code ec;
  // The error code is not checked: if the folder is missing, the write below fails and reports it.
  fs::create_directories(file.parent_path(), ec);
  std::string error;
  if (!Engine::WriteFileAtomic(file.string(), j.dump(2) + "\n", error)) {
    Engine::Log::Warning("Settings: cannot write " + error);
    return false;
  }
  return true;
}

DesktopSettings& DesktopSettings::Current() {
  static DesktopSettings s;
  return s;
}

fs::path& DesktopSettings::CurrentFile() {
  static fs::path f;
  return f;
}

}  // namespace App
