/*
 * Turns content paths into shared Sprite objects, reading each file for its pixel size and, in an
 * SVG, its border. Load asks the cache first, then FindFile, then parses the root svg tag or the
 * PNG header, and caches a sprite only once its size is known. The cache is one process-wide
 * object that also keeps borders by path, apart from the sprites, so they outlast Clear. The
 * directories searched belong to Resources, and SetContentRoots replaces them there before it
 * empties the cache.
 */
#include "engine/Sprite.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace Engine {
namespace {

struct Cache {
  std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites;
  std::map<std::string, SpriteBorder, std::less<>> borders;
  std::set<std::string, std::less<>> missed;  // warned once per path
  std::vector<std::string> roots;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// Value of an attribute on the root <svg ...> element; "" when absent.
std::string SvgAttribute(std::string_view svg, std::string_view name) {
  size_t start = svg.find("<svg");
  if (start == std::string_view::npos) return {};
  size_t end = svg.find('>', start);
  std::string_view tag = svg.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  size_t at = 0;
  // A match inside a longer name is stepped over: asked for "width" in stroke-width="2"
  // width="40", the first hit follows a '-', so the second one gives "40".
  while ((at = tag.find(name, at)) != std::string_view::npos) {
    // Whole attribute names only ("width" must not match "stroke-width").
    bool wordStart =
        at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\n' || tag[at - 1] == '\t' || tag[at - 1] == '\r');
    size_t eq = at + name.size();
    while (eq < tag.size() && tag[eq] == ' ') ++eq;
    if (wordStart && eq < tag.size() && tag[eq] == '=') {
      size_t q = eq + 1;
      while (q < tag.size() && tag[q] == ' ') ++q;
      if (q < tag.size() && (tag[q] == '"' || tag[q] == '\'')) {
        // The closing quote must be the same character as the opening one, so the other kind may
        // appear inside the value.
        size_t close = tag.find(tag[q], q + 1);
        if (close != std::string_view::npos) return std::string(tag.substr(q + 1, close - q - 1));
      }
    }
    at += name.size();
  }
  return {};
}

// Plain numbers only: "100", "100px", "12.5"; percentages and other units are not sizes.
bool ParseLength(const std::string& text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  float v = std::strtof(text.c_str(), &end);
  if (end == text.c_str()) return false;
  std::string unit(end);
  if (!unit.empty() && unit != "px") return false;
  // Written as a negation so that NaN is refused along with zero and negatives; out keeps its old
  // value on every failure.
  if (!(v > 0)) return false;
  out = v;
  return true;
}

// Reading stops at the first piece that is not a number: "0 0 10 x" yields three values, which the
// callers' test for exactly four then rejects.
std::vector<float> ParseNumbers(const std::string& text) {
  std::vector<float> out;
  std::string s = text;
  for (char& c : s)
    if (c == ',') c = ' ';
  std::istringstream in(s);
  float v;
  while (in >> v) out.push_back(v);
  return out;
}

}  // namespace

std::string_view Sprite::Name() const {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
}

bool Sprites::ParseSvgSize(std::string_view svg, Vec2& size, SpriteBorder* border) {
  // The border is written before the size is settled, so it can change even when the result is
  // false; without exactly four numbers it is left alone.
  if (border) {
    auto slice = ParseNumbers(SvgAttribute(svg, "data-slice"));
    if (slice.size() == 4) *border = {slice[0], slice[1], slice[2], slice[3]};
  }
  float w = 0, h = 0;
  bool hasW = ParseLength(SvgAttribute(svg, "width"), w);
  bool hasH = ParseLength(SvgAttribute(svg, "height"), h);
  auto box = ParseNumbers(SvgAttribute(svg, "viewBox"));
  bool hasBox = box.size() == 4 && box[2] > 0 && box[3] > 0;
  if (hasW && hasH) {
    size = {w, h};
    return true;
  }
  // A width of 50 with a viewBox of 200 by 100 gives 50 by 50 * 100 / 200 = 25.
  if (hasBox) {
    // One given side keeps the viewBox's aspect.
    if (hasW)
      size = {w, w * box[3] / box[2]};
    else if (hasH)
      size = {h * box[2] / box[3], h};
    else
      size = {box[2], box[3]};
    return true;
  }
  return false;
}

bool Sprites::ReadPngSize(const std::string& file, Vec2& size) {
  std::ifstream in(file, std::ios::binary);
  // Enough for the 8-byte signature, the IHDR chunk's length and type, then width at 16 and height
  // at 20; a shorter file fails the read.
  unsigned char head[24];
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (int i = 0; i < 8; ++i)
    if (head[i] != sig[i]) return false;
  if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R') return false;
  // PNG stores integers high byte first: 0, 0, 1, 44 is 256 + 44 = 300.
  auto be = [&](int at) {
    return (uint32_t(head[at]) << 24) | (uint32_t(head[at + 1]) << 16) | (uint32_t(head[at + 2]) << 8) | head[at + 3];
  };
  uint32_t w = be(16), h = be(20);
  if (w == 0 || h == 0) return false;
  size = {float(w), float(h)};
  return true;
}

std::string Sprites::FindFile(std::string_view path, const std::vector<std::string>& extensions) {
  for (const auto& root : Resources::Roots()) {
    for (const auto& ext : extensions) {
      std::filesystem::path p = root / std::string(path);
      // Appended as text, so a dot in the name survives: "a.b" becomes "a.b.svg".
      p += ext;
      std::error_code ec;
      if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
  }
  return {};
}

bool Sprites::Exists(std::string_view path) {
  return Resources::IsSafePath(path) && !FindFile(path, {".svg", ".png"}).empty();
}

std::shared_ptr<Sprite> Sprites::Load(std::string_view path) {
  Cache& c = TheCache();
  // Only successes are cached. A missing path is searched for again on each call, while the missed
  // set keeps the repeat quiet.
  if (auto it = c.sprites.find(path); it != c.sprites.end()) return it->second;
  auto miss = [&](const std::string& why) -> std::shared_ptr<Sprite> {
    if (c.missed.insert(std::string(path)).second) Log::Warning("Sprite missing: \"" + std::string(path) + "\"" + why);
    return nullptr;
  };
  if (path.empty()) return miss(" (empty path)");
  if (!Resources::IsSafePath(path)) return miss(" (refused path)");
  std::string file = FindFile(path, {".svg", ".png"});
  if (file.empty()) return miss("");

  auto sprite = std::make_shared<Sprite>();
  sprite->path = std::string(path);
  sprite->file = file;
  if (file.ends_with(".svg")) {
    sprite->format = SpriteFormat::Svg;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    if (!ParseSvgSize(ss.str(), sprite->size, &sprite->border)) return miss(" (no size in " + file + ")");
  } else {
    sprite->format = SpriteFormat::Png;
    if (!ReadPngSize(file, sprite->size)) return miss(" (not a PNG: " + file + ")");
  }
  // A border from SetBorder wins over the SVG's own data-slice.
  if (auto b = c.borders.find(path); b != c.borders.end()) sprite->border = b->second;
  c.sprites.emplace(std::string(path), sprite);
  return sprite;
}

void Sprites::Clear() {
  // A later Load builds a new object, so SetBorder no longer reaches sprites handed out before
  // this.
  TheCache().sprites.clear();
  TheCache().missed.clear();
}

void Sprites::SetContentRoots(std::vector<std::string> roots) {
  std::vector<std::filesystem::path> paths(roots.begin(), roots.end());
  Resources::SetRoots(std::move(paths));
  TheCache().roots.clear();
  Clear();
}

const std::vector<std::string>& Sprites::ContentRoots() {
  auto& roots = TheCache().roots;
  // Rebuilt on every call, so a reference from an earlier call shows the new list and its element
  // references end here.
  roots.clear();
  for (const auto& r : Resources::Roots()) roots.push_back(r.string());
  return roots;
}

void Sprites::SetBorder(std::string_view path, SpriteBorder border) {
  Cache& c = TheCache();
  c.borders[std::string(path)] = border;
  // Holders share this object and see the new border at once.
  if (auto it = c.sprites.find(path); it != c.sprites.end()) it->second->border = border;
}

}  // namespace Engine
