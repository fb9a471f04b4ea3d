// Finds texts that do not read well in their boxes: after the label's own best-fit shrinking, a
// line wider than its rect or lines taller than it (a line cut off at the bottom), a word cut
// between its letters, a line that starts with closing punctuation, a Chinese or Japanese
// paragraph ending on a line of one character, and another node drawn over the text. Used by the
// per-language layout tests and the screen check, and handy when a translation comes in.
#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"

namespace Engine {
class Node;
class Text;
}  // namespace Engine

namespace Common::GameCore {

struct TextOverflow {
  std::string path;  // node path below the root that was checked
  std::string key;   // the template's message key, when it named one
  std::string text;
  Engine::Vec2 needs;  // widest line and total height, in the rect's units
  Engine::Vec2 box;
  std::string flaw;  // "" for a text too big for its box, else what is wrong with its lines
  // "path: key needs W x H, box is w x h (text)" or "path: key <flaw> (text)"
  std::string Describe() const;
};

// Texts of the node and everything below it (inactive ones too: they show later). A text with no
// area (an unsized rect) is not judged. Active texts are also checked for active images and texts
// drawn after them (later in the tree) that cover their letters.
std::vector<TextOverflow> FindTextOverflows(const Engine::Node& root);
// The same for one label, without the covering check; false when it reads well.
bool TextOverflows(const Engine::Text& text, TextOverflow& out);
// The boxes of a text's letter runs in canvas units (each line box less a thin gap at its top and bottom).
std::vector<Engine::Rect> TextInkRects(const Engine::Text& text);
// True for the marks a line may not start with: closing brackets, stops, commas, ! and ?, in
// Latin and in Chinese and Japanese forms, and the small kana and long vowel mark.
bool IsClosingPunctuation(uint32_t codepoint);

}  // namespace Common::GameCore
