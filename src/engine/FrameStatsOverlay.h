// The F3 panel: frames per second and frame-time percentiles from Runtime::Stats(), and the work
// time of the last frames from Runtime::FrameWorkMs(). Drawn on top of everything by the backend.
#pragma once

#include <string>
#include <vector>

namespace Engine {

class Runtime;
struct DrawList;

namespace FrameStatsOverlay {
// The panel's lines ("60.0 fps", "frame p50 16.7  p95 17.1  p99 18.0 ms", "work p50 ... ms").
std::vector<std::string> Lines(const Runtime& rt);
// Appends the panel (a translucent box with the lines) at the top-left of the logical screen.
void Append(const Runtime& rt, DrawList& out);
}  // namespace FrameStatsOverlay

}  // namespace Engine
