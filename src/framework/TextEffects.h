// Mesh effects on a text, applied to its glyph quads each time it is drawn: characters on an arc
// (TextArch) and extra letter spacing (TextSpacing).
#pragma once

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Node.h"
#include "engine/Text.h"

namespace Brightvale {

// Characters on a circle of `radius`, upright along it; radius 0 turns it off.
class TextArch : public Engine::Component, public Engine::ITextMeshModifier {
 public:
  int radius = 100;
  float spaceCoff = 1;
  void ModifyMesh(std::vector<Engine::TextGlyphQuad>& glyphs) override;
  void ReadTemplate(const nlohmann::json& fields);
};

// The k-th character of each line moves right by k * textSpacing.
class TextSpacing : public Engine::Component, public Engine::ITextMeshModifier {
 public:
  float textSpacing = 1;
  void ModifyMesh(std::vector<Engine::TextGlyphQuad>& glyphs) override;
  void ReadTemplate(const nlohmann::json& fields);
};

}  // namespace Brightvale
