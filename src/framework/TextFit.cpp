#include "framework/TextFit.h"

#include <algorithm>
#include <cmath>

#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Mask.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/TextLayout.h"

namespace Common::GameCore {

namespace {
// Rounding of glyph advances and metrics: a text within a pixel of its box reads whole.
constexpr float kTolerance = 1.0f;
// A covering node must hide more than this share of a letter run's box to count (anti-aliased
// edges and shadows that touch a text are fine).
constexpr float kCoverShare = 0.12f;
// A best-fit text shrunk below this share of its size reads as tiny next to the others.
constexpr float kTinyShare = 0.5f;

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

uint32_t FirstCodepoint(const std::string& s, size_t& i) {
  auto c = static_cast<unsigned char>(s[i]);
  int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k < len && i + static_cast<size_t>(k) < s.size(); ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
  i += static_cast<size_t>(len);
  return cp;
}

bool IsCjk(uint32_t cp) { return (cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x3400 && cp <= 0x9FFF); }

// The laid-out text of each line.
std::vector<std::string> LineTexts(const Engine::TextLayoutResult& layout) {
  std::vector<std::string> lines(layout.lines.size());
  for (const auto& run : layout.runs)
    if (run.line >= 0 && static_cast<size_t>(run.line) < lines.size()) lines[static_cast<size_t>(run.line)] += run.text;
  return lines;
}

std::string LineFlaw(const Engine::Text& text, const Engine::TextLayoutResult& layout) {
  if (layout.brokeWord) return "cuts a word between its letters";
  // Best fit may shrink a long translation, but not into type far smaller than its neighbours'.
  if (text.bestFit && text.FittedSize() < kTinyShare * static_cast<float>(text.fontSize))
    return "shrinks to tiny type (" + std::to_string(text.FittedSize()) + " of " + std::to_string(text.fontSize) + ")";
  std::vector<std::string> lines = LineTexts(layout);
  for (size_t li = 1; li < lines.size(); ++li) {
    if (lines[li].empty()) continue;
    size_t i = 0;
    if (IsClosingPunctuation(FirstCodepoint(lines[li], i)))
      return "starts line " + std::to_string(li + 1) + " with closing punctuation (\"" + lines[li] + "\")";
  }
  // A wrapped paragraph (no line feed of its own) whose last line holds one letter.
  if (lines.size() >= 2 && text.text.find('\n') == std::string::npos) {
    const std::string& last = lines.back();
    size_t i = 0, letters = 0;
    bool cjk = false;
    while (i < last.size()) {
      uint32_t cp = FirstCodepoint(last, i);
      if (IsClosingPunctuation(cp) || cp == ' ') continue;
      ++letters;
      cjk = cjk || IsCjk(cp);
    }
    if (cjk && letters == 1) return "leaves one character alone on its last line (\"" + last + "\")";
  }
  return {};
}

}  // namespace

std::vector<Engine::Rect> TextInkRects(const Engine::Text& text) {
  std::vector<Engine::Rect> out;
  const Engine::Node* node = text.GetNode();
  Engine::Rect r = Engine::RectTransform::NodeRect(node);
  Engine::Affine toCanvas = Engine::RectTransform::NodeToCanvas(node);
  for (const auto& run : text.Layout().runs) {
    if (run.text.empty()) continue;
    // Runs are placed from the box's top-left with y down; the rect's y grows upwards.
    Engine::Vec2 a = toCanvas.Apply({r.x + run.position.x, r.y + r.h - run.position.y});
    Engine::Vec2 b = toCanvas.Apply({r.x + run.position.x + run.size.x, r.y + r.h - run.position.y - run.size.y});
    // Letters fill the line box but for a thin gap: descenders and accents reach close to its
    // edges, so an image over the lower part of a line already hides them.
    float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    float inset = (y1 - y0) * 0.08f;
    out.push_back({x0, y0 + inset, x1 - x0, std::max(0.f, y1 - y0 - 2 * inset)});
  }
  return out;
}

namespace {

// The alpha the node's canvas groups give it (a faded-out panel hides nothing).
float GroupAlpha(const Engine::Node& node) {
  float alpha = 1;
  for (const Engine::Node* n = &node; n; n = n->Parent())
    if (auto* g = n->GetComponent<Engine::CanvasGroup>()) {
      alpha *= g->alpha;
      if (g->ignoreParentGroups) break;
    }
  return alpha;
}

bool IsBelow(const Engine::Node& node, const Engine::Node& ancestor) {
  for (const Engine::Node* n = node.Parent(); n; n = n->Parent())
    if (n == &ancestor) return true;
  return false;
}

// Which drawn node, coming after the text in drawing order, hides part of its letters.
std::string CoveredBy(const Engine::Node& root, const Engine::Text& text, const std::vector<Engine::Node*>& order,
                      size_t at) {
  std::vector<Engine::Rect> ink = TextInkRects(text);
  if (ink.empty()) return {};
  for (size_t k = at + 1; k < order.size(); ++k) {
    const Engine::Node* other = order[k];
    if (!other->ActiveInHierarchy() || IsBelow(*other, *text.GetNode())) continue;
    // Images only: texts laid over each other in a template are alternatives code picks from.
    auto* image = other->GetComponent<Engine::Image>();
    auto* mask = other->GetComponent<Engine::Mask>();
    if (!image || !image->IsEnabled() || image->color.a <= 0.05f || (mask && !mask->showMaskGraphic)) continue;
    if (GroupAlpha(*other) <= 0.05f) continue;
    std::vector<Engine::Rect> covers{other->GetComponent<Engine::RectTransform>()->GetWorldRect()};
    for (const Engine::Rect& c : covers)
      for (const Engine::Rect& r : ink) {
        Engine::Rect hit = r.Intersect(c);
        if (hit.w * hit.h > kCoverShare * r.w * r.h) return RelativePath(root, *other);
      }
  }
  return {};
}

void Collect(Engine::Node* node, std::vector<Engine::Node*>& order) {
  order.push_back(node);
  for (const auto& child : node->Children()) Collect(child.get(), order);
}
}  // namespace

bool IsClosingPunctuation(uint32_t cp) {
  static constexpr uint32_t kClosing[] = {'!',    '?',    '.',    ',',    ':',    ';',    ')',    ']',    '}',
                                          '%',    0x2026, 0x3001, 0x3002, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011,
                                          0x30FB, 0x30FC, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F,
                                          0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087,
                                          0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7};
  return std::find(std::begin(kClosing), std::end(kClosing), cp) != std::end(kClosing);
}

std::string TextOverflow::Describe() const {
  std::string what = key.empty() ? std::string("(no key)") : key;
  if (!flaw.empty()) return path + ": " + what + " " + flaw + " (\"" + text + "\")";
  return path + ": " + what + " needs " + Size(needs) + ", box is " + Size(box) + " (\"" + text + "\")";
}

bool TextOverflows(const Engine::Text& text, TextOverflow& out) {
  if (text.text.empty() || !text.GetNode()) return false;
  Engine::Rect r = Engine::RectTransform::NodeRect(text.GetNode());
  if (r.w <= 0 || r.h <= 0) return false;
  const Engine::TextLayoutResult& layout = text.Layout();
  Engine::Vec2 needs{0, layout.size.y};
  for (const auto& line : layout.lines) needs.x = std::max(needs.x, line.width);
  std::string flaw;
  if (needs.x <= r.w + kTolerance && needs.y <= r.h + kTolerance) {
    flaw = LineFlaw(text, layout);
    if (flaw.empty()) return false;
  }
  out.key = text.messageKey;
  out.text = text.text;
  out.needs = needs;
  out.box = {r.w, r.h};
  out.flaw = flaw;
  return true;
}

std::vector<TextOverflow> FindTextOverflows(const Engine::Node& root) {
  std::vector<Engine::Node*> order;
  Collect(const_cast<Engine::Node*>(&root), order);
  std::vector<TextOverflow> out;
  for (size_t k = 0; k < order.size(); ++k) {
    auto* t = order[k]->GetComponent<Engine::Text>();
    if (!t) continue;
    TextOverflow o;
    if (TextOverflows(*t, o)) {
      o.path = RelativePath(root, *t->GetNode());
      out.push_back(std::move(o));
      continue;
    }
    if (!t->IsEnabled() || t->text.empty() || !order[k]->ActiveInHierarchy()) continue;
    if (std::string by = CoveredBy(root, *t, order, k); !by.empty()) {
      o.path = RelativePath(root, *t->GetNode());
      o.key = t->messageKey;
      o.text = t->text;
      o.flaw = "is covered by " + by;
      out.push_back(std::move(o));
    }
  }
  return out;
}

}  // namespace Common::GameCore
