/* Rasterises SVG files to PNG at a fixed pixel size with the game's own SVG loader, for art that
 * is drawn too large to rasterise while the game runs (the map's scenery strips).
 *
 *   bake-svg WIDTH HEIGHT OUT_DIR FILE.svg...     writes OUT_DIR/<name>.png for each file
 */
#include <SDL.h>
#include <SDL_image.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc < 5 || strcmp(argv[1], "--help") == 0) {
    fprintf(argc < 5 ? stderr : stdout, "usage: bake-svg WIDTH HEIGHT OUT_DIR FILE.svg...\n");
    return argc < 5 ? 2 : 0;
  }
  int w = atoi(argv[1]), h = atoi(argv[2]);
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
    fprintf(stderr, "bake-svg: bad size %sx%s\n", argv[1], argv[2]);
    return 2;
  }
  int status = 0;
  for (int i = 4; i < argc; ++i) {
    SDL_RWops* rw = SDL_RWFromFile(argv[i], "rb");
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : NULL;
    if (rw) SDL_RWclose(rw);
    if (!s) {
      fprintf(stderr, "bake-svg: %s: %s\n", argv[i], SDL_GetError());
      status = 1;
      continue;
    }
    const char* base = strrchr(argv[i], '/');
    base = base ? base + 1 : argv[i];
    char out[4096];
    int n = snprintf(out, sizeof out, "%s/%.*s.png", argv[3], (int)(strlen(base) > 4 ? strlen(base) - 4 : strlen(base)),
                     base);
    if (n <= 0 || n >= (int)sizeof out || IMG_SavePNG(s, out) != 0) {
      fprintf(stderr, "bake-svg: cannot write %s: %s\n", out, SDL_GetError());
      status = 1;
    }
    SDL_FreeSurface(s);
  }
  return status;
}
