// Where the program's own files and the player's folders are, for a build tree and for an
// installed copy alike.
//
// An installed copy is recognised by its layout, not by a path compiled in: the executable sits
// in <prefix>/bin (the game) or <prefix>/libexec/brightvale (its helpers) and
// <prefix>/share/brightvale holds the content (Levels/ in it). So a package
// unpacked anywhere, or a `cmake --install --prefix` into a temporary folder, finds its own files
// from any working directory. A build tree has no such neighbour and keeps its compiled-in roots.
//
// The player's folders follow the XDG base directories: data (progress, the store) in
// $XDG_DATA_HOME/brightvale, settings that are not progress (window, sound levels) in
// $XDG_CONFIG_HOME/brightvale, logs in $XDG_STATE_HOME/brightvale; each variable only when it is
// an absolute path, else the documented default under $HOME. None of these calls creates a folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Engine::InstallLayout {

// The running program's own file (from /proc/self/exe); empty when it cannot be read.
std::filesystem::path ExecutablePath();
// <prefix> of an installed copy, or nothing when the program runs from a build tree.
std::optional<std::filesystem::path> InstalledPrefix();
// The installed content root (<prefix>/share/brightvale), when installed.
std::optional<std::filesystem::path> InstalledContent();
// A helper program installed beside the game (<prefix>/libexec/brightvale/<name>), when it is there.
std::optional<std::filesystem::path> InstalledHelper(const std::string& name);
// The services stand-in: InstalledHelper("brightvale-services").
std::optional<std::filesystem::path> InstalledServices();

// The XDG folder `variable` names (absolute only), else $HOME/`fallback`, with "brightvale" appended.
std::filesystem::path UserDirectory(const char* variable, const char* fallback);
std::filesystem::path ConfigDirectory();  // $XDG_CONFIG_HOME/brightvale, else ~/.config/brightvale
std::filesystem::path StateDirectory();   // $XDG_STATE_HOME/brightvale, else ~/.local/state/brightvale

// Tests: treat the program as installed under `prefix` (nothing restores the real answer).
void SetPrefixForTesting(std::optional<std::filesystem::path> prefix);

}  // namespace Engine::InstallLayout
