// The desktop's own settings, which are not progress: the window's size and mode and the two
// sound levels. They live in settings.json in the XDG config folder ($XDG_CONFIG_HOME/brightvale;
// a --profile folder keeps its own), are read once at start and written when they change (the
// window's once it holds still: WindowSettingsKeeper). A missing file means the defaults; a broken
// one is reported and replaced.
#pragma once

#include <filesystem>
#include <string>

namespace App {

struct DesktopSettings {
  int windowWidth = 0, windowHeight = 0;  // 0: none chosen yet
  bool fullscreen = false;
  float musicVolume = 1.0f, soundVolume = 1.0f;  // 0..1

  // The file for this run: <profileDir>/settings.json when a profile was given, else the config folder's.
  static std::filesystem::path File(const std::string& profileDir);
  // Defaults for what is missing or out of range; a warning names the file and the member.
  static DesktopSettings Load(const std::filesystem::path& file);
  // Written aside and renamed, so a crash leaves the old file whole. False (logged) on failure.
  bool Save(const std::filesystem::path& file) const;

  // The settings of this run (Load()ed by main), for the screens that change them.
  static DesktopSettings& Current();
  static std::filesystem::path& CurrentFile();
  // Nothing (false) when no file was set (tests that build screens without main).
  static bool SaveCurrent() { return !CurrentFile().empty() && Current().Save(CurrentFile()); }
};

}  // namespace App
