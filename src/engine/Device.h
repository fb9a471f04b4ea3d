// Facts about the machine the game runs on, and the few things it asks of it: language, a stable
// device id, screen and safe area, the profile directory, opening a link, vibration.
//
// Everything is read on demand and cached where it cannot change during a run (device id, OS,
// model). Nothing here throws; a fact that cannot be found answers an empty text.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace Engine {

class Device {
 public:
  // The language as a lower-case code: "en", "de", "fr", "ja", ...; Chinese keeps its region
  // ("zh-cn", "zh-tw") because the two scripts are different texts. From the override (the app's
  // --lang) when set, else LC_ALL, LC_MESSAGES, LANG in that order; "en" when none says anything.
  static std::string Language();
  // An empty text removes the override.
  static void SetLanguageOverride(std::string language);
  // "de_DE.UTF-8" -> "de", "zh_TW" -> "zh-tw", "pt-BR" -> "pt", "C" / "POSIX" / "" -> "" (no answer).
  static std::string NormalizeLanguage(std::string_view locale);

  // A random UUID made on the first run and kept in the profile directory ("device_id"); the same
  // on every later run. A missing or damaged file is replaced by a new id (logged).
  static std::string DeviceId();
  // True when this run found the device id file damaged (there, but no id: not text, a FIFO, a
  // device, a directory) and made a new id, as opposed to a profile that never had one.
  static bool DeviceIdWasDamaged();
  // Keeps `id` as the device id (in the file and for this run): mends a damaged file from a copy
  // kept elsewhere. False when `id` is not a device id or cannot be kept.
  static bool RestoreDeviceId(const std::string& id);
  // True for the form a device id has (a UUID: 8-4-4-4-12 hex digits).
  static bool IsDeviceId(std::string_view text);

  // The profile directory: set by SetProfileDirectory (the app's --profile), else
  // $XDG_DATA_HOME/brightvale, else ~/.local/share/brightvale. Created on first call.
  static std::filesystem::path ProfileDirectory();
  static void SetProfileDirectory(std::filesystem::path directory);

  // From the current runtime's backend, in pixels; 720 x 1280 when no runtime exists.
  static Vec2 ScreenSize();
  static Rect SafeArea();

  // Opens an http, https or market link in the desktop's browser (xdg-open, started directly with
  // the link as its single argument, no shell). Other schemes and links with spaces or control
  // characters are refused with a warning. True when the opener was started.
  static bool OpenURL(const std::string& url);
  // True when OpenURL would accept the link.
  static bool IsOpenableURL(std::string_view url);
  // Replaces the program start behind OpenURL (tests); it gets the full argv. Null restores it.
  using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
  static void SetLauncher(Launcher launcher);

  // Desktops do not vibrate: the request is a log line.
  static void Vibrate(int milliseconds);

  // "Debian GNU/Linux 12 (bookworm)" from /etc/os-release; empty when unknown.
  static std::string OSVersion();
  // The machine's product name from DMI; empty when unknown.
  static std::string Model();

  // Forgets the cached facts and overrides (tests).
  static void ResetForTests();
};

}  // namespace Engine
