// Sprites: images loaded by content path, shared through a cache. A sprite knows its natural size
// in pixels (the SVG viewBox or the PNG header), its pixels per unit, pivot and 9-slice border;
// it never holds pixels itself. The SDL backend makes textures from it at the size it is actually
// drawn in real window pixels (SVG is rasterised per size bucket), so the same sprite stays sharp
// at every window scale. Headless runs load sizes only.
//
//   auto candy = Engine::LoadSprite("Sprites/Game/RedCandy");   // looks for .svg, then .png
//   auto life = Engine::LoadSprite("UI/Atlas/Common/life");     // an atlas is a folder of sprites
//
// A missing file is a logged miss (one warning per path) and gives nullptr; renderers draw nothing
// for a null sprite.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace Engine {

// 9-slice border in the sprite's own pixels (left, top, right, bottom).
struct SpriteBorder {
  float left = 0, top = 0, right = 0, bottom = 0;
  constexpr bool IsZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  constexpr bool operator==(const SpriteBorder&) const = default;
};

enum class SpriteFormat { Svg, Png };

class Sprite {
 public:
  std::string path;  // content path without extension ("Sprites/Game/RedCandy")
  std::string file;  // the file found on disk
  SpriteFormat format = SpriteFormat::Svg;
  Vec2 size;                  // natural size in pixels
  float pixelsPerUnit = 100;  // world units = pixels / pixelsPerUnit
  Vec2 pivot{0.5f, 0.5f};     // 0..1 from the lower-left corner
  SpriteBorder border;        // 9-slice border in pixels

  // Size in world units (size / pixelsPerUnit).
  Vec2 WorldSize() const { return size * (1.f / pixelsPerUnit); }
  // Name after the last slash ("RedCandy").
  std::string_view Name() const;

  // Backend data (textures); opaque to game code, dropped when the backend goes.
  std::shared_ptr<void> backendData;
};

// The process-wide sprite cache and the content roots it searches.
class Sprites {
 public:
  // Cached load by content path without extension; nullptr (and one logged warning) when missing.
  static std::shared_ptr<Sprite> Load(std::string_view path);
  // True when a file for the path exists (no warning).
  static bool Exists(std::string_view path);
  // Forgets every cached sprite (sprites already handed out stay valid).
  static void Clear();

  // Directories searched in order (the same roots as Resources: generated content, then the
  // source content); setting them also clears the cache. An empty list restores the defaults.
  static void SetContentRoots(std::vector<std::string> roots);
  static const std::vector<std::string>& ContentRoots();
  // First existing file for path + one of the extensions under the roots (each root tries every
  // extension in order); "" when none.
  static std::string FindFile(std::string_view path, const std::vector<std::string>& extensions);

  // 9-slice border for a path, applied to the cached sprite and to later loads. An SVG may also
  // carry its own on the root element: data-slice="left top right bottom".
  static void SetBorder(std::string_view path, SpriteBorder border);

  // Natural pixel size of an SVG text (width/height attributes, else the viewBox); false when neither.
  static bool ParseSvgSize(std::string_view svg, Vec2& size, SpriteBorder* border = nullptr);
  // Pixel size from a PNG file's header; false when it is not a PNG.
  static bool ReadPngSize(const std::string& file, Vec2& size);
};

// Shorthand for Sprites::Load.
inline std::shared_ptr<Sprite> LoadSprite(std::string_view path) { return Sprites::Load(path); }

}  // namespace Engine
