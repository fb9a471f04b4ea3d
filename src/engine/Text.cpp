/*
 * Lays out a node's text inside its rectangle and turns it into mesh quads, with outlines, inline
 * images and best fit. Populate is the drawing path: it takes the runs from Layout and emits an
 * outline pass, then a fill pass. When enabled ITextMeshModifier components sit on the node, it
 * splits the runs with BuildGlyphs and lets them change the single glyphs first. Layout keeps its
 * result in the component until a layout field or the rectangle changes. The quad resolver and the
 * message lookup are shared by the whole process.
 */
#include "engine/Text.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "engine/DrawList.h"
#include "engine/Log.h"
#include "engine/NineSlice.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"

namespace Engine {

namespace {
// A function-local static is built on first use, so a resolver can be set even while other files'
// statics are still being initialised.
Text::QuadResolver& Resolver() {
  static Text::QuadResolver resolver;
  return resolver;
}

// Looks in each folder under UI/Atlas, root by root, then in Sprites/UI, and the first match wins.
// The order of folders within a root is unspecified, so an image name should be unique among the
// atlases.
std::shared_ptr<Sprite> DefaultQuad(std::string_view name) {
  static std::set<std::string, std::less<>> missed;
  std::vector<std::string> folders;
  for (const auto& root : Resources::Roots()) {
    std::error_code ec;
    // With the error code, a root that has no UI/Atlas folder yields no entries instead of
    // throwing.
    for (auto& entry : std::filesystem::directory_iterator(root / "UI" / "Atlas", ec))
      if (entry.is_directory()) folders.push_back("UI/Atlas/" + entry.path().filename().string());
  }
  folders.push_back("Sprites/UI");
  for (const std::string& f : folders) {
    std::string path = f + "/" + std::string(name);
    if (Sprites::Exists(path)) return LoadSprite(path);
  }
  // insert reports true only the first time, so a missing name is logged once and not on each
  // call.
  if (missed.insert(std::string(name)).second)
    Log::Warning("Text: no sprite for the inline image \"" + std::string(name) + "\"");
  return nullptr;
}
}  // namespace

void Text::SetQuadResolver(QuadResolver resolver) { Resolver() = std::move(resolver); }

namespace {
Text::MessageLookup& Lookup() {
  static Text::MessageLookup lookup;
  return lookup;
}
}  // namespace

void Text::SetMessageLookup(MessageLookup lookup) { Lookup() = std::move(lookup); }
const Text::MessageLookup& Text::GetMessageLookup() { return Lookup(); }

// A set resolver takes over completely: its answers are not cached, and a null from it does not
// lead to the default search. Default answers are cached, misses included, so a sprite that
// appears later under a missed name is not picked up.
std::shared_ptr<Sprite> Text::ResolveQuad(std::string_view name) {
  static std::map<std::string, std::shared_ptr<Sprite>, std::less<>> cache;
  if (Resolver()) return Resolver()(name);
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  auto sprite = DefaultQuad(name);
  cache.emplace(std::string(name), sprite);
  return sprite;
}

TextLayoutParams Text::Params(Vec2 box) const {
  TextLayoutParams p;
  p.text = text;
  p.fontSize = fontSize;
  p.bold = bold;
  p.fontFile = fontFile;
  p.richText = richText;
  p.wrap = wrap;
  p.lineSpacing = lineSpacing;
  p.box = box;
  p.alignment = alignment;
  return p;
}

namespace {
// Must compare each field that Params fills in; one left out would let Layout answer a stale
// result after that field changed. The text color is not among them, so a recolour needs no new
// layout.
bool SameParams(const TextLayoutParams& a, const TextLayoutParams& b) {
  return a.text == b.text && a.fontSize == b.fontSize && a.bold == b.bold && a.fontFile == b.fontFile &&
         a.richText == b.richText && a.wrap == b.wrap && a.lineSpacing == b.lineSpacing && a.box == b.box &&
         a.alignment == b.alignment;
}
}  // namespace

// The reference points into the component's cache, so a later call after a change overwrites what
// it refers to.
const TextLayoutResult& Text::Layout() const {
  Rect r = RectTransform::NodeRect(GetNode());
  TextLayoutParams p = Params({r.w, r.h});
  if (!hasCache_ || !SameParams(p, cachedParams_) || cachedBestFit_ != bestFit || cachedMinSize_ != minSize) {
    cachedParams_ = p;
    cachedBestFit_ = bestFit;
    cachedMinSize_ = minSize;
    hasCache_ = true;
    cached_ = LayoutText(p);
    fitted_ = p.fontSize;
    // Half a unit of slack absorbs rounding: a box 40 high accepts text up to 40.5.
    auto fits = [&](const TextLayoutResult& l) {
      // A smaller size beats a word cut between its letters.
      if (l.size.y > r.h + 0.5f || l.brokeWord) return false;
      for (auto& line : l.lines)
        if (line.width > r.w + 0.5f) return false;
      return true;
    };
    // Best fit only shrinks, and only in a box with some area; otherwise the layout at fontSize
    // stands.
    if (bestFit && r.w > 0 && r.h > 0 && !fits(cached_)) {
      // The largest size that fits, by halving the range.
      int lo = std::max(1, std::min(minSize, p.fontSize)), hi = p.fontSize - 1;
      TextLayoutParams q = p;
      // The smallest size is laid out untested, so there is a result even when nothing fits, and
      // the text may then overflow.
      q.fontSize = lo;
      TextLayoutResult best = LayoutText(q);
      int bestSize = lo;
      // fontSize itself has failed, so the range ends one below it. With lo 10 and hi 39, mid is
      // 25: a fit moves lo to 25, a miss moves hi to 24. Rounding up matters: at lo 24 and hi 25,
      // rounding down would try 24 again and, on a fit, loop forever.
      while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        q.fontSize = mid;
        TextLayoutResult l = LayoutText(q);
        if (fits(l)) {
          lo = mid;
          best = std::move(l);
          bestSize = mid;
        } else {
          hi = mid - 1;
        }
      }
      cached_ = std::move(best);
      fitted_ = bestSize;
    }
  }
  return cached_;
}

// Measured unwrapped at fontSize, not at the best-fit size, and laid out afresh on each call.
float Text::PreferredWidth() const {
  TextLayoutParams p = Params({0, 0});
  p.wrap = false;
  return LayoutText(p).size.x;
}

// Wraps at the node's present width, so the width must be settled before the height is asked for.
float Text::PreferredHeight() const {
  Rect r = RectTransform::NodeRect(GetNode());
  return LayoutText(Params({r.w, 0})).size.y;
}

std::vector<TextGlyphQuad> Text::BuildGlyphs() const {
  std::vector<TextGlyphQuad> out;
  Rect r = RectTransform::NodeRect(GetNode());
  const TextLayoutResult& layout = Layout();
  // Run positions count down from the top edge while the node's y points up. With a top of 50, a
  // run at 10 that is 20 high spans 20 to 40.
  float top = r.y + r.h;
  for (const TextRun& run : layout.runs) {
    if (!run.quad.empty()) continue;
    const size_t li = static_cast<size_t>(run.line);
    float x = r.x + run.position.x;
    float y1 = top - run.position.y, y0 = y1 - run.size.y;
    size_t i = 0;
    float before = 0;
    while (i < run.text.size()) {
      size_t at = i;
      i = NextGlyphCluster(run.text, i);
      // Measures the run from its start to the end of this cluster, not the cluster alone, so
      // neighbouring edges meet. If the prefixes measure 10 and 18, the second glyph spans 10 to
      // 18.
      float after = MeasureRun(run.fontFile, run.fontSize, std::string_view(run.text).substr(0, i)).x;
      TextGlyphQuad g;
      g.glyph = run.text.substr(at, i - at);
      g.fontFile = run.fontFile;
      g.fontSize = run.fontSize;
      g.color = run.colorSet ? run.color : color;
      g.line = static_cast<int>(li);
      float gx0 = x + before, gx1 = x + after;
      // Bottom left, top left, top right, bottom right: the outline pass in Populate relies on
      // this order.
      g.corners[0] = {gx0, y0};
      g.corners[1] = {gx0, y1};
      g.corners[2] = {gx1, y1};
      g.corners[3] = {gx1, y0};
      before = after;
      // A space gets no quad, but before has already moved past it, so the gap remains.
      if (g.glyph != " ") out.push_back(std::move(g));
    }
  }
  return out;
}

void Text::Populate(UiMesh& mesh) const {
  if (text.empty()) return;
  float px = mesh.PixelScale();
  // Rounded to whole pixels but at least 1, so a thin outline does not vanish: 0.3 at scale 1
  // becomes 1. outlineLocal turns the pixels back into local units, so 2 pixels at scale 2 are 1
  // unit.
  int outline = outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(outlineWidth * px))) : 0;
  float outlineLocal = px > 0 ? outline / px : 0;
  // A coloured run keeps its own color but takes on the text's alpha, so both fade together: 0.5
  // and 0.5 give 0.25.
  auto runColor = [&](bool set, Color c) { return set ? Color{c.r, c.g, c.b, c.a * color.a} : color; };

  std::vector<ITextMeshModifier*> modifiers;
  for (auto& c : GetNode()->Components())
    if (auto* m = dynamic_cast<ITextMeshModifier*>(c.get()); m && c->IsEnabled()) modifiers.push_back(m);

  if (!modifiers.empty()) {
    std::vector<TextGlyphQuad> glyphs = BuildGlyphs();
    // Modifiers run in component order on the same list, each seeing what the one before it
    // changed.
    for (ITextMeshModifier* m : modifiers) m->ModifyMesh(glyphs);
    // Pass 0 draws the outlines and pass 1 the fills, so a glyph's outline cannot cover its
    // neighbour's fill. Without an outline the loop starts at 1.
    for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
      for (const TextGlyphQuad& g : glyphs) {
        int size = std::max(1, static_cast<int>(std::lround(g.fontSize * px)));
        TextRunKey key{g.fontFile, size, pass == 0 ? outline : 0, g.glyph};
        Vec2 c[4];
        for (int i = 0; i < 4; ++i) c[i] = g.corners[i];
        // Grows the quad along its own edges, so a glyph that a modifier rotated keeps a matching
        // outline. The 1e-3 floor avoids dividing by zero when a glyph is scaled to nothing.
        if (pass == 0) {
          // The outline texture is larger by the outline on every side.
          Vec2 right = (c[3] - c[0]) * (1.f / std::max(1e-3f, (c[3] - c[0]).Length()));
          Vec2 up = (c[1] - c[0]) * (1.f / std::max(1e-3f, (c[1] - c[0]).Length()));
          Vec2 dx = right * outlineLocal, dy = up * outlineLocal;
          c[0] = c[0] - dx - dy;
          c[1] = c[1] - dx + dy;
          c[2] = c[2] + dx + dy;
          c[3] = c[3] + dx - dy;
          mesh.AddTextCorners(key, c, {0, 0, 1, 1}, outlineColor.WithAlpha(outlineColor.a * color.a));
        } else {
          mesh.AddTextCorners(key, c, {0, 0, 1, 1}, g.color);
        }
      }
    }
    return;
  }

  Rect r = RectTransform::NodeRect(GetNode());
  float top = r.y + r.h;
  const TextLayoutResult& layout = Layout();
  for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
    for (const TextRun& run : layout.runs) {
      if (!run.quad.empty()) {
        // Inline images have no outline and are drawn once, with the fills.
        if (pass == 0) continue;
        auto sprite = ResolveQuad(run.quad);
        if (!sprite) continue;
        Rect box{r.x + run.position.x, top - run.position.y - run.size.y, run.size.x, run.size.y};
        Rect fit = FitPreserveAspect(box, sprite->size);
        // White keeps the image's own colors; only the text's alpha is applied, so it fades with
        // the text.
        mesh.AddSpriteQuad(sprite, fit, {0, 0, 1, 1}, Color::White().WithAlpha(color.a), {fit.w * px, fit.h * px});
        continue;
      }
      int size = std::max(1, static_cast<int>(std::lround(run.fontSize * px)));
      Rect pos{r.x + run.position.x, top - run.position.y - run.size.y, run.size.x, run.size.y};
      if (pass == 0) {
        pos = {pos.x - outlineLocal, pos.y - outlineLocal, pos.w + 2 * outlineLocal, pos.h + 2 * outlineLocal};
        mesh.AddTextQuad({run.fontFile, size, outline, run.text}, pos,
                         outlineColor.WithAlpha(outlineColor.a * color.a));
      } else {
        mesh.AddTextQuad({run.fontFile, size, 0, run.text}, pos, runColor(run.colorSet, run.color));
      }
    }
  }
}

}  // namespace Engine
