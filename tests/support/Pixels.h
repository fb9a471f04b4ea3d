// Reading pixels of screenshots in window tests.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <string>

namespace TestSupport {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// Converts the whole surface on every call, so any source format can be read as 32-bit words. The
// pitch is in bytes, hence the division by 4. The point must lie inside the surface, and alpha is
// dropped.
inline Rgb PixelAt(SDL_Surface* s, int x, int y) {
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  Uint32 v = static_cast<Uint32*>(c->pixels)[y * (c->pitch / 4) + x];
  Uint8 r, g, b, a;
  SDL_GetRGBA(v, c->format, &r, &g, &b, &a);
  SDL_FreeSurface(c);
  return {r, g, b};
}

// Share of pixels (0..1) that differ between two PNG files of one size; -1 when either is unreadable.
inline double ChangedShare(const std::string& a, const std::string& b) {
  SDL_Surface* sa = IMG_Load(a.c_str());
  SDL_Surface* sb = IMG_Load(b.c_str());
  double share = -1;
  // Images of different sizes also leave the result at -1.
  if (sa && sb && sa->w == sb->w && sa->h == sb->h) {
    SDL_Surface* ca = SDL_ConvertSurfaceFormat(sa, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Surface* cb = SDL_ConvertSurfaceFormat(sb, SDL_PIXELFORMAT_ARGB8888, 0);
    long changed = 0;
    // Whole ARGB words are compared, so a difference in alpha alone, or of one step in one
    // channel, counts as a changed pixel. 50 such pixels in a 100x100 image give 0.005.
    for (int y = 0; y < ca->h; ++y)
      for (int x = 0; x < ca->w; ++x)
        changed += static_cast<Uint32*>(ca->pixels)[y * (ca->pitch / 4) + x] !=
                   static_cast<Uint32*>(cb->pixels)[y * (cb->pitch / 4) + x];
    share = static_cast<double>(changed) / (static_cast<double>(ca->w) * ca->h);
    SDL_FreeSurface(ca);
    SDL_FreeSurface(cb);
  }
  if (sa) SDL_FreeSurface(sa);
  if (sb) SDL_FreeSurface(sb);
  return share;
}

}  // namespace TestSupport
