// One PNG that tiles a run's screenshots as thumbnails with a caption under each, so a whole road
// through the game can be looked at in one picture. SDL_image reads and writes the files and
// SDL_ttf draws the captions (without a usable font the thumbnails come without captions).
//
//   std::string error;
//   if (!TestSupport::MakeContactSheet(shots, "sheet.png", error)) ADD_FAILURE() << error;
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

struct SheetShot {
  std::string file;
  std::string caption;
};

struct SheetLayout {
  int columns = 8;
  int thumbWidth = 150;  // thumbnails keep the screenshots' aspect
  int gap = 8;
  int captionHeight = 30;  // two lines of small text
  std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  int fontSize = 11;
};

namespace detail {

// Draws text centred in the box, wrapped at the box's width, over two lines at most.
inline void DrawCaption(SDL_Surface* sheet, TTF_Font* font, const std::string& text, SDL_Rect box) {
  if (!font || text.empty()) return;
  SDL_Surface* line =
      TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{40, 40, 48, 255}, static_cast<Uint32>(box.w));
  if (!line) return;
  SDL_Rect src{0, 0, std::min(line->w, box.w), std::min(line->h, box.h)};
  SDL_Rect dst{box.x + (box.w - src.w) / 2, box.y, src.w, src.h};
  SDL_BlitSurface(line, &src, sheet, &dst);
  SDL_FreeSurface(line);
}

}  // namespace detail

// Writes the sheet to out; false with a reason when no shot could be read or the PNG not written.
inline bool MakeContactSheet(const std::vector<SheetShot>& shots, const std::string& out, std::string& error,
                             const SheetLayout& layout = {}) {
  std::vector<SDL_Surface*> images;
  int thumbHeight = 0;
  for (const SheetShot& s : shots) {
    SDL_Surface* img = IMG_Load(s.file.c_str());
    if (img && thumbHeight == 0) thumbHeight = img->h * layout.thumbWidth / std::max(1, img->w);
    images.push_back(img);
  }
  if (thumbHeight == 0) {
    for (SDL_Surface* i : images)
      if (i) SDL_FreeSurface(i);
    error = "no screenshot could be read";
    return false;
  }
  const int count = static_cast<int>(shots.size());
  const int columns = std::min(layout.columns, count);
  const int rows = (count + columns - 1) / columns;
  const int cellW = layout.thumbWidth + layout.gap, cellH = thumbHeight + layout.captionHeight + layout.gap;
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, columns * cellW + layout.gap, rows * cellH + layout.gap, 32,
                                                      SDL_PIXELFORMAT_RGB888);
  if (!sheet) {
    error = SDL_GetError();
    return false;
  }
  SDL_FillRect(sheet, nullptr, SDL_MapRGB(sheet->format, 236, 236, 240));
  const bool ttf = TTF_WasInit() > 0 || TTF_Init() == 0;
  TTF_Font* font = ttf ? TTF_OpenFont(layout.font.c_str(), layout.fontSize) : nullptr;
  for (int i = 0; i < count; ++i) {
    const int x = layout.gap + (i % columns) * cellW, y = layout.gap + (i / columns) * cellH;
    SDL_Rect thumb{x, y, layout.thumbWidth, thumbHeight};
    if (SDL_Surface* img = images[static_cast<size_t>(i)]) {
      SDL_Surface* rgb = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGB888, 0);
      if (rgb) {
        SDL_BlitScaled(rgb, nullptr, sheet, &thumb);
        SDL_FreeSurface(rgb);
      }
    } else {
      SDL_FillRect(sheet, &thumb, SDL_MapRGB(sheet->format, 200, 60, 60));  // unreadable: a red tile
    }
    detail::DrawCaption(sheet, font, shots[static_cast<size_t>(i)].caption,
                        {x, y + thumbHeight + 2, layout.thumbWidth, layout.captionHeight - 2});
  }
  if (font) TTF_CloseFont(font);
  for (SDL_Surface* i : images)
    if (i) SDL_FreeSurface(i);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(out).parent_path(), ec);
  const bool saved = IMG_SavePNG(sheet, out.c_str()) == 0;
  if (!saved) error = std::string("the sheet could not be written: ") + IMG_GetError();
  SDL_FreeSurface(sheet);
  return saved;
}

}  // namespace TestSupport
