// What a frame draws, as plain data: textured triangles in logical screen pixels (origin top-left,
// y down), in draw order, each with an optional clip rect. Built from the scene by BuildDrawList
// (pure, so draw order and geometry are testable headless); the SDL backend turns it into
// SDL_RenderGeometry calls. Order: the main camera's clear colour, world sprites and particles by
// sorting order then node order, then canvases by sorting order, each UI tree depth first.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Sprite.h"

namespace Engine {

class Runtime;
class Node;

struct DrawVertex {
  Vec2 position;  // logical screen pixels
  Vec2 uv;        // texture fraction, v down
  Color color;    // tint and opacity
};

// A line of text rendered once into a texture and reused while its key stays the same.
struct TextRunKey {
  std::string fontFile;
  int pixelSize = 0;  // font size in logical pixels
  int outline = 0;    // outline width in logical pixels (0 = the fill)
  std::string text;   // UTF-8
  auto operator<=>(const TextRunKey&) const = default;
};

struct DrawItem {
  enum class Kind { Sprite, Text, Solid } kind = Kind::Solid;
  std::shared_ptr<Sprite> sprite;  // Kind::Sprite
  TextRunKey text;                 // Kind::Text
  // On-screen size of the whole sprite or text line in logical pixels (the raster size chosen
  // for SVG and text follows it).
  Vec2 rasterSize;
  bool grey = false;                 // draw desaturated (disabled buttons)
  std::vector<DrawVertex> vertices;  // triangles, three vertices each
  bool clipped = false;
  Rect clip;  // logical screen pixels, when clipped
  // Part of the still layer: the world's seldom-changing bottom (see Camera::stillUpToOrder); these
  // items come first in the list.
  bool still = false;
  // From a still graphic (Graphic::still): the backend may move it into the still layer when no
  // item between that layer and it overlaps it.
  bool steady = false;
  const Node* node = nullptr;  // who asked for it (tests, debugging)
};

struct DrawList {
  Color clearColor{0, 0, 0, 1};
  std::vector<DrawItem> items;
  void Clear() { items.clear(); }
};

// Collects geometry in a graphic's local space (y up) and maps it to the screen.
class UiMesh {
 public:
  UiMesh(DrawList& out, const Affine& localToScreen, Color tint, bool grey, const Node* node, bool clipped, Rect clip);
  // A sprite quad: local rect and texture rect (see NineSlice.h); rasterSize in logical pixels.
  void AddSpriteQuad(const std::shared_ptr<Sprite>& sprite, const Rect& position, const Rect& uv, Color color,
                     Vec2 rasterSize);
  // A text line texture drawn into the local rect (y up), colour tinted.
  void AddTextQuad(const TextRunKey& key, const Rect& position, Color color);
  // A text glyph or run quad given by four local corners (lower-left, upper-left, upper-right, lower-right).
  void AddTextCorners(const TextRunKey& key, const Vec2 corners[4], const Rect& uv, Color color);
  // A plain coloured rect.
  void AddSolid(const Rect& position, Color color);
  // Marks what follows as drawn by a still graphic.
  void SetSteady(bool steady) { steady_ = steady; }
  // Scale from local units to logical screen pixels (for raster sizes).
  float PixelScale() const;

 private:
  void Push(DrawItem&& item, const Vec2 corners[4], const Rect& uv, Color color);
  DrawList& out_;
  Affine toScreen_;
  Color tint_;
  bool grey_;
  bool steady_ = false;
  const Node* node_;
  bool clipped_;
  Rect clip_;
};

// Builds the whole frame of a runtime.
void BuildDrawList(Runtime& rt, DrawList& out);
// Only the world part (through the main camera) or only the UI part.
void BuildWorldDrawList(Runtime& rt, DrawList& out);
void BuildUiDrawList(Runtime& rt, DrawList& out);

}  // namespace Engine
