/*
 * Finds the program's installed root from the location of its own executable and builds content
 * and helper paths on it. InstalledContent and InstalledHelper both ask InstalledPrefix first and
 * answer nothing when it does. The player's folders come from environment variables alone and do
 * not depend on the prefix.
 */
#include "engine/InstallLayout.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace Engine::InstallLayout {
namespace fs = std::filesystem;

namespace {

struct Override {
  bool set = false;
  std::optional<fs::path> prefix;
};

Override& TestPrefix() {
  static Override o;
  return o;
}

}  // namespace

fs::path ExecutablePath() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}

std::optional<fs::path> InstalledPrefix() {
  // Tested before the cached answer below, so a test can switch prefixes even after the real one
  // was worked out.
  if (TestPrefix().set) return TestPrefix().prefix;
  // The answer cannot change during a run.
  static const std::optional<fs::path> prefix = []() -> std::optional<fs::path> {
    fs::path exe = ExecutablePath();
    if (exe.empty()) return std::nullopt;
    // The game in <prefix>/bin, its helpers (the stand-in, the level checker) in
    // <prefix>/libexec/brightvale.
    fs::path dir = exe.parent_path(), root;
    if (dir.filename() == "bin")
      root = dir.parent_path();
    else if (dir.filename() == "brightvale" && dir.parent_path().filename() == "libexec")
      root = dir.parent_path().parent_path();
    else
      return std::nullopt;
    std::error_code ec;
    // The folder name alone is not enough: /opt/x/bin/game gives the root /opt/x, which counts
    // only if /opt/x/share/brightvale/Levels is a folder. With ec, a lookup error means "not
    // installed" instead of an exception.
    if (!fs::is_directory(root / "share" / "brightvale" / "Levels", ec)) return std::nullopt;
    return root;
  }();
  return prefix;
}

std::optional<fs::path> InstalledContent() {
  auto prefix = InstalledPrefix();
  if (!prefix) return std::nullopt;
  return *prefix / "share" / "brightvale";
}

std::optional<fs::path> InstalledHelper(const std::string& name) {
  auto prefix = InstalledPrefix();
  if (!prefix) return std::nullopt;
  fs::path p = *prefix / "libexec" / "brightvale" / name;
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return std::nullopt;
  return p;
}

std::optional<fs::path> InstalledServices() { return InstalledHelper("brightvale-services"); }

fs::path UserDirectory(const char* variable, const char* fallback) {
  const char* xdg = std::getenv(variable);
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "brightvale";
  const char* home = std::getenv("HOME");
  // Without a usable HOME the result is relative to the working directory, such as
  // ./.config/brightvale.
  return fs::path(home && *home ? home : ".") / fallback / "brightvale";
}

fs::path ConfigDirectory() { return UserDirectory("XDG_CONFIG_HOME", ".config"); }
fs::path StateDirectory() { return UserDirectory("XDG_STATE_HOME", ".local/state"); }

void SetPrefixForTesting(std::optional<fs::path> prefix) {
  // Passing no value clears the override, and InstalledPrefix goes back to the detected answer.
  TestPrefix().set = prefix.has_value();
  TestPrefix().prefix = std::move(prefix);
}

}  // namespace Engine::InstallLayout
