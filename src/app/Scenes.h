// The scenes the app registers, and what the first scene should be.
#pragma once

#include "app/AppOptions.h"

namespace Engine {
class Runtime;
class Node;
}  // namespace Engine

namespace App {

// Registers every scene with the runtime; returns the name of the first scene to load.
std::string RegisterScenes(Engine::Runtime& rt, const AppOptions& options);

// True when the options open a level, the gallery, the map or the calendar directly, without the
// start-up scenes and without waiting for the services.
bool OpensDirectly(const AppOptions& options);

// The testers' door to the check-in calendar (--daily): the title, the server time fetched (again
// every second until it answers), then the calendar opened as the map's daily button opens it.
// Registers the scene "DailyDoor" and returns its name.
std::string RegisterDailyDoor(Engine::Runtime& rt);

}  // namespace App
