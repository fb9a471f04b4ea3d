// Renders the application icon (an SVG) to a square PNG of one size: the hicolor theme's fixed
// sizes are made at build time from the one drawing, so they never drift from it.
//   brightvale-icon-render ICON.svg SIZE OUT.png
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[1]) == "--help") {
    std::fprintf(argc == 2 ? stdout : stderr, "usage: brightvale-icon-render ICON.svg SIZE OUT.png\n");
    return argc == 2 ? 0 : 2;
  }
  const int size = std::atoi(argv[2]);
  if (size < 1 || size > 4096) {
    std::fprintf(stderr, "brightvale-icon-render: SIZE must be 1..4096, not \"%s\"\n", argv[2]);
    return 2;
  }
  SDL_RWops* rw = SDL_RWFromFile(argv[1], "rb");
  SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, size, size) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!s) {
    std::fprintf(stderr, "brightvale-icon-render: cannot render %s: %s\n", argv[1], SDL_GetError());
    return 1;
  }
  const int rc = IMG_SavePNG(s, argv[3]);
  SDL_FreeSurface(s);
  if (rc != 0) {
    std::fprintf(stderr, "brightvale-icon-render: cannot write %s: %s\n", argv[3], SDL_GetError());
    return 1;
  }
  return 0;
}
