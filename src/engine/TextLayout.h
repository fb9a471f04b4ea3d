// Text measurement and line layout with SDL2_ttf (works without a window): rich-text runs,
// word wrap inside a width, 9-way alignment, line spacing, and per-glyph font fallback (glyphs
// the main font lacks come from DejaVu, then from the CJK fallback font). Fonts are found by
// path among the Debian font packages; a missing font file is a logged miss and text then
// measures as empty.
//
// Rich text: <color=#rrggbb>..</color> (also #rrggbbaa and a few names), <size=N>..</size>,
// <b>..</b>, and inline images <quad name="coin_small" width=44 offset=-2></quad> (a square of
// `width` pixels, raised by `offset`, centred on the line; Text draws the named sprite in it);
// link tags <a href=N>..</a> draw their text unchanged (the whole label takes the touch).
// Unknown or broken tags are shown as written.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

struct SDL_Surface;

namespace Engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

namespace Fonts {
// The friendly rounded font (Comfortaa) in bold or regular.
std::string Rounded(bool bold = true);
// Fallbacks for missing glyphs, in the order they are tried.
const std::vector<std::string>& FallbackFiles();
// Overrides the main font files (tests, other looks); "" restores the default.
void SetRoundedFiles(std::string bold, std::string regular);
// True when SDL2_ttf is usable and the file opens.
bool Available(const std::string& file);
// Renders one line in white (fill, or only the outline ring's full shape when outline > 0) at a
// pixel size; null on failure. The caller frees it with SDL_FreeSurface.
SDL_Surface* RenderLine(const std::string& file, int size, int outline, const std::string& text);
// Drops every opened font.
void Shutdown();
}  // namespace Fonts

// One piece of a laid-out line in a single font, size and colour.
struct TextRun {
  std::string text;  // UTF-8
  std::string fontFile;
  int fontSize = 0;  // pixels
  Color color;
  bool colorSet = false;  // a colour tag chose it (else the text's own colour)
  Vec2 position;          // top-left of the run, from the layout box's top-left, y down
  Vec2 size;              // advance width, line height of its font
  std::string quad;       // an inline image's sprite name (text is then empty); size = its box
  int line = 0;           // index of its line (a tall fallback glyph may start above the line's top)
};

struct TextLine {
  float width = 0;   // sum of the runs' advances
  float height = 0;  // tallest font's line height
  float ascent = 0;  // tallest ascent (baseline from the line top)
  float top = 0;     // y of the line top from the box's top
};

struct TextLayoutParams {
  std::string text;
  int fontSize = 32;
  bool bold = true;
  std::string fontFile;  // "" = the rounded font of the weight
  bool richText = true;
  bool wrap = true;       // break lines at the box width (words, or characters when a word is longer)
  float lineSpacing = 1;  // multiplies the line advance
  Vec2 box{0, 0};         // width and height of the layout box; width <= 0 never wraps
  TextAnchor alignment = TextAnchor::UpperLeft;
};

struct TextLayoutResult {
  std::vector<TextRun> runs;
  std::vector<TextLine> lines;
  Vec2 size;               // the widest line, the height of all lines
  bool brokeWord = false;  // a word longer than the box was cut between its letters
};

// Advance width and font height of one run of text in one font.
Vec2 MeasureRun(const std::string& fontFile, int size, std::string_view text);

// Lays out the text in the box (pure apart from reading font files).
TextLayoutResult LayoutText(const TextLayoutParams& params);

// The end of the character that starts at byte i, with the marks that sit on it (Thai vowels
// and tone marks, combining accents): what a glyph quad holds.
size_t NextGlyphCluster(std::string_view text, size_t i);

// A parsed piece of rich text before layout.
struct RichSpan {
  std::string text;
  Color color;
  bool colorSet = false;
  int size = 0;  // 0 = the text's own size
  bool bold = false;
  std::string quad;  // an inline image: its name (text empty)
  float quadWidth = 0, quadOffset = 0;
};
// Splits rich text into spans (color, size, quad, b; a link's <a ...> and </a> are dropped);
// tags it does not know are kept as text.
std::vector<RichSpan> ParseRichText(std::string_view text, bool bold);

}  // namespace Engine
