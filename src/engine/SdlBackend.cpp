#include "engine/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <ctime>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <tuple>
#include <unordered_map>

#include "engine/DrawList.h"
#include "engine/FrameStatsOverlay.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/TextLayout.h"

namespace Engine {

namespace {

struct CachedTexture {
  SDL_Texture* texture = nullptr;
  int64_t lastUsed = 0;
};

// The smallest rect holding every pixel that is not fully transparent, of w x h ARGB8888 pixels
// (empty when none is).
SDL_Rect VisibleBounds(const void* pixels, int pitch, int w, int h) {
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) + ptrdiff_t(y) * pitch);
    int first = 0;
    while (first < w && (row[first] >> 24) == 0) ++first;
    if (first == w) continue;
    int last = w - 1;
    while ((row[last] >> 24) == 0) --last;
    x0 = std::min(x0, first), x1 = std::max(x1, last), y0 = std::min(y0, y), y1 = y;
  }
  return x1 < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// What a surface's pixels hold: whether all are fully opaque, and where the visible ones are.
struct PixelShape {
  bool opaque = false;
  SDL_Rect visible{};
};
PixelShape ShapeOf(SDL_Surface* s) {
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_LockSurface(s) != 0) return {false, {0, 0, s->w, s->h}};
  PixelShape shape{true, VisibleBounds(s->pixels, s->pitch, s->w, s->h)};
  for (int y = 0; y < s->h && shape.opaque; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] >> 24) != 0xff) {
        shape.opaque = false;
        break;
      }
  }
  SDL_UnlockSurface(s);
  return shape;
}

// Bounds of a run of vertices in output pixels.
SDL_FRect Bounds(const SDL_Vertex* v, size_t n) {
  float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
  for (size_t i = 1; i < n; ++i) {
    x0 = std::min(x0, v[i].position.x), x1 = std::max(x1, v[i].position.x);
    y0 = std::min(y0, v[i].position.y), y1 = std::max(y1, v[i].position.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// Area of the part of a box inside a clip rect.
double OverlapArea(const SDL_FRect& b, const SDL_Rect& c) {
  const double w = std::min<double>(b.x + b.w, c.x + c.w) - std::max<double>(b.x, c.x);
  const double h = std::min<double>(b.y + b.h, c.y + c.h) - std::max<double>(b.y, c.y);
  return w > 0 && h > 0 ? w * h : 0;
}
double Area(const SDL_FRect& r, const SDL_Rect& clip) { return r.w > 0 && r.h > 0 ? OverlapArea(r, clip) : 0; }

// Desaturates in place (the disabled look): luma into every channel, alpha kept.
void Greyscale(SDL_Surface* s) {
  if (SDL_LockSurface(s) != 0) return;
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      Uint8 r, g, b, a;
      SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
      Uint8 l = static_cast<Uint8>(std::min(255.0, 0.299 * r + 0.587 * g + 0.114 * b));
      row[x] = SDL_MapRGBA(s->format, l, l, l, a);
    }
  }
  SDL_UnlockSurface(s);
}

SDL_Surface* ToArgb(SDL_Surface* s) {
  if (!s) return nullptr;
  if (s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  return c;
}

// SVGs are rasterised at one of a few scales per sprite (steps of 2^(1/4), about 19%), so a
// piece tweening its scale does not make a new texture every frame.
float BucketScale(float wanted) {
  if (wanted <= 0) return 0;
  float k = std::ceil(std::log2(wanted) * 4 - 1e-3f);
  return std::exp2(k / 4);
}

double MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace

struct SdlBackend::Impl {
  SdlBackendOptions options;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::string rendererName;
  bool software = false;
  bool statsVisible = false;
  int64_t frame = 0;
  DrawList list;
  // The draw list of the frame last presented, as a hash: an equal list presents nothing new.
  uint64_t shownSignature = 0;
  bool mustRedraw = true;   // the window was exposed or resized, or nothing was shown yet
  bool outOfSight = false;  // minimised or hidden, by the window's last event about it
  Vec2 windowed;            // the window's size when last not fullscreen, in points
  std::map<SDL_JoystickID, SDL_GameController*> gamepads;  // open gamepads by instance id
  // The left stick as arrow keys: the direction it was last pushed past the threshold, per axis
  // (-1, 0, 1); it must come back near the middle before it counts again.
  std::map<std::pair<SDL_JoystickID, int>, int> stick;
  double pixels = 0;  // output pixels covered by the last Paint
  PresentCost cost;
  // (file, raster width, raster height, grey)
  std::map<std::tuple<std::string, int, int, bool>, CachedTexture> sprites;
  std::map<std::pair<TextRunKey, int>, CachedTexture> texts;  // key, real pixel size
  std::map<std::string, bool> failed;                         // files that would not load (warned once)
  std::set<SDL_Texture*> opaque;                              // textures without a transparent pixel
  // Where each texture's visible pixels lie (sprites, texts, scaled copies): a copy leaves out
  // the fully transparent rim around them.
  std::map<SDL_Texture*, SDL_Rect> visible;
  // Software renderer: textures (or parts) scaled once to a size they are drawn at frame after
  // frame, by (texture, source rect, width, height). A scaled blended copy otherwise stretches
  // into a fresh buffer every frame.
  struct ScaledCopy {
    SDL_Texture* texture = nullptr;  // null until the size was asked for in a second frame
    int64_t firstAsked = 0;
    int64_t lastUsed = 0;
  };
  std::map<std::tuple<SDL_Texture*, int, int, int, int, int, int>, ScaledCopy> scaled;
  // The list's leading still items drawn once into a viewport-sized texture, with what they were.
  SDL_Texture* stillTexture = nullptr;
  int stillW = 0, stillH = 0;
  uint64_t stillSignature = 0;
  // The still layer with the steady items after it (JoinSteady) drawn on top, made once they have
  // stayed the same for kJoinAfter frames: a steady item that comes and goes (a piece flying over a
  // panel) costs no redraw of the whole layer each time.
  static constexpr int kJoinAfter = 2, kRejoinAfter = 30;
  SDL_Texture* joinedTexture = nullptr;
  int joinedW = 0, joinedH = 0;
  uint64_t joinedSignature = 0, pendingSignature = 0, joinedBase = 0;  // joinedBase: the still layer's
  std::vector<uint64_t> joinedItems;  // exact hashes of the items in joinedTexture, in order
  int pendingFrames = 0;
  std::vector<uint64_t> hashes;            // exact hash of each item of this frame's list
  std::vector<char> marksAll, marksOlder;  // PickLayer's scratch
  std::vector<Rect> leftOut;               // JoinSteady's scratch: bounds of the items kept out of the still layer
  // Items drawn exactly alike in kSettleAfter painted frames in a row count as steady (a piece at
  // rest, an unchanged label) and join the layer too; by each item's exact hash, how many frames.
  static constexpr int kSettleAfter = 20;
  std::unordered_map<uint64_t, int> seen, seenNext;

  ~Impl() {
    for (auto& [k, t] : sprites)
      if (t.texture) SDL_DestroyTexture(t.texture);
    for (auto& [k, t] : texts)
      if (t.texture) SDL_DestroyTexture(t.texture);
    sprites.clear();
    texts.clear();
    if (stillTexture) SDL_DestroyTexture(stillTexture);
    if (joinedTexture) SDL_DestroyTexture(joinedTexture);
    for (auto& [k, c] : scaled)
      if (c.texture) SDL_DestroyTexture(c.texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    for (auto& [id, pad] : gamepads) SDL_GameControllerClose(pad);
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // The last SDL user also ends SDL's own helpers (D-Bus and the like).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }

  Vec2 Output() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    return {float(w), float(h)};
  }

  Rect Viewport() const {
    Vec2 out = Output();
    float s = std::min(out.x / options.logicalSize.x, out.y / options.logicalSize.y);
    float w = std::floor(options.logicalSize.x * s + 0.5f), h = std::floor(options.logicalSize.y * s + 0.5f);
    return {std::floor((out.x - w) / 2), std::floor((out.y - h) / 2), w, h};
  }

  float Scale() const { return Viewport().w / options.logicalSize.x; }

  SDL_Texture* MakeTexture(SDL_Surface* s, bool grey) {
    s = ToArgb(s);
    if (!s) return nullptr;
    if (grey) Greyscale(s);
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
    const PixelShape shape = t ? ShapeOf(s) : PixelShape{};
    SDL_FreeSurface(s);
    if (!t) return nullptr;
    if (shape.opaque) opaque.insert(t);
    visible[t] = shape.visible;
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
  }

  void LoadFailed(const std::string& file, const char* what) {
    if (!failed[file]) Log::Warning(std::string("Cannot ") + what + " \"" + file + "\": " + SDL_GetError());
    failed[file] = true;
  }

  SDL_Texture* SpriteTexture(const Sprite& sprite, Vec2 rasterLogical, bool grey) {
    int w = 0, h = 0;
    if (sprite.format == SpriteFormat::Svg) {
      float scale = Scale();
      float wanted = std::max(rasterLogical.x * scale / std::max(1.f, sprite.size.x),
                              rasterLogical.y * scale / std::max(1.f, sprite.size.y));
      // Never below 16 pixels: tiny sizes are brief (a shrink) and downscale fine from that.
      float b = BucketScale(std::max(wanted, 16.f / std::max(1.f, std::max(sprite.size.x, sprite.size.y))));
      w = std::clamp(static_cast<int>(std::ceil(sprite.size.x * b)), 1, 4096);
      h = std::clamp(static_cast<int>(std::ceil(sprite.size.y * b)), 1, 4096);
    }
    auto key = std::make_tuple(sprite.file, w, h, grey);
    auto it = sprites.find(key);
    if (it != sprites.end()) {
      it->second.lastUsed = frame;
      return it->second.texture;
    }
    if (sprite.format == SpriteFormat::Svg) {
      // A shrinking piece (a "Kill" pop) reuses a texture up to twice its size instead of
      // rasterising every bucket on the way down.
      for (auto up = sprites.lower_bound(std::make_tuple(sprite.file, w, 0, false));
           up != sprites.end() && std::get<0>(up->first) == sprite.file && std::get<1>(up->first) <= 2 * w; ++up) {
        if (std::get<3>(up->first) != grey || !up->second.texture) continue;
        up->second.lastUsed = frame;
        return up->second.texture;
      }
    }
    if (failed.count(sprite.file)) return nullptr;
    SDL_Surface* surface = nullptr;
    if (sprite.format == SpriteFormat::Svg) {
      surface = RasteriseSvg(sprite.file, w, h);
      if (!surface) LoadFailed(sprite.file, "rasterise");
    } else {
      surface = IMG_Load(sprite.file.c_str());
      if (!surface) LoadFailed(sprite.file, "load");
    }
    SDL_Texture* t = surface ? MakeTexture(surface, grey) : nullptr;
    sprites[key] = {t, frame};
    return t;
  }

  // The SVG file's pixels at w x h: from the raster cache when it holds this content at this size,
  // else rasterised (and stored for the next start).
  SDL_Surface* RasteriseSvg(const std::string& file, int w, int h) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string cached;
    if (!options.rasterCacheDir.empty()) {
      uint64_t hash = 1469598103934665603ull;
      for (unsigned char c : svg) hash = (hash ^ c) * 1099511628211ull;
      char name[64];
      std::snprintf(name, sizeof name, "/%016llx-%dx%d.argb", static_cast<unsigned long long>(hash), w, h);
      cached = options.rasterCacheDir + name;
      if (SDL_Surface* s = LoadRaster(cached, w, h)) return s;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (surface && !cached.empty()) {
      SDL_Surface* argb = ToArgb(surface);  // frees surface
      surface = argb;
      if (argb) SaveRaster(cached, argb);
    }
    return surface;
  }

  // Raster files: "BVR1", width and height (32-bit, little endian), then ARGB8888 rows.
  static SDL_Surface* LoadRaster(const std::string& path, int w, int h) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    char magic[4];
    int32_t size[2];
    if (!in.read(magic, 4) || std::memcmp(magic, "BVR1", 4) != 0) return nullptr;
    if (!in.read(reinterpret_cast<char*>(size), sizeof size) || size[0] != w || size[1] != h) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    for (int y = 0; y < h; ++y) {
      if (!in.read(static_cast<char*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch,
                   static_cast<std::streamsize>(w) * 4)) {
        SDL_FreeSurface(s);
        return nullptr;
      }
    }
    return s;
  }

  static void SaveRaster(const std::string& path, SDL_Surface* s) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Written aside and renamed: a second instance or a crash never leaves half a file under the name.
    const std::string tmp = path + ".tmp" + std::to_string(SDL_GetTicks());
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      if (!out) return;
      const int32_t size[2] = {s->w, s->h};
      out.write("BVR1", 4);
      out.write(reinterpret_cast<const char*>(size), sizeof size);
      for (int y = 0; y < s->h; ++y)
        out.write(static_cast<const char*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch,
                  static_cast<std::streamsize>(s->w) * 4);
      if (!out) {
        out.close();
        std::filesystem::remove(tmp, ec);
        return;
      }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) std::filesystem::remove(tmp, ec);
  }

  SDL_Texture* TextTexture(const TextRunKey& key, bool grey) {
    float scale = Scale();
    int px = std::max(1, static_cast<int>(std::lround(key.pixelSize * scale)));
    int outline = key.outline > 0 ? std::max(1, static_cast<int>(std::lround(key.outline * scale))) : 0;
    auto k = std::make_pair(key, px * 2 + (grey ? 1 : 0));
    auto it = texts.find(k);
    if (it != texts.end()) {
      it->second.lastUsed = frame;
      return it->second.texture;
    }
    SDL_Surface* s = Fonts::RenderLine(key.fontFile, px, outline, key.text);
    SDL_Texture* t = s ? MakeTexture(s, grey) : nullptr;
    texts[k] = {t, frame};
    return t;
  }

  // Gives pages freed inside the heap back to the system (glibc keeps them otherwise).
  static void ReturnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
  }

  // Frames a texture stays unused before it goes: ten seconds (a closed dialog, an old window
  // scale), three for screen-sized ones (a scrolled-away part of the map: its raster reloads fast).
  static int64_t MaxAge(SDL_Texture* t) {
    int w = 0, h = 0;
    if (t) SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    return static_cast<int64_t>(w) * h >= 512 * 512 ? 180 : 600;
  }

  void Destroy(SDL_Texture* t) {
    opaque.erase(t);
    visible.erase(t);
    for (auto it = scaled.lower_bound({t, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN});
         it != scaled.end() && std::get<0>(it->first) == t;) {
      if (it->second.texture) visible.erase(it->second.texture), SDL_DestroyTexture(it->second.texture);
      it = scaled.erase(it);
    }
    SDL_DestroyTexture(t);
  }

  // The part src of tex scaled to w x h, when it was drawn at that size in an earlier frame too;
  // else null (the caller scales as it draws).
  SDL_Texture* Scaled(SDL_Texture* tex, const SDL_Rect& src, int w, int h) {
    if (!software || w <= 0 || h <= 0 || (src.w == w && src.h == h)) return nullptr;
    const std::tuple<SDL_Texture*, int, int, int, int, int, int> key{tex, src.x, src.y, src.w, src.h, w, h};
    if (SDL_GetRenderTarget(renderer)) {
      // Drawing into a texture (the joined layer): a copy made earlier serves, but none is made,
      // since switching targets back would lose that target's clip.
      auto it = scaled.find(key);
      if (it == scaled.end() || !it->second.texture) return nullptr;
      it->second.lastUsed = frame;
      return it->second.texture;
    }
    ScaledCopy& c = scaled[key];
    c.lastUsed = frame;
    if (c.texture) return c.texture;
    if (c.firstAsked == 0) c.firstAsked = frame;
    if (c.firstAsked == frame) return nullptr;
    c.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!c.texture) return nullptr;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(tex, &mode);
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureColorMod(tex, &r, &g, &b);
    SDL_GetTextureAlphaMod(tex, &a);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    if (SDL_SetRenderTarget(renderer, c.texture) == 0) {
      SDL_RenderCopy(renderer, tex, &src, nullptr);
      // Read back once: the copy is drawn 1:1, so leaving out its transparent rim is exact.
      std::vector<Uint32> px(static_cast<size_t>(w) * h);
      if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) == 0)
        visible[c.texture] = VisibleBounds(px.data(), w * 4, w, h);
      SDL_SetRenderTarget(renderer, nullptr);
    }
    SDL_SetTextureBlendMode(tex, mode);
    SDL_SetTextureColorMod(tex, r, g, b);
    SDL_SetTextureAlphaMod(tex, a);
    SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeNearest);
    return c.texture;
  }

  void Evict() {
    const size_t before = sprites.size() + texts.size();
    for (auto it = sprites.begin(); it != sprites.end();) {
      if (frame - it->second.lastUsed > MaxAge(it->second.texture)) {
        if (it->second.texture) Destroy(it->second.texture);
        it = sprites.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = texts.begin(); it != texts.end();) {
      if (frame - it->second.lastUsed > MaxAge(it->second.texture)) {
        if (it->second.texture) Destroy(it->second.texture);
        it = texts.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = scaled.begin(); it != scaled.end();) {
      if (frame - it->second.lastUsed > 60) {
        if (it->second.texture) visible.erase(it->second.texture), SDL_DestroyTexture(it->second.texture);
        it = scaled.erase(it);
      } else {
        ++it;
      }
    }
    if (sprites.size() + texts.size() < before) ReturnFreedMemory();
  }

  static Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.f)); }

  // Quads that are upright rectangles of one colour are drawn as texture copies: the software
  // renderer of SDL 2.26 drops one triangle of large textured quads, and a copy is faster anyway.
  // False (nothing drawn) when any quad of the item is turned or shaded.
  // Software renderer: quads of one colour without a texture that are upright rectangles (a dim,
  // a panel) go through SDL's rect filler; its triangle filler blends through a fresh buffer of
  // the triangle's size every draw. False (nothing drawn) when any quad is turned or shaded.
  bool FillAsRects(const std::vector<SDL_Vertex>& v) {
    if (!software || v.empty() || v.size() % 6 != 0) return false;
    std::vector<SDL_FRect> rects;
    for (size_t q = 0; q < v.size(); q += 6) {
      const SDL_FRect b = Bounds(&v[q], 6);
      for (size_t i = q; i < q + 6; ++i) {
        const SDL_FPoint& p = v[i].position;
        if (std::memcmp(&v[i].color, &v[0].color, sizeof(SDL_Color)) != 0) return false;
        if ((p.x != b.x && p.x != b.x + b.w) || (p.y != b.y && p.y != b.y + b.h)) return false;
      }
      // Pixels are filled by their centres, as the triangle filler does.
      const float l = std::round(b.x), r = std::round(b.x + b.w), t = std::round(b.y), d = std::round(b.y + b.h);
      if (r > l && d > t) rects.push_back({l, t, r - l, d - t});
    }
    SDL_SetRenderDrawColor(renderer, v[0].color.r, v[0].color.g, v[0].color.b, v[0].color.a);
    SDL_RenderFillRectsF(renderer, rects.data(), static_cast<int>(rects.size()));
    return true;
  }

  // The copies leave out the texture's fully transparent rim; `saved` gets the pixels (inside the
  // clip) that this spared.
  bool DrawAsRects(SDL_Texture* tex, const std::vector<SDL_Vertex>& v, const SDL_Rect& clip, double& saved) {
    saved = 0;
    if (!tex || v.empty() || v.size() % 6 != 0) return false;
    struct Copy {
      SDL_Rect src;
      SDL_FRect dst;
      SDL_RendererFlip flip;
      SDL_Color color;
    };
    int tw = 0, th = 0;
    if (SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) != 0) return false;
    std::vector<Copy> copies;
    for (size_t q = 0; q < v.size(); q += 6) {
      float x0 = v[q].position.x, x1 = x0, y0 = v[q].position.y, y1 = y0;
      for (size_t i = q; i < q + 6; ++i) {
        x0 = std::min(x0, v[i].position.x), x1 = std::max(x1, v[i].position.x);
        y0 = std::min(y0, v[i].position.y), y1 = std::max(y1, v[i].position.y);
      }
      float uAtX0 = -1, uAtX1 = -1, vAtY0 = -1, vAtY1 = -1;
      for (size_t i = q; i < q + 6; ++i) {
        const SDL_Vertex& p = v[i];
        if (std::memcmp(&p.color, &v[q].color, sizeof(SDL_Color)) != 0) return false;
        bool onX0 = p.position.x == x0, onX1 = p.position.x == x1, onY0 = p.position.y == y0, onY1 = p.position.y == y1;
        if (!(onX0 || onX1) || !(onY0 || onY1)) return false;
        float& ux = onX0 ? uAtX0 : uAtX1;
        float& vy = onY0 ? vAtY0 : vAtY1;
        if (ux < 0) ux = p.tex_coord.x;
        if (vy < 0) vy = p.tex_coord.y;
        if (ux != p.tex_coord.x || vy != p.tex_coord.y) return false;
      }
      if (x1 <= x0 || y1 <= y0) continue;
      if (uAtX0 < 0 || uAtX1 < 0 || vAtY0 < 0 || vAtY1 < 0) return false;
      float u0 = std::min(uAtX0, uAtX1), u1 = std::max(uAtX0, uAtX1);
      float w0 = std::min(vAtY0, vAtY1), w1 = std::max(vAtY0, vAtY1);
      SDL_Rect src{int(std::lround(u0 * tw)), int(std::lround(w0 * th)), int(std::lround((u1 - u0) * tw)),
                   int(std::lround((w1 - w0) * th))};
      if (src.w <= 0 || src.h <= 0) continue;
      int flip = (uAtX0 > uAtX1 ? SDL_FLIP_HORIZONTAL : 0) | (vAtY0 > vAtY1 ? SDL_FLIP_VERTICAL : 0);
      // Whole-pixel edges: the software renderer truncates a copy's position and size apart, which
      // opened one-pixel seams between the slices of a nine-sliced frame.
      const float l = std::round(x0), r = std::round(x1), t = std::round(y0), b = std::round(y1);
      if (r <= l || b <= t) continue;
      copies.push_back({src, {l, t, r - l, b - t}, static_cast<SDL_RendererFlip>(flip), v[q].color});
    }
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(tex, &mode);
    auto visibleIn = [this](SDL_Texture* t, const SDL_Rect& part) {
      auto it = options.trimCopies ? visible.find(t) : visible.end();
      SDL_Rect r = part;
      if (it != visible.end() && !SDL_IntersectRect(&it->second, &part, &r)) r = {part.x, part.y, 0, 0};
      return r;
    };
    for (const Copy& c : copies) {
      if (c.flip == SDL_FLIP_NONE) {
        const int w = int(c.dst.w), h = int(c.dst.h);
        if (SDL_Texture* ready = Scaled(tex, c.src, w, h)) {
          // 1:1, so the visible part lands on exactly the pixels it did in the whole copy.
          const SDL_Rect part = visibleIn(ready, {0, 0, w, h});
          const SDL_FRect dst{c.dst.x + float(part.x), c.dst.y + float(part.y), float(part.w), float(part.h)};
          saved += Area(c.dst, clip) - Area(dst, clip);
          if (part.w <= 0 || part.h <= 0) continue;
          SDL_SetTextureBlendMode(ready, mode);
          SDL_SetTextureColorMod(ready, c.color.r, c.color.g, c.color.b);
          SDL_SetTextureAlphaMod(ready, c.color.a);
          SDL_RenderCopyF(renderer, ready, &part, &dst);
          continue;
        }
        if (!software) {
          // Scaled as it is drawn: a texel's margin keeps every pixel the filter blends from a
          // visible texel, and the pixels left out would have blended fully transparent ones.
          const SDL_Rect shown = visibleIn(tex, c.src);
          SDL_Rect part = c.src;
          if (shown.w > 0 && shown.h > 0) {
            const SDL_Rect grown{shown.x - 1, shown.y - 1, shown.w + 2, shown.h + 2};
            SDL_IntersectRect(&grown, &c.src, &part);
          } else {
            part = {c.src.x, c.src.y, 0, 0};
          }
          const float sx = c.dst.w / float(c.src.w), sy = c.dst.h / float(c.src.h);
          const SDL_FRect dst{c.dst.x + float(part.x - c.src.x) * sx, c.dst.y + float(part.y - c.src.y) * sy,
                              float(part.w) * sx, float(part.h) * sy};
          saved += Area(c.dst, clip) - Area(dst, clip);
          if (part.w <= 0 || part.h <= 0) continue;
          SDL_SetTextureColorMod(tex, c.color.r, c.color.g, c.color.b);
          SDL_SetTextureAlphaMod(tex, c.color.a);
          SDL_RenderCopyF(renderer, tex, &part, &dst);
          continue;
        }
      }
      SDL_SetTextureColorMod(tex, c.color.r, c.color.g, c.color.b);
      SDL_SetTextureAlphaMod(tex, c.color.a);
      SDL_RenderCopyExF(renderer, tex, &c.src, &c.dst, 0, nullptr, c.flip);
    }
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    return true;
  }

  void BuildList(Runtime& rt) {
    BuildDrawList(rt, list);
    if (statsVisible) FrameStatsOverlay::Append(rt, list);
  }

  // FNV-1a, for the frame's signatures: equal within a run means drawn alike.
  struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* data, size_t n) {
      const auto* b = static_cast<const unsigned char*>(data);
      for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void Value(const T& v) {
      Bytes(&v, sizeof v);
    }
  };
  // What an item draws apart from its corners: kind, picture or text, raster size, tint, clip.
  static void MixLook(Fnv& f, const DrawItem& item) {
    f.Value(item.kind);
    const Sprite* sprite = item.sprite.get();
    f.Value(sprite);
    f.Bytes(item.text.fontFile.data(), item.text.fontFile.size());
    f.Bytes(item.text.text.data(), item.text.text.size());
    f.Value(item.text.pixelSize), f.Value(item.text.outline);
    f.Value(item.rasterSize.x), f.Value(item.rasterSize.y);
    f.Value(item.grey), f.Value(item.clipped);
    if (item.clipped) f.Value(item.clip.x), f.Value(item.clip.y), f.Value(item.clip.w), f.Value(item.clip.h);
  }

  // FNV-1a over everything items [begin, end) of the list draw, the clear colour and the output size.
  // Without `origins` an item's place (its first corner) is left out: the caller compares it.
  uint64_t Signature(size_t begin, size_t end, bool origins = true) const {
    Fnv f;
    auto mixValue = [&f](const auto& v) { f.Value(v); };
    Vec2 out = Output();
    const float s = Scale();
    mixValue(out.x), mixValue(out.y);
    mixValue(list.clearColor.r), mixValue(list.clearColor.g), mixValue(list.clearColor.b);
    for (size_t i = begin; i < end; ++i) {
      const DrawItem& item = list.items[i];
      MixLook(f, item);
      mixValue(item.still);
      // Places count in whole output pixels (a drift below a pixel, like the map avatar's bob of
      // a twentieth of a pixel a frame, is no change); the shape by its corners' offsets from the
      // first, to a quarter pixel, so a moving quad is one change, not one per corner.
      const Vec2 origin = item.vertices.empty() ? Vec2{} : item.vertices.front().position;
      if (origins) {
        const int32_t ox = static_cast<int32_t>(std::lround(origin.x * s)),
                      oy = static_cast<int32_t>(std::lround(origin.y * s));
        mixValue(ox), mixValue(oy);
      }
      mixValue(item.vertices.size());
      for (const DrawVertex& v : item.vertices) {
        const int32_t px = static_cast<int32_t>(std::lround((v.position.x - origin.x) * s * 4)),
                      py = static_cast<int32_t>(std::lround((v.position.y - origin.y) * s * 4));
        mixValue(px), mixValue(py), mixValue(v.uv.x), mixValue(v.uv.y);
        mixValue(v.color.r), mixValue(v.color.g), mixValue(v.color.b), mixValue(v.color.a);
      }
    }
    return f.h;
  }
  uint64_t Signature() const { return Signature(0, list.items.size()); }

  // Each item's first corner where it was last presented (same items, same order: the shape
  // signature matched).
  std::vector<Vec2> shownOrigins;
  bool MovedSinceShown() const {
    if (shownOrigins.size() != list.items.size()) return true;
    const float s = Scale();
    for (size_t i = 0; i < list.items.size(); ++i) {
      const auto& v = list.items[i].vertices;
      const Vec2 o = v.empty() ? Vec2{} : v.front().position;
      if (std::fabs(o.x - shownOrigins[i].x) * s >= 1 || std::fabs(o.y - shownOrigins[i].y) * s >= 1) return true;
    }
    return false;
  }
  void NoteShownOrigins() {
    shownOrigins.resize(list.items.size());
    for (size_t i = 0; i < list.items.size(); ++i) {
      const auto& v = list.items[i].vertices;
      shownOrigins[i] = v.empty() ? Vec2{} : v.front().position;
    }
  }

  void Draw(Runtime& rt) {
    BuildList(rt);
    Paint();
  }

  // Pixels a triangle list covers inside its clip: each quad's (or lone triangle's) box inside the
  // clip, times the share of the box its triangles fill.
  static double Covered(const std::vector<SDL_Vertex>& verts, const SDL_Rect& clip) {
    double a = 0;
    const size_t step = verts.size() % 6 == 0 ? 6 : 3;
    for (size_t q = 0; q + step <= verts.size(); q += step) {
      double filled = 0;
      for (size_t i = q; i < q + step; i += 3) {
        const SDL_FPoint &p = verts[i].position, &u = verts[i + 1].position, &r = verts[i + 2].position;
        filled += std::abs((u.x - p.x) * (r.y - p.y) - (r.x - p.x) * (u.y - p.y)) / 2;
      }
      const SDL_FRect b = Bounds(&verts[q], step);
      const double box = static_cast<double>(b.w) * b.h;
      if (box > 0) a += OverlapArea(b, clip) * std::min(1.0, filled / box);
    }
    return a;
  }

  // The item's output vertices, without the quads that lie wholly outside the clip.
  void OutputVertices(const DrawItem& item, const Rect& vp, float s, const SDL_Rect& clip,
                      std::vector<SDL_Vertex>& verts) const {
    verts.clear();
    const size_t n = item.vertices.size();
    const size_t step = n % 6 == 0 ? 6 : 3;
    for (size_t q = 0; q + step <= n; q += step) {
      const size_t first = verts.size();
      for (size_t i = q; i < q + step; ++i) {
        const DrawVertex& v = item.vertices[i];
        Color c = v.color;
        if (item.grey) {  // the tint goes grey too (text is white in its texture and coloured here)
          float l = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
          c = {l, l, l, c.a};
        }
        verts.push_back({{vp.x + v.position.x * s, vp.y + v.position.y * s},
                         {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)},
                         {v.uv.x, v.uv.y}});
      }
      const SDL_FRect b = Bounds(&verts[first], step);
      if (b.x >= clip.x + clip.w || b.y >= clip.y + clip.h || b.x + b.w <= clip.x || b.y + b.h <= clip.y)
        verts.resize(first);
    }
  }

  // The first item hides the whole viewport: one upright quad, fully opaque pixels and colour.
  bool CoversViewport(SDL_Texture* tex, const std::vector<SDL_Vertex>& v, const SDL_Rect& viewport) const {
    if (!tex || !opaque.count(tex) || v.size() != 6) return false;
    const SDL_FRect b = Bounds(v.data(), v.size());
    for (const SDL_Vertex& p : v) {
      if (p.color.a != 255) return false;
      if ((p.position.x != b.x && p.position.x != b.x + b.w) || (p.position.y != b.y && p.position.y != b.y + b.h))
        return false;
    }
    // Pixels are filled by their centres: rounding errors well under half a pixel still cover.
    const float e = 0.25f;
    return b.x <= viewport.x + e && b.y <= viewport.y + e && b.x + b.w >= viewport.x + viewport.w - e &&
           b.y + b.h >= viewport.y + viewport.h - e;
  }

  // The frame's background: black bars when letterboxed, and the scene's clear colour inside the
  // viewport unless the first thing drawn hides all of it anyway.
  void Background(const Rect& vp, const Vec2& out, bool viewportHidden) {
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    const bool letterboxed = vp.x > 0 || vp.y > 0 || vp.w < out.x || vp.h < out.y;
    if (letterboxed) {
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      SDL_RenderClear(renderer);
      pixels += static_cast<double>(out.x) * out.y;
    }
    if (!viewportHidden) {
      SDL_SetRenderDrawColor(renderer, Byte(list.clearColor.r), Byte(list.clearColor.g), Byte(list.clearColor.b), 255);
      SDL_Rect vr{int(vp.x), int(vp.y), int(vp.w), int(vp.h)};
      if (letterboxed)
        SDL_RenderFillRect(renderer, &vr);
      else
        SDL_RenderClear(renderer);
      pixels += static_cast<double>(vp.w) * vp.h;
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  }

  // Draws items [begin, end) of the list into the current target, whose viewport is vp inside a
  // target of out pixels. Without `background` the viewport is cleared first, unless the first
  // item drawn hides all of it.
  void DrawItems(size_t begin, size_t end, const Rect& vp, const Vec2& out, bool background) {
    float s = vp.w / options.logicalSize.x;
    const SDL_Rect viewport{int(vp.x), int(vp.y), int(vp.w), int(vp.h)};
    std::vector<SDL_Vertex> verts;
    for (size_t i = begin; i < end; ++i) {
      const DrawItem& item = list.items[i];
      Rect clip = vp;
      if (item.clipped) {
        Rect c{vp.x + item.clip.x * s, vp.y + item.clip.y * s, item.clip.w * s, item.clip.h * s};
        clip = clip.Intersect(c);
        if (clip.w <= 0 || clip.h <= 0) continue;
      }
      SDL_Rect cr{int(std::floor(clip.x)), int(std::floor(clip.y)),
                  int(std::ceil(clip.x + clip.w) - std::floor(clip.x)),
                  int(std::ceil(clip.y + clip.h) - std::floor(clip.y))};
      // Quads outside the clip are dropped before their texture is made: an off-screen part of a
      // long scrolling view costs neither pixels nor texture memory.
      OutputVertices(item, vp, s, cr, verts);
      // Wholly transparent (a faded-out piece, a hidden dialog): nothing to blend.
      if (std::all_of(verts.begin(), verts.end(), [](const SDL_Vertex& v) { return v.color.a == 0; })) continue;
      SDL_Texture* tex = nullptr;
      if (item.kind == DrawItem::Kind::Sprite) {
        if (!item.sprite) continue;
        tex = SpriteTexture(*item.sprite, item.rasterSize, item.grey);
        if (!tex) continue;
      } else if (item.kind == DrawItem::Kind::Text) {
        tex = TextTexture(item.text, item.grey);
        if (!tex) continue;
      }
      if (!background) {
        const bool unclipped = cr.x <= viewport.x && cr.y <= viewport.y && cr.x + cr.w >= viewport.x + viewport.w &&
                               cr.y + cr.h >= viewport.y + viewport.h;
        Background(vp, out, unclipped && CoversViewport(tex, verts, viewport));
        background = true;
      }
      SDL_RenderSetClipRect(renderer, &cr);
      const double covered = Covered(verts, cr);
      // Opaque pixels in an opaque colour are copied, not blended: the same result, and the
      // software renderer's blending is most of its cost.
      const bool opaqueDraw =
          (!tex || opaque.count(tex)) &&
          std::all_of(verts.begin(), verts.end(), [](const SDL_Vertex& v) { return v.color.a == 255; });
      const SDL_BlendMode mode = opaqueDraw ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
      if (tex)
        SDL_SetTextureBlendMode(tex, mode);
      else
        SDL_SetRenderDrawBlendMode(renderer, mode);
      double saved = 0;
      if (tex ? !DrawAsRects(tex, verts, cr, saved) : !FillAsRects(verts))
        SDL_RenderGeometry(renderer, tex, verts.data(), static_cast<int>(verts.size()), nullptr, 0);
      pixels += std::max(0.0, covered - saved);
    }
    if (!background) Background(vp, out, false);
    SDL_RenderSetClipRect(renderer, nullptr);
  }

  // `texture` as an opaque w x h render target (a pre-drawn layer), made anew when it is missing
  // or its size changed. False when the renderer cannot make one.
  bool LayerTexture(SDL_Texture*& texture, int& texW, int& texH, int w, int h) {
    if (texture && texW == w && texH == h) return true;
    if (texture) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    texW = w, texH = h;
    if (!texture) return false;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return true;
  }

  // The first `count` items (the still layer) into stillTexture, unless it already holds them.
  // False when the renderer cannot draw into a texture.
  bool PaintStill(size_t count, const Rect& vp) {
    const int w = static_cast<int>(vp.w), h = static_cast<int>(vp.h);
    const uint64_t signature = Signature(0, count);
    if (stillTexture && w == stillW && h == stillH && signature == stillSignature) return true;
    if (!LayerTexture(stillTexture, stillW, stillH, w, h)) return false;
    if (SDL_SetRenderTarget(renderer, stillTexture) != 0) return false;
    DrawItems(0, count, {0, 0, vp.w, vp.h}, {vp.w, vp.h}, false);
    SDL_SetRenderTarget(renderer, nullptr);
    stillSignature = signature;
    return true;
  }

  // Everything an item draws, its place exact to the bit: equal hashes draw equal pixels.
  static uint64_t ExactHash(const DrawItem& item) {
    Fnv f;
    auto mixValue = [&f](const auto& v) { f.Value(v); };
    MixLook(f, item);
    mixValue(item.vertices.size());
    for (const DrawVertex& v : item.vertices) {
      mixValue(v.position.x), mixValue(v.position.y), mixValue(v.uv.x), mixValue(v.uv.y);
      mixValue(v.color.r), mixValue(v.color.g), mixValue(v.color.b), mixValue(v.color.a);
    }
    return f.h;
  }

  // Marks steady the items [still, end) that were drawn exactly alike for kSettleAfter frames.
  void MarkSettled(size_t still) {
    seenNext.clear();
    hashes.assign(list.items.size(), 0);
    for (size_t i = still; i < list.items.size(); ++i) {
      DrawItem& item = list.items[i];
      // A graphic marked still counts by its place to the pixel, as the joined layer always has
      // (a slow drift does not make the layer again); any other item by its exact hash.
      const uint64_t h = hashes[i] = item.steady ? Signature(i, i + 1) : ExactHash(item);
      auto before = seen.find(h);
      int& frames = seenNext[h];
      frames = std::max(frames, (before == seen.end() ? 0 : before->second) + 1);
      if (frames >= kSettleAfter) item.steady = true;
    }
    std::swap(seen, seenNext);
  }

  static Rect JoinBounds(const DrawItem& item) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const DrawVertex& v : item.vertices) {
      x0 = std::min(x0, v.position.x), y0 = std::min(y0, v.position.y);
      x1 = std::max(x1, v.position.x), y1 = std::max(y1, v.position.y);
    }
    if (item.clipped) {
      x0 = std::max(x0, item.clip.x), y0 = std::max(y0, item.clip.y);
      x1 = std::min(x1, item.clip.x + item.clip.w), y1 = std::min(y1, item.clip.y + item.clip.h);
    }
    // A pixel's margin: filtering and rounding never reach further.
    return Rect{x0 - 1, y0 - 1, x1 - x0 + 2, y1 - y0 + 2};
  }

  // Which of items [still, end) may be drawn right after the still layer, in order: steady ones
  // (and, with `only`, just those whose hashes come in that order) that nothing left behind and
  // drawn before them overlaps, so drawing them earlier gives the same pixels. With `only`, false
  // when one of its items is missing or cannot move.
  bool Joinable(size_t still, const std::vector<uint64_t>* only, std::vector<char>& marks) {
    auto overlap = [](const Rect& a, const Rect& b) {
      return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
             b.y < a.y + a.h;
    };
    leftOut.clear();
    marks.assign(list.items.size(), 0);
    size_t next = 0;  // in `only`
    for (size_t i = still; i < list.items.size(); ++i) {
      const DrawItem& item = list.items[i];
      const Rect b = JoinBounds(item);
      const bool wanted = item.steady && (!only || (next < only->size() && hashes[i] == (*only)[next]));
      if (wanted && std::none_of(leftOut.begin(), leftOut.end(), [&](const Rect& r) { return overlap(r, b); })) {
        marks[i] = 1;
        ++next;
      } else {
        if (wanted && only) return false;
        leftOut.push_back(b);
      }
    }
    return !only || next == only->size();
  }

  // Moves the marked items, in order, to just after the still layer; returns where the others start.
  size_t MoveJoined(size_t still, const std::vector<char>& marks) {
    for (size_t i = still; i < list.items.size(); ++i) list.items[i].still = marks[i] != 0;
    auto mid = std::stable_partition(list.items.begin() + static_cast<std::ptrdiff_t>(still), list.items.end(),
                                     [](const DrawItem& item) { return item.still; });
    return static_cast<size_t>(mid - list.items.begin());
  }

  // Picks the layer a frame copies and moves the items it holds ahead; returns the layer and where
  // the items drawn over it start. The joined layer (the still layer with steady items on top) is
  // made once the joinable items have stayed the same for kJoinAfter frames. Until then, or while
  // more items became joinable for less than kRejoinAfter frames, an older joined layer serves
  // when all its items can still move ahead (the newly joinable ones are drawn in their place):
  // pieces that come to rest one after another do not redraw the layer each time.
  std::pair<SDL_Texture*, size_t> PickLayer(size_t still) {
    std::vector<char>& all = marksAll;
    Joinable(still, nullptr, all);
    uint64_t signature = stillSignature * 1099511628211ull;
    std::vector<uint64_t> items;
    for (size_t i = still; i < list.items.size(); ++i)
      if (all[i]) items.push_back(hashes[i]), signature = (signature ^ hashes[i]) * 1099511628211ull;
    if (items.empty()) {
      pendingFrames = 0;
      return {stillTexture, MoveJoined(still, all)};
    }
    const bool sized = joinedTexture && joinedW == stillW && joinedH == stillH && joinedBase == stillSignature;
    if (sized && signature == joinedSignature) return {joinedTexture, MoveJoined(still, all)};
    if (signature != pendingSignature) pendingSignature = signature, pendingFrames = 0;
    ++pendingFrames;
    bool older = sized && !joinedItems.empty() && Joinable(still, &joinedItems, marksOlder);
    if (older) {
      // Worth its own layer at once when what the older one lacks covers a tenth of the screen.
      double lacking = 0;
      for (size_t i = still; i < list.items.size(); ++i)
        if (all[i] && !marksOlder[i])
          lacking += static_cast<double>(JoinBounds(list.items[i]).w) * JoinBounds(list.items[i]).h;
      if (lacking > 0.1 * options.logicalSize.x * options.logicalSize.y) older = false;
    }
    if (pendingFrames >= kJoinAfter && (!older || pendingFrames >= kRejoinAfter)) {
      const size_t from = MoveJoined(still, all);
      if (!LayerTexture(joinedTexture, joinedW, joinedH, stillW, stillH) ||
          SDL_SetRenderTarget(renderer, joinedTexture) != 0) {
        joinedSignature = 0, joinedItems.clear();
        return {stillTexture, still};
      }
      SDL_RenderCopy(renderer, stillTexture, nullptr, nullptr);
      pixels += static_cast<double>(stillW) * stillH;
      const float w = static_cast<float>(stillW), h = static_cast<float>(stillH);
      DrawItems(still, from, {0, 0, w, h}, {w, h}, true);
      SDL_SetRenderTarget(renderer, nullptr);
      joinedSignature = signature, joinedBase = stillSignature, joinedItems = std::move(items);
      return {joinedTexture, from};
    }
    if (older) return {joinedTexture, MoveJoined(still, marksOlder)};
    return {stillTexture, MoveJoined(still, all)};
  }

  void Paint() {
    ++frame;
    Rect vp = Viewport();
    Vec2 out = Output();
    pixels = 0;
    size_t still = 0;
    while (still < list.items.size() && list.items[still].still) ++still;
    if (still > 0 && SDL_RenderTargetSupported(renderer) && PaintStill(still, vp)) {
      MarkSettled(still);
      const auto [layer, from] = PickLayer(still);
      // The still layer hides the whole viewport: only letterbox bars are cleared.
      Background(vp, out, true);
      const SDL_Rect dst{int(vp.x), int(vp.y), stillW, stillH};
      SDL_RenderCopy(renderer, layer, nullptr, &dst);
      pixels += static_cast<double>(stillW) * stillH;
      DrawItems(from, list.items.size(), vp, out, true);
    } else {
      DrawItems(0, list.items.size(), vp, out, false);
    }
    if (frame % 60 == 0) Evict();
  }
};

std::unique_ptr<SdlBackend> SdlBackend::Create(const SdlBackendOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("SDL video cannot start: ") + SDL_GetError());
    return nullptr;
  }
  // Without gamepad support the game still plays with the mouse and keys.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::Warning(std::string("No gamepad support: ") + SDL_GetError());
  // Touches arrive as mouse events (the mouse is the touch); the mouse must not echo as touches.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, "1", SDL_HINT_OVERRIDE);
#ifdef __GLIBC__
  // Pixel buffers (decoded images, rasters, a software renderer's textures) are large and come
  // and go with scenes: from a fixed size up they get their own mappings, which go back to the
  // system when freed, instead of raising glibc's threshold and staying in the heap.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  Uint32 flags = (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN) | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  int width = std::max(1, options.width), height = std::max(1, options.height);
  SDL_Rect usable{};
  if (options.fitToDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 &&
      height > usable.h * 9 / 10) {
    // A window taller than the screen would hide its bottom edge (and the board's last row).
    height = std::max(100, usable.h * 9 / 10);
    width = std::max(100, height * 9 / 16);
  }
  impl->windowed = {float(width), float(height)};
  impl->window =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!impl->window) {
    Log::Error(std::string("SDL window cannot open: ") + SDL_GetError());
    return nullptr;
  }
  if (!options.softwareRenderer) {
    Uint32 rflags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    impl->renderer = SDL_CreateRenderer(impl->window, -1, rflags);
    if (!impl->renderer)
      Log::Warning(std::string("No accelerated renderer (") + SDL_GetError() + "), using the software renderer");
  }
  if (!impl->renderer) {
    // The software renderer draws into the window's surface; without this hint SDL may still
    // show that surface through an OpenGL texture (a GL context and its memory for nothing).
    // Wayland has no window surface of its own: there the surface can only be shown through a
    // texture, and with the hint the renderer would not start at all (SDL decides this once).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string_view(driver) != "wayland") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    impl->software = true;
  }
  if (!impl->renderer) {
    Log::Error(std::string("SDL renderer cannot start: ") + SDL_GetError());
    return nullptr;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(impl->renderer, &info) == 0) {
    impl->rendererName = info.name ? info.name : "";
    impl->software = impl->software || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  }
  Vec2 out = impl->Output();
  Log::Info("Window " + std::to_string(width) + "x" + std::to_string(height) +
            (options.fullscreen ? " (fullscreen)" : "") + ", " + std::to_string(int(out.x)) + "x" +
            std::to_string(int(out.y)) + " pixels, renderer " + impl->rendererName);
  return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(impl)));
}

bool SdlBackend::GraphicsDevicePresent() {
  std::error_code ec;
  if (std::filesystem::exists("/dev/nvidia0", ec)) return true;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
  }
  return false;
}

SdlBackend::SdlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlBackend::~SdlBackend() = default;

Vec2 SdlBackend::ScreenSize() const { return impl_->options.logicalSize; }
Vec2 SdlBackend::WindowPixelSize() const { return impl_->Output(); }
Rect SdlBackend::Viewport() const { return impl_->Viewport(); }
float SdlBackend::PixelScale() const { return impl_->Scale(); }
const char* SdlBackend::RendererName() const { return impl_->rendererName.c_str(); }
void SdlBackend::SetWindowSize(int width, int height) {
  SDL_SetWindowSize(impl_->window, std::max(1, width), std::max(1, height));
  if (!Fullscreen()) impl_->windowed = {float(std::max(1, width)), float(std::max(1, height))};
  // The software renderer resizes its surface when it sees the size event.
  SDL_PumpEvents();
}
void SdlBackend::SetFullscreen(bool fullscreen) {
  if (fullscreen == Fullscreen()) return;
  if (SDL_SetWindowFullscreen(impl_->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(std::string("Cannot switch fullscreen: ") + SDL_GetError());
    return;
  }
  if (!fullscreen) SDL_SetWindowSize(impl_->window, int(impl_->windowed.x), int(impl_->windowed.y));
  impl_->mustRedraw = true;
  SDL_PumpEvents();
}
bool SdlBackend::Fullscreen() const {
  return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}
Vec2 SdlBackend::WindowedSize() const { return impl_->windowed; }
bool SdlBackend::Minimized() const {
  return impl_->outOfSight || (SDL_GetWindowFlags(impl_->window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}
uint32_t SdlBackend::WindowId() const { return SDL_GetWindowID(impl_->window); }
void SdlBackend::PushGamepad(Runtime&, PadButton button) {
  static const std::map<PadButton, SDL_GameControllerButton> sdl{{PadButton::A, SDL_CONTROLLER_BUTTON_A},
                                                                 {PadButton::B, SDL_CONTROLLER_BUTTON_B},
                                                                 {PadButton::Start, SDL_CONTROLLER_BUTTON_START},
                                                                 {PadButton::Up, SDL_CONTROLLER_BUTTON_DPAD_UP},
                                                                 {PadButton::Down, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
                                                                 {PadButton::Left, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
                                                                 {PadButton::Right, SDL_CONTROLLER_BUTTON_DPAD_RIGHT}};
  for (Uint32 type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.which = -1;  // no device: a synthetic press
    e.cbutton.button = static_cast<Uint8>(sdl.at(button));
    e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.cbutton.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
  }
}
int SdlBackend::GamepadCount() const { return static_cast<int>(impl_->gamepads.size()); }
bool SdlBackend::WaitForEvents(double seconds) {
  const int ms = static_cast<int>(std::clamp(seconds * 1000.0, 0.0, 1000.0));
  // With a joystick attached SDL waits by looking every millisecond (about 2 % of a core on its
  // own); looking every kPadLookMs costs a fifth of that, and input is still seen within half a frame.
  constexpr Uint32 kPadLookMs = 8;
  if (SDL_NumJoysticks() <= 0) return SDL_WaitEventTimeout(nullptr, ms) == 1;
  const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(ms);
  for (;;) {
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return true;
    const Uint64 now = SDL_GetTicks64();
    if (now >= end) return false;
    SDL_Delay(static_cast<Uint32>(std::min<Uint64>(kPadLookMs, end - now)));
  }
}
bool SdlBackend::StatsVisible() const { return impl_->statsVisible; }
void SdlBackend::SetStatsVisible(bool visible) { impl_->statsVisible = visible; }

Vec2 SdlBackend::WindowToLogical(Vec2 w) const {
  // Mouse coordinates are in window points; the renderer may have more pixels (high DPI).
  int ww = 0, wh = 0;
  SDL_GetWindowSize(impl_->window, &ww, &wh);
  Vec2 out = impl_->Output();
  Vec2 px{ww > 0 ? w.x * out.x / ww : w.x, wh > 0 ? w.y * out.y / wh : w.y};
  Rect vp = impl_->Viewport();
  float s = impl_->Scale();
  return {(px.x - vp.x) / s, (px.y - vp.y) / s};
}

Vec2 SdlBackend::LogicalToWindow(Vec2 l) const {
  Rect vp = impl_->Viewport();
  float s = impl_->Scale();
  return {vp.x + l.x * s, vp.y + l.y * s};
}

void SdlBackend::PollEvents(Runtime& rt) {
  SDL_Event e;
  Input& in = rt.GetInput();
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        rt.Quit();
        break;
      case SDL_WINDOWEVENT:
        // Focus stands for the app's foreground on a phone: timers rebuilt from the clock on return.
        // A minimised window is in the background too, focused or not.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED)
          rt.NotifyFocus(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
          rt.NotifyFocus(false);
        // Out of sight from the window's own events too: they come before its flags change.
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
          impl_->outOfSight = true;
        if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
            e.window.event == SDL_WINDOWEVENT_MAXIMIZED || e.window.event == SDL_WINDOWEVENT_EXPOSED)
          impl_->outOfSight = false;
        // What was shown may be gone (uncovered, resized, restored): the next frame draws.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
          impl_->mustRedraw = true;
        // The size the player chose, kept apart from the fullscreen size for the next start.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !Fullscreen() && !Minimized())
          impl_->windowed = {float(e.window.data1), float(e.window.data2)};
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        // Texture contents drawn by us are gone: the still layer is drawn again.
        impl_->stillSignature = impl_->joinedSignature = 0;
        impl_->joinedItems.clear();
        impl_->mustRedraw = true;
        break;
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
          const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
          if (impl_->gamepads.count(id)) {
            SDL_GameControllerClose(pad);
          } else {
            impl_->gamepads[id] = pad;
            const char* name = SDL_GameControllerName(pad);
            Log::Info(std::string("Gamepad connected: ") + (name ? name : "unnamed"));
          }
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = impl_->gamepads.find(e.cdevice.which); it != impl_->gamepads.end()) {
          SDL_GameControllerClose(it->second);
          impl_->gamepads.erase(it);
          Log::Info("Gamepad disconnected");
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN: {
        std::optional<PadButton> b;
        switch (e.cbutton.button) {
          case SDL_CONTROLLER_BUTTON_A:
            b = PadButton::A;
            break;
          case SDL_CONTROLLER_BUTTON_B:
          case SDL_CONTROLLER_BUTTON_BACK:
            b = PadButton::B;
            break;
          case SDL_CONTROLLER_BUTTON_START:
            b = PadButton::Start;
            break;
          case SDL_CONTROLLER_BUTTON_DPAD_UP:
            b = PadButton::Up;
            break;
          case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            b = PadButton::Down;
            break;
          case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            b = PadButton::Left;
            break;
          case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            b = PadButton::Right;
            break;
          default:
            break;
        }
        if (b) {
          in.NoteDevice(InputDevice::Gamepad);
          in.Gamepad(*b);
        }
        break;
      }
      case SDL_CONTROLLERAXISMOTION: {
        if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) break;
        // Past half-way is a push; it counts again only after coming back within a quarter.
        constexpr int kPush = 16384, kRelease = 8192;
        int& was = impl_->stick[{e.caxis.which, e.caxis.axis}];
        const int v = e.caxis.value;
        const int now = v >= kPush ? 1 : v <= -kPush ? -1 : (std::abs(v) < kRelease ? 0 : was);
        if (now != 0 && now != was) {
          const bool x = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
          in.NoteDevice(InputDevice::Gamepad);
          in.Gamepad(x ? (now < 0 ? PadButton::Left : PadButton::Right) : (now < 0 ? PadButton::Up : PadButton::Down));
        }
        was = now;
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        in.NoteDevice(InputDevice::Pointer);
        if (e.button.button == SDL_BUTTON_LEFT) in.PointerDown(WindowToLogical({float(e.button.x), float(e.button.y)}));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) in.PointerUp(WindowToLogical({float(e.button.x), float(e.button.y)}));
        break;
      case SDL_MOUSEWHEEL:
        in.Wheel(static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
        break;
      case SDL_MOUSEMOTION:
        in.NoteDevice(InputDevice::Pointer);
        in.PointerMove(WindowToLogical({float(e.motion.x), float(e.motion.y)}));
        break;
      case SDL_KEYDOWN: {
        if (e.key.repeat) break;
        Key k = Key::Other;
        switch (e.key.keysym.sym) {
          case SDLK_ESCAPE:
          case SDLK_AC_BACK:
            k = Key::Back;
            break;
          case SDLK_F3:
            k = Key::F3;
            impl_->statsVisible = !impl_->statsVisible;
            break;
          case SDLK_F11:
            SetFullscreen(!Fullscreen());
            break;
          case SDLK_LEFT:
            k = Key::Left;
            break;
          case SDLK_RIGHT:
            k = Key::Right;
            break;
          case SDLK_UP:
            k = Key::Up;
            break;
          case SDLK_DOWN:
            k = Key::Down;
            break;
          case SDLK_RETURN:
          case SDLK_KP_ENTER:
            k = Key::Enter;
            break;
          case SDLK_SPACE:
            k = Key::Space;
            break;
          default:
            break;
        }
        in.NoteDevice(InputDevice::Keyboard);
        in.KeyDown(k);
        break;
      }
      default:
        break;
    }
  }
}

void SdlBackend::Render(Runtime& rt) {
  // Frames are paced by the program's loop, not here.
  impl_->cost = {};
  // Nobody sees a minimised or hidden window: nothing is built or drawn until it comes back, and
  // then the current picture is drawn at once (restoring asks for a redraw).
  if (Minimized()) return;
  impl_->BuildList(rt);
  // Nothing on screen changed: the last frame stays presented and nothing is drawn. An item
  // counts as moved once it stands a whole output pixel away from where it was last drawn, so
  // several slow drifts redraw together, not each on its own pixel crossings.
  const uint64_t signature = impl_->Signature(0, impl_->list.items.size(), false);
  if (!impl_->mustRedraw && signature == impl_->shownSignature && !impl_->MovedSinceShown()) return;
  // Noted before Paint, which reorders the list (steady items join the pre-drawn layer): the next
  // frame's list comes in the order it was built.
  impl_->NoteShownOrigins();
  impl_->Paint();
  const double wallStart = MonotonicMs(), cpuStart = ThreadCpuMs();
  SDL_RenderPresent(impl_->renderer);
  impl_->cost.presentMs = MonotonicMs() - wallStart;
  impl_->cost.presentCpuMs = ThreadCpuMs() - cpuStart;
  const Vec2 out = impl_->Output();
  impl_->cost.screens = out.x * out.y > 0 ? impl_->pixels / (static_cast<double>(out.x) * out.y) : 0;
  impl_->shownSignature = signature;
  impl_->mustRedraw = false;
}

PresentCost SdlBackend::LastPresentCost() const { return impl_->cost; }

bool SdlBackend::Screenshot(const std::string& path) {
  Runtime* rt = Runtime::Current();
  if (!rt) {
    Log::Warning("Screenshot: no runtime to draw");
    return false;
  }
  // Drawn again and read back before any present: after a present the back buffer is undefined.
  impl_->Draw(*rt);
  Vec2 out = impl_->Output();
  int w = static_cast<int>(out.x), h = static_cast<int>(out.y);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    Log::Warning(std::string("Screenshot: ") + SDL_GetError());
    return false;
  }
  bool ok = SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
  if (ok) ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok)
    Log::Warning("Screenshot: cannot save \"" + path + "\": " + SDL_GetError());
  else
    Log::Info("Screenshot saved: " + path);
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace Engine
