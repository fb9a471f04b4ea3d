/*
 * Turns a runtime's statistics into text and draws that text as a panel. Append takes its strings
 * from Lines, lays them all out first to learn the widest, then adds the background box and after
 * it the text runs to the caller's draw list. Nothing is kept between calls.
 */
#include "engine/FrameStatsOverlay.h"

#include <algorithm>
#include <cstdio>

#include "engine/DrawList.h"
#include "engine/Runtime.h"
#include "engine/TextLayout.h"

namespace Engine::FrameStatsOverlay {
namespace {
// Surplus arguments are ignored by snprintf, so one signature serves one to three numbers. Text
// past 127 characters is cut.
std::string Format(const char* fmt, double a, double b = 0, double c = 0) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, a, b, c);
  return buf;
}
}  // namespace

std::vector<std::string> Lines(const Runtime& rt) {
  Runtime::FrameStats st = rt.Stats();
  std::vector<std::string> lines;
  lines.push_back(Format("%.1f fps", st.fps));
  lines.push_back(Format("frame p50 %.1f  p95 %.1f  p99 %.1f ms", st.p50Ms, st.p95Ms, st.p99Ms));
  std::vector<float> work = rt.FrameWorkMs();
  // With no samples the panel stays at two lines; size() - 1 in pct would wrap around on an empty
  // vector.
  if (!work.empty()) {
    std::sort(work.begin(), work.end());
    // Truncates to an index in the sorted samples: 50 samples at 0.95 give 47.5, so work[47].
    auto pct = [&](double p) { return work[std::min(work.size() - 1, static_cast<size_t>(p * work.size()))]; };
    lines.push_back(Format("work p50 %.1f  p95 %.1f  p99 %.1f ms", pct(0.5), pct(0.95), pct(0.99)));
    lines.push_back(Format("cpu %.2f  present %.2f  process %.2f ms", st.cpuMs, st.presentMs, st.processCpuMs));
    lines.push_back(Format("drawn %.2f screens", st.screens));
  }
  return lines;
}

void Append(const Runtime& rt, DrawList& out) {
  auto lines = Lines(rt);
  const int size = 22;
  const std::string font = Fonts::FallbackFiles().empty() ? Fonts::Rounded(true) : Fonts::FallbackFiles().front();
  float lineH = size * 1.3f, width = 0;
  std::vector<TextLayoutResult> layouts;
  for (auto& l : lines) {
    TextLayoutParams p;
    p.text = l;
    p.fontSize = size;
    p.fontFile = font;
    p.richText = false;
    p.wrap = false;
    layouts.push_back(LayoutText(p));
    width = std::max(width, layouts.back().size.x);
  }
  // Logical pixels, y down: the mesh maps local y-up space with a flip.
  Affine flip{1, 0, 0, -1, 0, 0};
  UiMesh mesh(out, flip, Color::White(), false, nullptr, false, {});
  float pad = 8, h = lineH * lines.size() + 2 * pad;
  // Local y runs up and is flipped, so a box from -h to 0 covers 0 to h below the top edge.
  mesh.AddSolid({0, -h, width + 2 * pad, h}, {0, 0, 0, 0.65f});
  for (size_t i = 0; i < layouts.size(); ++i) {
    for (const TextRun& r : layouts[i].runs) {
      float top = pad + lineH * i + r.position.y;
      // The quad's origin is its lower edge: a run 20 high with top 8 starts at -28 and lands on 8
      // to 28.
      mesh.AddTextQuad({r.fontFile, r.fontSize, 0, r.text}, {pad + r.position.x, -(top + r.size.y), r.size.x, r.size.y},
                       {0.6f, 1, 0.6f, 1});
    }
  }
}

}  // namespace Engine::FrameStatsOverlay
