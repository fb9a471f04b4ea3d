/*
 * Compares the laid-out size of a text with its node's rect and reports those that are too big.
 * FindTextOverflows collects the labels under a root, lets TextOverflows measure each one and adds
 * the node path, which the measuring step leaves unset.
 */
#include "framework/TextFit.h"

#include <cmath>

#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"

namespace Common::GameCore {

namespace {
// Rounding of glyph advances and metrics: a text within a pixel of its box reads whole.
constexpr float kTolerance = 1.0f;

// Climbs from the node to the root, prepending names; the root's own name comes first, as in
// Menu/Panel/Title. For the root itself the result is just its name.
std::string RelativePath(const Engine::Node& root, const Engine::Node& node) {
  std::string path;
  for (const Engine::Node* n = &node; n && n != &root; n = n->Parent()) path = "/" + n->Name() + path;
  return root.Name() + path;
}

std::string Size(Engine::Vec2 v) {
  return std::to_string(static_cast<int>(std::lround(v.x))) + " x " +
         std::to_string(static_cast<int>(std::lround(v.y)));
}
}  // namespace

std::string TextOverflow::Describe() const {
  return path + ": " + (key.empty() ? std::string("(no key)") : key) + " needs " + Size(needs) + ", box is " +
         Size(box) + " (\"" + text + "\")";
}

// Fills out only when it returns true; an empty text or one without a node counts as fitting.
bool TextOverflows(const Engine::Text& text, TextOverflow& out) {
  if (text.text.empty() || !text.GetNode()) return false;
  Engine::Rect r = Engine::RectTransform::NodeRect(text.GetNode());
  if (r.w <= 0 || r.h <= 0) return false;
  const Engine::TextLayoutResult& layout = text.Layout();
  Engine::Vec2 needs{0, layout.size.y};
  // The width needed is that of the widest single line, while the height is the whole layout's.
  for (const auto& line : layout.lines) needs.x = std::max(needs.x, line.width);
  if (needs.x <= r.w + kTolerance && needs.y <= r.h + kTolerance) return false;
  out.key = text.messageKey;
  out.text = text.text;
  out.needs = needs;
  out.box = {r.w, r.h};
  return true;
}

std::vector<TextOverflow> FindTextOverflows(const Engine::Node& root) {
  std::vector<Engine::Text*> texts;
  root.GetComponentsInChildren<Engine::Text>(texts, true);
  std::vector<TextOverflow> out;
  for (Engine::Text* t : texts) {
    TextOverflow o;
    if (!TextOverflows(*t, o)) continue;
    o.path = RelativePath(root, *t->GetNode());
    out.push_back(std::move(o));
  }
  return out;
}

}  // namespace Common::GameCore
