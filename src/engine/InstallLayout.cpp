#include "engine/InstallLayout.h"

#include <cstdlib>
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
  if (TestPrefix().set) return TestPrefix().prefix;
  // The answer cannot change during a run.
  static const std::optional<fs::path> prefix = []() -> std::optional<fs::path> {
    fs::path exe = ExecutablePath();
    if (exe.empty() || exe.parent_path().filename() != "bin") return std::nullopt;
    fs::path root = exe.parent_path().parent_path();
    std::error_code ec;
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

std::optional<fs::path> InstalledServices() {
  auto prefix = InstalledPrefix();
  if (!prefix) return std::nullopt;
  fs::path p = *prefix / "libexec" / "brightvale" / "brightvale-services";
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return std::nullopt;
  return p;
}

fs::path UserDirectory(const char* variable, const char* fallback) {
  const char* xdg = std::getenv(variable);
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "brightvale";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : ".") / fallback / "brightvale";
}

fs::path ConfigDirectory() { return UserDirectory("XDG_CONFIG_HOME", ".config"); }
fs::path StateDirectory() { return UserDirectory("XDG_STATE_HOME", ".local/state"); }

void SetPrefixForTesting(std::optional<fs::path> prefix) {
  TestPrefix().set = prefix.has_value();
  TestPrefix().prefix = std::move(prefix);
}

}  // namespace Engine::InstallLayout
