// What the app installs before its first scene: the desktop host behind the host bridge, the
// game's receiver of host messages, the two installable interfaces, the protected settings and
// the lives counter.
#pragma once

#include <string>

#include "app/AppOptions.h"

namespace Engine {
class Runtime;
}

namespace App {

// False with a message when an option is unusable (a bad --ab file, say).
bool InstallPlatform(Engine::Runtime& rt, const AppOptions& options, std::string& error);
// First-run values for keys that are absent (lives, sound switches, the starting coins, once),
// the lives limits from the configuration and the A/B record, and the rebuilt lives countdown.
// InstallPlatform runs it; so does the record check after it erased a foreign store.
void ApplyFirstRunDefaults();
// --view: opens that reward view once the message table speaks the player's language (the view
// reads its texts when it is built): at once behind a direct door, else after the splash installs
// the host interfaces. Nothing without --view.
void OpenViewWhenReady(Engine::Runtime& rt, const AppOptions& options);
// Undoes InstallPlatform before the runtime goes away.
void UninstallPlatform();

}  // namespace App
