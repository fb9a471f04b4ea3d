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
// Undoes InstallPlatform before the runtime goes away.
void UninstallPlatform();

}  // namespace App
