// Finds texts that do not fit their boxes: after the label's own best-fit shrinking, a line wider
// than its rect or lines taller than it (a line cut off at the bottom). Used by the per-language
// layout tests and handy when a translation comes in.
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
  // "path: key needs W x H, box is w x h (text)"
  std::string Describe() const;
};

// Texts of the node and everything below it (inactive ones too: they show later). A text with no
// area (an unsized rect) is not judged.
std::vector<TextOverflow> FindTextOverflows(const Engine::Node& root);
// The same for one label; false when it fits.
bool TextOverflows(const Engine::Text& text, TextOverflow& out);

}  // namespace Common::GameCore
