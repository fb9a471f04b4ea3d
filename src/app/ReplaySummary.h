// The end of a replay in one line, for scripts that compare a replay with the run it recorded.
#pragma once

#include <string>

namespace Engine {
class Runtime;
}
namespace App {
// One line of JSON describing the game at the end of a replay: level, score, moves used, goals.
std::string ReplaySummary(Engine::Runtime& rt);
}  // namespace App
