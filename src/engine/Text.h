// A text label in a UI rect: size, colour, 9-way alignment, weight, outline, line spacing, word
// wrap inside the rect and rich-text tags (see TextLayout.h). The layout is cached until a field
// changes; rendered lines are cached by the backend by content, so an unchanged label costs no
// glyph rendering. Headless runs measure the same layout and draw nothing.
//
// Mesh effects (arc text, letter spacing) are components on the same node implementing
// ITextMeshModifier; with one present the text is drawn glyph by glyph so they can move each quad.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Graphic.h"
#include "engine/Sprite.h"
#include "engine/TextLayout.h"

namespace Engine {

// One character's quad in the text's local space (y up), corners lower-left, upper-left,
// upper-right, lower-right.
struct TextGlyphQuad {
  Vec2 corners[4];
  std::string glyph;  // the character (UTF-8)
  std::string fontFile;
  int fontSize = 0;
  Color color;
  int line = 0;
};

class ITextMeshModifier {
 public:
  virtual ~ITextMeshModifier() = default;
  // Moves glyph quads in place; called whenever the text is drawn.
  virtual void ModifyMesh(std::vector<TextGlyphQuad>& glyphs) = 0;
};

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 32;
  bool bold = true;
  std::string fontFile;  // "" = the rounded font
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1;
  bool wrap = true;  // wrap at the rect's width (false: one line per line feed)
  bool richText = true;
  bool bestFit = false;  // shrink the font (down to minSize) until the text fits the rect
  int minSize = 10;
  Color outlineColor = Color::Black();
  float outlineWidth = 0;  // pixels; 0 = no outline
  // The message key a template named for this text ("key"); its text is the key's message.
  std::string messageKey;

  Text() { raycastTarget = false; }
  explicit Text(std::string t) : text(std::move(t)) { raycastTarget = false; }

  // The font size used (fontSize, or smaller with bestFit).
  int FittedSize() const { return Layout(), fitted_; }
  // The laid-out lines in the current rect (cached while nothing changed).
  const TextLayoutResult& Layout() const;
  // Width of the longest line without wrapping, and the height of the text wrapped at the rect's width.
  float PreferredWidth() const;
  float PreferredHeight() const;
  // Glyph quads in local space (what a mesh effect receives); inline images are not glyphs.
  std::vector<TextGlyphQuad> BuildGlyphs() const;

  // Finds the sprite of an inline image by name. The default looks for the name in every atlas
  // folder under "UI/Atlas/", then in "Sprites/UI/"; a miss is logged once and draws nothing.
  using QuadResolver = std::function<std::shared_ptr<Sprite>(std::string_view name)>;
  static void SetQuadResolver(QuadResolver resolver);
  static std::shared_ptr<Sprite> ResolveQuad(std::string_view name);

  // Turns a template's message key into the text a player reads (the framework installs the
  // message table). Without one, a template's "text" stays as written.
  // args fill the message's {0}, {1}, ... (a template's "args": sample values for a text that
  // code sets later, so a template shown alone still reads right).
  using MessageLookup = std::function<std::string(const std::string& key, const std::vector<std::string>& args)>;
  static void SetMessageLookup(MessageLookup lookup);
  static const MessageLookup& GetMessageLookup();

  void Populate(UiMesh& mesh) const override;

 private:
  TextLayoutParams Params(Vec2 box) const;
  mutable TextLayoutParams cachedParams_;
  mutable TextLayoutResult cached_;
  mutable bool hasCache_ = false;
  mutable bool cachedBestFit_ = false;
  mutable int cachedMinSize_ = 0;
  mutable int fitted_ = 0;
};

}  // namespace Engine
