/*
 * Rewrites glyph quads in place, either bending a text round a circle or spreading its letters; an
 * inactive component leaves them alone.
 */
#include "framework/TextEffects.h"

#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Template.h"

namespace Brightvale {

void TextArch::ModifyMesh(std::vector<Engine::TextGlyphQuad>& glyphs) {
  if (!IsActiveAndEnabled() || radius == 0 || glyphs.empty()) return;
  const float r = static_cast<float>(radius);
  for (auto& q : glyphs) {
    Engine::Vec2 c = (q.corners[0] + q.corners[2]) * 0.5f;  // first and third vertex
    // Arc length becomes angle: with radius 100 and spaceCoff 1, a centre at x 50 turns 0.5 rad
    // clockwise and lands at about x 47.9, 12.2 lower.
    float theta = 3.14159265358979f / 2 - c.x * spaceCoff / r;
    float turn = theta - 3.14159265358979f / 2;  // (theta in degrees - 90), in radians
    float cs = std::cos(turn), sn = std::sin(turn);
    Engine::Vec2 target{std::cos(theta) * r, std::sin(theta) * r};
    for (auto& v : q.corners) {
      Engine::Vec2 p = v - c;
      p = {p.x * cs - p.y * sn, p.x * sn + p.y * cs};
      v = p + target;
      // Taking r off puts the top of the circle at the text's own height, so a glyph centred on x
      // 0 does not move.
      v.y += c.y - r;
    }
  }
}

void TextArch::ReadTemplate(const nlohmann::json& f) {
  Engine::TemplateFields::Read(f, "radius", radius);
  Engine::TemplateFields::Read(f, "spaceCoff", spaceCoff);
}

void TextSpacing::ModifyMesh(std::vector<Engine::TextGlyphQuad>& glyphs) {
  if (!IsActiveAndEnabled()) return;
  if (!GetNode()->GetComponent<Engine::Text>()) {
    Engine::Log::Warning("Missing Text component");
    return;
  }
  // A line's counter starts at zero on first use, so its first glyph stays put.
  std::map<int, int> indexInLine;
  for (auto& q : glyphs) {
    int k = indexInLine[q.line]++;
    for (auto& v : q.corners) v.x += static_cast<float>(k) * textSpacing;
  }
}

void TextSpacing::ReadTemplate(const nlohmann::json& f) { Engine::TemplateFields::Read(f, "textSpacing", textSpacing); }

}  // namespace Brightvale
