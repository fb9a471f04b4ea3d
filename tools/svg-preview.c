/* svg-preview: rasterise SVG sprites with the same loader the game uses
 * (SDL2_image, IMG_LoadSizedSVG_RW) and lay them out on one contact sheet.
 *
 * Build: cc tools/svg-preview.c $(pkg-config --cflags --libs sdl2 SDL2_image) -o /tmp/svg-preview
 * Usage: svg-preview [--grey] [--mono] [--columns N] OUT.png SIZE file1.svg [file2.svg ...]
 *
 * Each file is rendered SIZE px high, its width following the file's own
 * aspect ratio, so what the sheet shows is what the game will draw. */

#include <SDL.h>
#include <SDL_image.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Loads every picture before laying anything out, because the sheet size depends on how many
   loaded and how wide the widest is. A first pass over the pictures then measures the rows, and a
   second pass with the same wrapping rule draws them, so the two must be changed together. A file
   that failed stays as a NULL entry in pics, which both passes skip. Pictures and sheet are all
   RGBA32, which the greyscale step relies on when it indexes bytes. */
#define SHEET_GAP 8
/* Limit for each side in pixels; at 4 bytes per pixel a full 16384 x 16384 sheet already takes 1
   GiB. */
#define MAX_SHEET_SIDE 16384

static void PrintHelp(FILE *out)
{
    fprintf(out,
            "usage: svg-preview [options] OUT.png SIZE file1.svg [file2.svg ...]\n"
            "\n"
            "Rasterises each SVG with SDL2_image at SIZE pixels high (the width keeps\n"
            "the file's aspect ratio) and writes all of them onto one contact sheet PNG.\n"
            "\n"
            "options:\n"
            "  --grey        mid-grey background instead of the checkerboard\n"
            "  --mono        draw the pictures in greyscale (luma), to check that\n"
            "                pieces differ by shape and lightness, not by hue alone\n"
            "  --columns N   square slots per row (default: about a square sheet);\n"
            "                wide pictures take as many slots as they need\n"
            "  --help        show this text\n"
            "\n"
            "A file that does not load is reported and left out; the exit status is 1\n"
            "when any file failed, 2 on bad arguments.\n");
}

/* Parses a positive int in [1, max]; returns 0 when the text is not one. */
static int ParsePositive(const char *text, int max)
{
    char *end = NULL;
    long value = strtol(text, &end, 10);
    /* end == text catches text without digits, and *end catches trailing characters, so "64px"
       gives 0. A number too big for long is clamped by strtol to LONG_MAX and fails the max test. */
    if (end == text || *end != '\0' || value < 1 || value > max)
        return 0;
    return (int)value;
}

/* Renders at the given height; a width of 0 makes the loader keep the
 * file's aspect ratio, exactly as the game does. */
static SDL_Surface *LoadSvgAtHeight(const char *path, int height)
{
    SDL_RWops *rw = SDL_RWFromFile(path, "rb");
    if (!rw)
        return NULL;
    SDL_Surface *raw = IMG_LoadSizedSVG_RW(rw, 0, height);
    /* The loader does not close the stream, so it is closed here whether or not loading worked. */
    SDL_RWclose(rw);
    if (!raw)
        return NULL;
    /* RGBA32 fixes the byte order in memory as R, G, B, A on any CPU. If the conversion fails the
       result is NULL, which the caller treats like a file that did not load. The caller owns the
       returned surface. */
    SDL_Surface *rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    return rgba;
}

/* Rec. 601 luma, the usual stand-in for how light a colour looks. */
static void ToGreyscale(SDL_Surface *pic)
{
    SDL_LockSurface(pic);
    for (int y = 0; y < pic->h; ++y) {
        /* Rows are stepped by pitch, not by w * 4, since a surface may pad its rows. */
        Uint8 *row = (Uint8 *)pic->pixels + (size_t)y * (size_t)pic->pitch;
        for (int x = 0; x < pic->w; ++x) {
            Uint8 *px = row + x * 4;
            /* The weights add up to 1000, so white stays 255 and the result always fits a byte;
               pure red gives 299 * 255 / 1000 = 76. The alpha byte px[3] is left alone, so the
               shape's edges still blend. */
            Uint8 luma = (Uint8)((299 * px[0] + 587 * px[1] + 114 * px[2]) / 1000);
            px[0] = px[1] = px[2] = luma;
        }
    }
    SDL_UnlockSurface(pic);
}

static void FillBackground(SDL_Surface *sheet, int grey)
{
    const int cell = 8;
    Uint32 light = SDL_MapRGBA(sheet->format, 200, 200, 200, 255);
    Uint32 dark = SDL_MapRGBA(sheet->format, 150, 150, 150, 255);
    Uint32 mid = SDL_MapRGBA(sheet->format, 128, 128, 128, 255);
    if (grey) {
        SDL_FillRect(sheet, NULL, mid);
        return;
    }
    for (int y = 0; y < sheet->h; y += cell) {
        for (int x = 0; x < sheet->w; x += cell) {
            SDL_Rect r = {x, y, cell, cell};
            /* The parity of column plus row picks the shade: the cell at (8, 0) gives 1 and is
               dark, the one at (8, 8) gives 2 and is light. SDL_FillRect clips cells that stick
               out past the sheet's edge. */
            SDL_FillRect(sheet, &r, ((x / cell + y / cell) & 1) ? dark : light);
        }
    }
}

int main(int argc, char **argv)
{
    int grey = 0;
    int mono = 0;
    /* 0 means "not given"; ParsePositive cannot return it for a valid number, so the automatic
       choice below can test for it. */
    int columns = 0;
    int argi = 1;

    /* Stops at the first argument without a leading "--", so options must come before OUT.png. */
    for (; argi < argc && argv[argi][0] == '-' && argv[argi][1] == '-'; ++argi) {
        if (strcmp(argv[argi], "--help") == 0) {
            PrintHelp(stdout);
            return 0;
        } else if (strcmp(argv[argi], "--grey") == 0) {
            grey = 1;
        } else if (strcmp(argv[argi], "--mono") == 0) {
            mono = 1;
        } else if (strcmp(argv[argi], "--columns") == 0 && argi + 1 < argc) {
            columns = ParsePositive(argv[++argi], 1000);
            if (!columns) {
                fprintf(stderr, "svg-preview: --columns needs a number from 1 to 1000\n");
                return 2;
            }
        } else {
            fprintf(stderr, "svg-preview: unknown option %s (see --help)\n", argv[argi]);
            return 2;
        }
    }
    /* OUT.png, SIZE and at least one SVG must remain, which also keeps count at 1 or more. */
    if (argc - argi < 3) {
        PrintHelp(stderr);
        return 2;
    }

    const char *outPath = argv[argi];
    int size = ParsePositive(argv[argi + 1], 4096);
    if (!size) {
        fprintf(stderr, "svg-preview: SIZE must be a number from 1 to 4096, got '%s'\n", argv[argi + 1]);
        return 2;
    }
    char **files = argv + argi + 2;
    int count = argc - argi - 2;

    /* No subsystem is requested: the tool works on surfaces in memory and opens no window. */
    if (SDL_Init(0) != 0) {
        fprintf(stderr, "svg-preview: SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    /* Only a warning, because a real problem with PNG output is reported when the sheet is saved. */
    if (!(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG))
        fprintf(stderr, "svg-preview: warning: PNG support reports: %s\n", IMG_GetError());

    SDL_Surface **pics = calloc((size_t)count, sizeof *pics);
    if (!pics) {
        fprintf(stderr, "svg-preview: out of memory\n");
        return 1;
    }

    int failed = 0;
    int loaded = 0;
    int widest = 0;
    for (int i = 0; i < count; ++i) {
        pics[i] = LoadSvgAtHeight(files[i], size);
        if (!pics[i]) {
            fprintf(stderr, "svg-preview: cannot render %s: %s\n", files[i], IMG_GetError());
            failed = 1;
            continue;
        }
        if (mono)
            ToGreyscale(pics[i]);
        if (pics[i]->w > widest)
            widest = pics[i]->w;
        ++loaded;
    }
    /* Every entry is NULL here, so only the array itself needs freeing. */
    if (!loaded) {
        fprintf(stderr, "svg-preview: nothing rendered, no sheet written\n");
        free(pics);
        SDL_Quit();
        return 1;
    }

    if (!columns) {
        columns = 1;
        /* Finds the smallest square that holds the pictures: 5 loaded files give 3 columns, since
           2 * 2 is less than 5. */
        while (columns * columns < loaded)
            ++columns;
    }
    /* Pictures flow left to right in rows of about `columns` square slots; a
     * wide one (a beam, a word) takes as many slots as it needs. */
    long rowLimit = (long)columns * (size + SHEET_GAP);
    /* Widens the row so that the widest picture fits on the sheet. With SIZE 64 and 3 columns the
       limit is 3 * 72 = 216, but a 300 px wide picture raises it to 308. */
    if (rowLimit < widest + SHEET_GAP)
        rowLimit = widest + SHEET_GAP;
    long sheetW = rowLimit + SHEET_GAP;
    long sheetH = SHEET_GAP + size + SHEET_GAP;
    long penX = 0;
    for (int i = 0; i < count; ++i) {
        if (!pics[i])
            continue;
        /* The penX > 0 test keeps a picture that starts a row from wrapping again and leaving an
           empty row. At limit 216, three 64 px squares start at 0, 72 and 144; a fourth would end
           at 280, so it wraps and sheetH grows by 72. */
        if (penX > 0 && penX + pics[i]->w > rowLimit) {
            penX = 0;
            sheetH += size + SHEET_GAP;
        }
        penX += pics[i]->w + SHEET_GAP;
    }
    /* Tested while the sizes are still long, before they are cast to int for SDL. */
    if (sheetW > MAX_SHEET_SIDE || sheetH > MAX_SHEET_SIDE) {
        fprintf(stderr, "svg-preview: sheet would be %ldx%ld px, too large; use a smaller SIZE or fewer files\n",
                sheetW, sheetH);
        /* Entries for failed files are NULL, which SDL_FreeSurface ignores. */
        for (int i = 0; i < count; ++i)
            SDL_FreeSurface(pics[i]);
        free(pics);
        SDL_Quit();
        return 2;
    }

    SDL_Surface *sheet = SDL_CreateRGBSurfaceWithFormat(0, (int)sheetW, (int)sheetH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!sheet) {
        fprintf(stderr, "svg-preview: cannot create sheet: %s\n", SDL_GetError());
        for (int i = 0; i < count; ++i)
            SDL_FreeSurface(pics[i]);
        free(pics);
        SDL_Quit();
        return 1;
    }
    FillBackground(sheet, grey);

    penX = 0;
    long penY = 0;
    for (int i = 0; i < count; ++i) {
        if (!pics[i])
            continue;
        if (penX > 0 && penX + pics[i]->w > rowLimit) {
            penX = 0;
            penY += size + SHEET_GAP;
        }
        SDL_Rect dst;
        dst.x = (int)(SHEET_GAP + penX);
        /* Centres the picture vertically in its row if its height differs from SIZE: one 10 px
           shorter sits 5 px lower. */
        dst.y = (int)(SHEET_GAP + penY + (size - pics[i]->h) / 2);
        dst.w = pics[i]->w;
        dst.h = pics[i]->h;
        /* Blending lets the background show through transparent parts, so the background must
           already be filled. */
        SDL_SetSurfaceBlendMode(pics[i], SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(pics[i], NULL, sheet, &dst);
        penX += pics[i]->w + SHEET_GAP;
        /* Each picture is freed once drawn, leaving just the array to free after the loop. */
        SDL_FreeSurface(pics[i]);
    }
    free(pics);

    if (IMG_SavePNG(sheet, outPath) != 0) {
        fprintf(stderr, "svg-preview: cannot write %s: %s\n", outPath, IMG_GetError());
        failed = 1;
    } else {
        printf("%s: %d of %d files, %dx%d px\n", outPath, loaded, count, sheet->w, sheet->h);
    }
    SDL_FreeSurface(sheet);
    IMG_Quit();
    SDL_Quit();
    /* Still 1 if some input failed to load, even though the sheet with the others was written. */
    return failed;
}
