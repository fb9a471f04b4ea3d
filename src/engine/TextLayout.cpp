#include "engine/TextLayout.h"

#include <SDL_ttf.h>
#include <thai/thbrk.h>
#include <thai/thwbrk.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "engine/Log.h"

namespace Engine {
namespace {

// A font file name with this suffix opens the file with SDL_ttf's synthetic bold.
constexpr const char* kEmboldened = "#bold";

struct FontState {
  std::string bold = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
  std::string regular = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf";
  // DejaVu: Cyrillic letters, symbols; Droid: Chinese and Japanese; Loma: Thai (shaped by HarfBuzz
  // inside SDL_ttf, which places the marks above and below their consonant).
  std::vector<std::string> fallbacks{"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                     "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
                                     "/usr/share/fonts/truetype/tlwg/Loma-Bold.ttf"};
  // Bold text (titles, buttons: the rounded font's bold) takes the CJK fallback emboldened, so
  // Chinese and Japanese titles carry the same weight as the Latin ones beside them.
  std::vector<std::string> boldFallbacks{
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
      "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf" + std::string(kEmboldened),
      "/usr/share/fonts/truetype/tlwg/Loma-Bold.ttf"};
  std::map<std::pair<std::string, int>, TTF_Font*> open;
  std::set<std::string> missing;
  bool initFailed = false;
  // Fonts live for the process; closing them at exit keeps leak checkers quiet.
  ~FontState() {
    for (auto& [key, f] : open) TTF_CloseFont(f);
    open.clear();
    if (TTF_WasInit()) TTF_Quit();
  }
};

FontState& St() {
  static FontState s;
  return s;
}

TTF_Font* OpenFont(const std::string& file, int size) {
  FontState& s = St();
  if (size < 1) size = 1;
  auto key = std::make_pair(file, size);
  if (auto it = s.open.find(key); it != s.open.end()) return it->second;
  if (s.initFailed || s.missing.count(file)) return nullptr;
  if (!TTF_WasInit() && TTF_Init() != 0) {
    s.initFailed = true;
    Log::Error(std::string("Text: SDL_ttf cannot start: ") + TTF_GetError());
    return nullptr;
  }
  const std::string_view suffix(kEmboldened);
  const bool embolden =
      file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0;
  const std::string path = embolden ? file.substr(0, file.size() - suffix.size()) : file;
  TTF_Font* f = TTF_OpenFont(path.c_str(), size);
  if (!f) {
    s.missing.insert(file);
    Log::Warning("Font missing: \"" + file + "\" (" + TTF_GetError() + ")");
    return nullptr;
  }
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  if (embolden) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
  s.open[key] = f;
  return f;
}

// Next UTF-8 code point; invalid bytes come out as U+FFFD one byte at a time.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  unsigned char c = s[i];
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1f : len == 3 ? c & 0x0f : c & 0x07;
  for (int k = 1; k < len; ++k) {
    unsigned char cc = s[i + k];
    if ((cc & 0xc0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3f);
  }
  i += len;
  return cp;
}

bool IsCjk(uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x3000 && cp <= 0x303F);
}

// A mark that sits on the character before it (Thai vowels above and below and tone marks, the
// general combining marks, variation selectors): never a piece or a line start of its own.
bool IsMark(uint32_t cp) {
  return cp == 0x0E31 || (cp >= 0x0E34 && cp <= 0x0E3A) || (cp >= 0x0E47 && cp <= 0x0E4E) ||
         (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0x200D;
}
// Thai vowels written before their consonant: a line never ends after one.
bool IsThaiLeadingVowel(uint32_t cp) { return cp >= 0x0E40 && cp <= 0x0E44; }
// Thai vowels that follow their consonant on the line (sara a, aa, am, lakkhangyao): never a line start.
bool IsThaiFollowingVowel(uint32_t cp) { return cp == 0x0E30 || cp == 0x0E32 || cp == 0x0E33 || cp == 0x0E45; }
bool IsThai(uint32_t cp) { return cp >= 0x0E00 && cp <= 0x0E7F; }
// Chinese and Japanese characters that never start a line (closing marks, small kana, the long
// vowel mark) and those that never end one (opening brackets).
bool IsCjkNoStart(uint32_t cp) {
  static constexpr uint32_t kNoStart[] = {0x3001, 0x3002, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x30FB, 0x30FC,
                                          0xFF01, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0x3041, 0x3043,
                                          0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x30A1, 0x30A3,
                                          0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7};
  return std::find(std::begin(kNoStart), std::end(kNoStart), cp) != std::end(kNoStart);
}
// Latin closing punctuation written after a Chinese or Japanese character ("か?"): it stays on
// that character's line too.
bool IsLatinNoStart(uint32_t cp) {
  return cp == '!' || cp == '?' || cp == '.' || cp == ',' || cp == ':' || cp == ';' || cp == ')' || cp == ']' ||
         cp == '%' || cp == 0x2026;
}
bool IsCjkNoEnd(uint32_t cp) {
  return cp == 0x3008 || cp == 0x300A || cp == 0x300C || cp == 0x300E || cp == 0x3010 || cp == 0xFF08;
}
bool IsHiragana(uint32_t cp) { return cp >= 0x3041 && cp <= 0x309F; }
bool IsKatakana(uint32_t cp) { return (cp >= 0x30A1 && cp <= 0x30FF) || (cp >= 0xFF66 && cp <= 0xFF9F); }
bool IsKanji(uint32_t cp) {
  return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         cp == 0x3005;
}
// Japanese may break between any two characters, but a reader expects a line to end between
// phrases: after a run of kana that follows its word ("報酬を|開けましょう", never "報|酬"). Inside
// a word (kanji after kanji, kana after the kanji it ends, katakana runs with the particle after
// them) the break is kept only for a phrase longer than the line.
bool JapanesePhraseBreak(uint32_t before, uint32_t after) {
  if (before == 0x3092) return true;  // "を" is always a particle: a phrase ends after it
  // The polite prefixes "お" and "ご" belong to the word after them ("お試し", "ご確認").
  if ((before == 0x304A || before == 0x3054) && IsKanji(after)) return false;
  if (IsHiragana(before)) return !IsHiragana(after);
  if (IsKatakana(before)) return IsKanji(after);
  if (IsKanji(before)) return !IsKanji(after) && !IsHiragana(after) && !IsKatakana(after);
  return true;
}

// How much taller than the rounded font's a line may grow for glyphs from a fallback font.
constexpr float kFallbackLineGrowth = 1.2f;

// A zero-width space: a break opportunity that draws nothing (how Thai texts mark word ends).
constexpr uint32_t kZeroWidthSpace = 0x200B;

// The first font of the chain that has the glyph (the main font when none has it).
const std::string& FontFor(const std::string& main, uint32_t cp, int size) {
  if (cp < 0x80) return main;
  if (TTF_Font* f = OpenFont(main, size); f && TTF_GlyphIsProvided32(f, cp)) return main;
  for (const std::string& fb : main == St().bold ? St().boldFallbacks : St().fallbacks)
    if (TTF_Font* f = OpenFont(fb, size); f && TTF_GlyphIsProvided32(f, cp)) return fb;
  return main;
}

float Measure(const std::string& file, int size, const std::string& text) {
  TTF_Font* f = OpenFont(file, size);
  if (!f || text.empty()) return 0;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
  return static_cast<float>(w);
}

struct FontMetrics {
  float height = 0, ascent = 0, skip = 0;
};

FontMetrics Metrics(const std::string& file, int size) {
  TTF_Font* f = OpenFont(file, size);
  if (!f) return {static_cast<float>(size), static_cast<float>(size) * 0.8f, static_cast<float>(size) * 1.2f};
  return {static_cast<float>(TTF_FontHeight(f)), static_cast<float>(TTF_FontAscent(f)),
          static_cast<float>(TTF_FontLineSkip(f))};
}

// A piece of text in one font, size and colour; words are sequences of pieces without spaces.
struct Piece {
  std::string text;
  std::string font;
  int size;
  Color color;
  bool colorSet;
  enum Kind { Word, Space, Newline } kind;
  bool breakAfter = false;  // a CJK character may end a line
  float width = 0;
  std::string quad;  // an inline image (text empty)
  float quadOffset = 0;
  bool phraseJoin = false;  // a Japanese character whose break was kept for its phrase
};

// Moves i past the next piece of text a line may not be broken inside: a character with its
// marks; in Thai also a leading vowel with the consonant after it, and a consonant with the
// following vowel that completes its syllable.
void NextUnbreakable(std::string_view s, size_t& i) {
  bool joinNext = false;
  do {
    uint32_t cp = NextCodepoint(s, i);
    joinNext = IsThaiLeadingVowel(cp);
    while (i < s.size()) {
      size_t at = i;
      uint32_t next = NextCodepoint(s, i);
      if (IsMark(next) || (IsThai(cp) && IsThaiFollowingVowel(next))) continue;
      i = at;
      break;
    }
  } while (joinNext && i < s.size());
}

// Thai is written without spaces between words: libthai's dictionary finds the word ends, and
// each word becomes a piece that may end a line (as a Chinese character does). Without the
// dictionary a Thai run stays one word and is cut between syllables when it is too long.
ThBrk* ThaiBreaker() {
  static ThBrk* brk = [] {
    ThBrk* b = th_brk_new(nullptr);
    if (!b) Log::Warning("Text: no Thai word dictionary (libthai-data); Thai lines break between letters");
    return b;
  }();
  return brk;
}

uint32_t HeadOf(const std::string& text) {
  size_t i = 0;
  return text.empty() ? uint32_t{0} : NextCodepoint(text, i);
}

// In a Japanese text (one with kana; Chinese has none and keeps a break after every character)
// two characters of one phrase lose the break between them.
void KeepJapanesePhrases(std::vector<Piece>& pieces) {
  bool japanese = false;
  for (const Piece& p : pieces) {
    const uint32_t cp = HeadOf(p.text);
    japanese = japanese || (p.kind == Piece::Word && (IsHiragana(cp) || IsKatakana(cp)));
  }
  if (!japanese) return;
  for (size_t k = 0; k + 1 < pieces.size(); ++k) {
    Piece& p = pieces[k];
    const Piece& next = pieces[k + 1];
    if (!p.breakAfter || next.kind != Piece::Word || !p.quad.empty() || !next.quad.empty()) continue;
    if (!JapanesePhraseBreak(HeadOf(p.text), HeadOf(next.text))) p.breakAfter = false, p.phraseJoin = true;
  }
}

void SplitThaiWords(std::vector<Piece>& pieces) {
  std::vector<Piece> out;
  out.reserve(pieces.size());
  for (Piece& p : pieces) {
    bool thai = false;
    std::vector<thwchar_t> wide;
    std::vector<size_t> starts;  // byte offset of each code point
    for (size_t i = 0; p.kind == Piece::Word && p.quad.empty() && i < p.text.size();) {
      starts.push_back(i);
      uint32_t cp = NextCodepoint(p.text, i);
      thai = thai || IsThai(cp);
      wide.push_back(static_cast<thwchar_t>(cp));
    }
    ThBrk* brk = thai ? ThaiBreaker() : nullptr;
    if (!brk) {
      out.push_back(std::move(p));
      continue;
    }
    wide.push_back(0);
    std::vector<int> breaks(wide.size());
    int n = th_brk_wc_find_breaks(brk, wide.data(), breaks.data(), breaks.size());
    size_t from = 0;
    for (int k = 0; k <= n; ++k) {
      size_t to = k < n ? starts[static_cast<size_t>(breaks[static_cast<size_t>(k)])] : p.text.size();
      if (to <= from) continue;
      Piece part = p;
      part.text = p.text.substr(from, to - from);
      part.breakAfter = k < n || p.breakAfter;
      out.push_back(std::move(part));
      from = to;
    }
  }
  pieces = std::move(out);
}

bool NamedColor(std::string_view name, Color& out) {
  static const std::map<std::string, Color, std::less<>> names{
      {"white", {1, 1, 1, 1}},       {"black", {0, 0, 0, 1}},         {"red", {1, 0, 0, 1}},
      {"green", {0, 0.5f, 0, 1}},    {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
      {"orange", {1, 0.65f, 0, 1}},  {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
      {"purple", {0.5f, 0, 0.5f, 1}}};
  auto it = names.find(name);
  if (it == names.end()) return false;
  out = it->second;
  return true;
}

}  // namespace

namespace Fonts {
std::string Rounded(bool bold) { return bold ? St().bold : St().regular; }
const std::vector<std::string>& FallbackFiles() { return St().fallbacks; }
void SetRoundedFiles(std::string bold, std::string regular) {
  St().bold = bold.empty() ? "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf" : std::move(bold);
  St().regular = regular.empty() ? "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf" : std::move(regular);
}
bool Available(const std::string& file) { return OpenFont(file, 16) != nullptr; }
SDL_Surface* RenderLine(const std::string& file, int size, int outline, const std::string& text) {
  TTF_Font* f = OpenFont(file, size);
  if (!f || text.empty()) return nullptr;
  // Fonts are shared with measuring: the outline is switched on only for this call.
  if (outline > 0) TTF_SetFontOutline(f, outline);
  SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (outline > 0) TTF_SetFontOutline(f, 0);
  return s;
}
void Shutdown() {
  for (auto& [key, f] : St().open) TTF_CloseFont(f);
  St().open.clear();
}
}  // namespace Fonts

std::vector<RichSpan> ParseRichText(std::string_view text, bool bold) {
  struct Style {
    Color color;
    bool colorSet = false;
    int size = 0;
    bool bold = false;
  };
  std::vector<Style> colorStack, sizeStack;
  int boldDepth = 0;
  Style cur;
  cur.bold = bold;
  std::vector<RichSpan> out;
  std::string buf;
  auto flush = [&] {
    if (buf.empty()) return;
    out.push_back({buf, cur.color, cur.colorSet, cur.size, cur.bold || boldDepth > 0, {}, 0, 0});
    buf.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      size_t close = text.find('>', i);
      if (close != std::string_view::npos) {
        std::string_view tag = text.substr(i + 1, close - i - 1);
        bool handled = true;
        if (tag.starts_with("color=")) {
          std::string value(tag.substr(6));
          if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
          Color c;
          if ((value.starts_with("#") && Color::Parse(value.c_str(), c)) || NamedColor(value, c)) {
            flush();
            colorStack.push_back(cur);
            cur.color = c;
            cur.colorSet = true;
          } else {
            handled = false;
          }
        } else if (tag == "/color" && !colorStack.empty()) {
          flush();
          Style prev = colorStack.back();
          colorStack.pop_back();
          cur.color = prev.color;
          cur.colorSet = prev.colorSet;
        } else if (tag.starts_with("size=")) {
          std::string value(tag.substr(5));
          char* end = nullptr;
          long n = std::strtol(value.c_str(), &end, 10);
          if (end != value.c_str() && *end == 0 && n > 0 && n < 1000) {
            flush();
            sizeStack.push_back(cur);
            cur.size = static_cast<int>(n);
          } else {
            handled = false;
          }
        } else if (tag == "/size" && !sizeStack.empty()) {
          flush();
          cur.size = sizeStack.back().size;
          sizeStack.pop_back();
        } else if (tag.starts_with("quad ") || tag.starts_with("quad/")) {
          // <quad name="x" width=44 offset=-2></quad> or <quad ... />
          std::string name;
          float width = 0, offset = 0;
          std::string body(tag.substr(4));
          if (!body.empty() && body.back() == '/') body.pop_back();
          std::istringstream in(body);
          std::string attr;
          while (in >> attr) {
            size_t eq = attr.find('=');
            if (eq == std::string::npos) continue;
            std::string key = attr.substr(0, eq), value = attr.substr(eq + 1);
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
              value = value.substr(1, value.size() - 2);
            if (key == "name")
              name = value;
            else if (key == "width")
              width = std::strtof(value.c_str(), nullptr);
            else if (key == "offset")
              offset = std::strtof(value.c_str(), nullptr);
          }
          if (name.empty() || width <= 0) {
            handled = false;
          } else {
            flush();
            RichSpan q{"", cur.color, cur.colorSet, cur.size, cur.bold || boldDepth > 0, {}, 0, 0};
            q.quad = name;
            q.quadWidth = width;
            q.quadOffset = offset;
            out.push_back(q);
            // The closing tag, when it follows at once, belongs to the quad.
            if (text.substr(close + 1).starts_with("</quad>")) close += 7;
          }
        } else if (tag.starts_with("a ") || tag == "a" || tag == "/a") {
          // A link span (<a href=0>..</a>): drawn as plain text; the button around it takes the press.
        } else if (tag == "b") {
          flush();
          ++boldDepth;
        } else if (tag == "/b" && boldDepth > 0) {
          flush();
          --boldDepth;
        } else if (tag.starts_with("a href=") || tag == "/a") {
          // A link marks its text for touches; it draws as the text around it.
        } else {
          handled = false;
        }
        if (handled) {
          i = close + 1;
          continue;
        }
      }
    }
    buf += text[i++];
  }
  flush();
  return out;
}

size_t NextGlyphCluster(std::string_view text, size_t i) {
  if (i >= text.size()) return text.size();
  NextCodepoint(text, i);
  while (i < text.size()) {
    size_t at = i;
    if (!IsMark(NextCodepoint(text, i))) return at;
  }
  return i;
}

Vec2 MeasureRun(const std::string& fontFile, int size, std::string_view text) {
  return {Measure(fontFile, size, std::string(text)), Metrics(fontFile, size).height};
}

TextLayoutResult LayoutText(const TextLayoutParams& params) {
  TextLayoutResult result;
  std::string mainBold = params.fontFile.empty() ? Fonts::Rounded(true) : params.fontFile;
  std::string mainRegular = params.fontFile.empty() ? Fonts::Rounded(false) : params.fontFile;
  std::vector<RichSpan> spans;
  if (params.richText)
    spans = ParseRichText(params.text, params.bold);
  else
    spans.push_back({params.text, Color::White(), false, 0, params.bold, {}, 0, 0});

  // 1. Pieces: split each span into words, spaces and line feeds, and by the font each glyph needs.
  std::vector<Piece> pieces;
  for (const RichSpan& span : spans) {
    int size = span.size > 0 ? span.size : params.fontSize;
    const std::string& main = span.bold ? mainBold : mainRegular;
    if (!span.quad.empty()) {
      Piece q{"", main, size, span.color, span.colorSet, Piece::Word, false, 0, {}, 0};
      q.quad = span.quad;
      q.quadOffset = span.quadOffset;
      q.width = span.quadWidth;
      pieces.push_back(q);
      continue;
    }
    size_t i = 0;
    while (i < span.text.size()) {
      size_t at = i;
      uint32_t cp = NextCodepoint(span.text, i);
      std::string glyph = span.text.substr(at, i - at);
      Piece::Kind kind = cp == '\n'                                           ? Piece::Newline
                         : (cp == ' ' || cp == '\t' || cp == kZeroWidthSpace) ? Piece::Space
                                                                              : Piece::Word;
      if (cp == '\r') continue;
      if (cp == '\t') glyph = " ";
      if (cp == kZeroWidthSpace) glyph.clear();
      Piece* last = pieces.empty() ? nullptr : &pieces.back();
      // A mark stays with its base character, in the base's font, so it is shaped onto it.
      if (IsMark(cp) && last && last->kind == Piece::Word && last->quad.empty()) {
        last->text += glyph;
        continue;
      }
      const std::string& font = kind == Piece::Word ? FontFor(main, cp, size) : main;
      bool cjk = IsCjk(cp);
      // Kinsoku: a closing mark joins the character before it; an opening bracket the one after.
      if (((cjk && IsCjkNoStart(cp)) || IsLatinNoStart(cp)) && last && last->kind == Piece::Word)
        last->breakAfter = false;
      if (last && kind != Piece::Newline && last->kind == kind && last->font == font && last->size == size &&
          last->color == span.color && last->colorSet == span.colorSet && !last->breakAfter && !cjk) {
        last->text += glyph;
      } else {
        pieces.push_back({glyph, font, size, span.color, span.colorSet, kind, cjk && !IsCjkNoEnd(cp), 0, {}, 0});
      }
    }
  }
  SplitThaiWords(pieces);
  KeepJapanesePhrases(pieces);
  for (Piece& p : pieces)
    if (p.kind != Piece::Newline && p.quad.empty()) p.width = Measure(p.font, p.size, p.text);

  // 2. Lines: greedy fill word by word; a word longer than the line is cut between characters.
  struct LineBuild {
    std::vector<Piece> pieces;
    float width = 0;
    bool wrapped = false;  // began at a wrap, not at a line feed
  };
  std::vector<LineBuild> lines(1);
  float maxW = params.wrap && params.box.x > 0 ? params.box.x : 0;
  size_t k = 0;
  while (k < pieces.size()) {
    if (pieces[k].kind == Piece::Newline) {
      lines.emplace_back();
      ++k;
      continue;
    }
    if (pieces[k].kind == Piece::Space) {
      if (!lines.back().pieces.empty() || !lines.back().wrapped) {
        lines.back().pieces.push_back(pieces[k]);
        lines.back().width += pieces[k].width;
      }
      ++k;
      continue;
    }
    // A word: consecutive word pieces (style changes inside a word do not break it).
    size_t end = k;
    float wordW = 0;
    auto scanWord = [&](bool characters) {
      end = k;
      wordW = 0;
      while (end < pieces.size() && pieces[end].kind == Piece::Word) {
        wordW += pieces[end].width;
        bool stop = pieces[end].breakAfter || (characters && pieces[end].phraseJoin);
        ++end;
        if (stop) break;
      }
    };
    scanWord(false);
    // A Japanese phrase longer than a line breaks between its characters, as Japanese may; like a
    // cut word it is reported, so a best-fit label shrinks instead and a screen check can tell.
    if (maxW > 0 && wordW > maxW + 0.5f) {
      const size_t phraseEnd = end;
      scanWord(true);
      if (end != phraseEnd) result.brokeWord = true;
    }
    LineBuild& line = lines.back();
    float trailing = 0;
    for (auto it = line.pieces.rbegin(); it != line.pieces.rend() && it->kind == Piece::Space; ++it)
      trailing += it->width;
    bool hasWord = false;
    for (auto& p : line.pieces) hasWord = hasWord || p.kind == Piece::Word;
    if (maxW > 0 && hasWord && line.width + wordW > maxW + 0.5f) {
      // Drop the spaces the break replaces.
      while (!line.pieces.empty() && line.pieces.back().kind == Piece::Space) {
        line.width -= line.pieces.back().width;
        line.pieces.pop_back();
      }
      (void)trailing;
      lines.emplace_back();
      lines.back().wrapped = true;
    }
    LineBuild* target = &lines.back();
    if (maxW > 0 && wordW > maxW + 0.5f) {
      // Longer than a whole line: cut it glyph by glyph.
      for (size_t q = k; q < end; ++q) {
        const Piece& p = pieces[q];
        if (!p.quad.empty()) {
          target->pieces.push_back(p);
          target->width += p.width;
          continue;
        }
        size_t i = 0;
        while (i < p.text.size()) {
          size_t at = i;
          NextUnbreakable(p.text, i);
          Piece g = p;
          g.text = p.text.substr(at, i - at);
          g.width = Measure(g.font, g.size, g.text);
          bool lineHasWord = false;
          for (auto& x : target->pieces) lineHasWord = lineHasWord || x.kind == Piece::Word;
          if (lineHasWord && target->width + g.width > maxW + 0.5f) {
            // Chinese and Japanese may break between any two characters: only a cut Latin, Cyrillic
            // or Thai word is a broken one.
            if (!IsCjk(HeadOf(g.text))) result.brokeWord = true;
            lines.emplace_back();
            lines.back().wrapped = true;
            target = &lines.back();
          }
          if (!target->pieces.empty() && target->pieces.back().kind == Piece::Word &&
              target->pieces.back().quad.empty() && target->pieces.back().font == g.font &&
              target->pieces.back().size == g.size && target->pieces.back().color == g.color &&
              target->pieces.back().colorSet == g.colorSet) {
            target->pieces.back().text += g.text;
            target->pieces.back().width = Measure(g.font, g.size, target->pieces.back().text);
            target->width = 0;
            for (auto& x : target->pieces) target->width += x.width;
          } else {
            target->pieces.push_back(g);
            target->width += g.width;
          }
        }
      }
    } else {
      for (size_t q = k; q < end; ++q) {
        target->pieces.push_back(pieces[q]);
        target->width += pieces[q].width;
      }
    }
    k = end;
  }

  // A Japanese or Chinese paragraph never ends on a wrapped line of one character (a lone "か?"
  // under a full line): the line before hands it its last character.
  for (size_t li = 1; li < lines.size(); ++li) {
    LineBuild& lb = lines[li];
    LineBuild& prev = lines[li - 1];
    bool last = li + 1 == lines.size() || !lines[li + 1].wrapped;
    if (!lb.wrapped || !last || lb.pieces.empty() || prev.pieces.size() < 3) continue;
    size_t glyphs = 0;
    bool cjkOnly = true;
    for (const Piece& p : lb.pieces) {
      if (p.kind != Piece::Word || !p.quad.empty()) {
        cjkOnly = false;
        break;
      }
      size_t i = 0;
      while (i < p.text.size()) {
        uint32_t cp = NextCodepoint(p.text, i);
        if (!IsCjkNoStart(cp) && !IsLatinNoStart(cp)) ++glyphs;
        if (!IsCjk(cp) && !IsLatinNoStart(cp)) cjkOnly = false;
      }
    }
    if (!cjkOnly || glyphs > 1) continue;
    // The shortest tail of the line before that may start a line: a character that is no closing
    // mark, after a piece that may end one ("しょ" moves whole).
    auto headOf = [](const Piece& p) {
      size_t i = 0;
      return p.text.empty() ? uint32_t{0} : NextCodepoint(p.text, i);
    };
    size_t j = prev.pieces.size();
    while (j > 1) {
      --j;
      const Piece& p = prev.pieces[j];
      const Piece& before = prev.pieces[j - 1];
      if (p.kind != Piece::Word || !p.quad.empty() || !IsCjk(headOf(p))) {
        j = 0;
        break;
      }
      if (!IsCjkNoStart(headOf(p)) && (before.kind != Piece::Word || before.breakAfter)) break;
    }
    if (j < 2) continue;  // keep at least two pieces on the line before
    float movedWidth = 0;
    for (size_t q = j; q < prev.pieces.size(); ++q) movedWidth += prev.pieces[q].width;
    lb.pieces.insert(lb.pieces.begin(), prev.pieces.begin() + static_cast<std::ptrdiff_t>(j), prev.pieces.end());
    prev.pieces.erase(prev.pieces.begin() + static_cast<std::ptrdiff_t>(j), prev.pieces.end());
    lb.width += movedWidth;
    prev.width -= movedWidth;
  }

  // 3. Metrics and runs. Runs merge neighbours of one style so a line becomes few textures.
  std::string baseFont = params.bold ? mainBold : mainRegular;
  float y = 0;
  for (size_t li = 0; li < lines.size(); ++li) {
    LineBuild& lb = lines[li];
    // Trailing spaces do not count for alignment.
    float width = lb.width;
    for (auto it = lb.pieces.rbegin(); it != lb.pieces.rend() && it->kind == Piece::Space; ++it) width -= it->width;
    TextLine line;
    line.width = std::max(0.f, width);
    FontMetrics base = Metrics(baseFont, params.fontSize);
    line.height = base.skip;
    line.ascent = base.ascent;
    if (!lb.pieces.empty()) {
      line.height = 0;
      line.ascent = 0;
      for (auto& p : lb.pieces) {
        FontMetrics m = Metrics(p.font, p.size);
        if (p.font != mainBold && p.font != mainRegular) {
          // A fallback font reserves room for stacked marks (Thai fonts are half as tall again as
          // the rounded font): a line makes room for at most a fifth more, so a short label keeps
          // its size; the rare top mark may reach into the line above.
          FontMetrics own = Metrics(p.font == mainRegular ? mainRegular : mainBold, p.size);
          m.skip = std::min(m.skip, own.skip * kFallbackLineGrowth);
          m.ascent = std::min(m.ascent, own.ascent * kFallbackLineGrowth);
        }
        line.height = std::max(line.height, m.skip);
        line.ascent = std::max(line.ascent, m.ascent);
      }
    }
    line.top = y;
    y += line.height * (li + 1 < lines.size() ? params.lineSpacing : 1);
    result.lines.push_back(line);
    result.size.x = std::max(result.size.x, line.width);
  }
  result.size.y = y;

  float boxW = params.box.x > 0 ? params.box.x : result.size.x;
  float boxH = params.box.y > 0 ? params.box.y : result.size.y;
  int a = static_cast<int>(params.alignment);
  float hAlign = (a % 3) * 0.5f, vAlign = (a / 3) * 0.5f;
  float yOffset = (boxH - result.size.y) * vAlign;
  for (size_t li = 0; li < lines.size(); ++li) {
    TextLine& line = result.lines[li];
    line.top += yOffset;
    float x = (boxW - line.width) * hAlign;
    TextRun* open = nullptr;
    for (auto& p : lines[li].pieces) {
      if (!p.quad.empty()) {
        float startX = open ? open->position.x + open->size.x : x;
        // Centred on the line, raised by the offset (y down here, so subtract).
        float qy = line.top + line.height / 2 - p.width / 2 - p.quadOffset;
        TextRun q{
            "", p.font, p.size, p.color, p.colorSet, {startX, qy}, {p.width, p.width}, p.quad, static_cast<int>(li)};
        result.runs.push_back(q);
        open = nullptr;
        x = startX + p.width;
        continue;
      }
      if (open && open->quad.empty() && open->fontFile == p.font && open->fontSize == p.size &&
          open->color == p.color && open->colorSet == p.colorSet) {
        open->text += p.text;
        open->size.x = Measure(p.font, p.size, open->text);
        continue;
      }
      FontMetrics m = Metrics(p.font, p.size);
      float startX = open ? open->position.x + open->size.x : x;
      result.runs.push_back({p.text,
                             p.font,
                             p.size,
                             p.color,
                             p.colorSet,
                             {startX, line.top + line.ascent - m.ascent},
                             {p.width, m.height},
                             {},
                             static_cast<int>(li)});
      open = &result.runs.back();
    }
    // Runs made only of spaces draw nothing.
    std::erase_if(result.runs, [](const TextRun& r) {
      return r.quad.empty() && r.text.find_first_not_of(' ') == std::string::npos;
    });
  }
  return result;
}

}  // namespace Engine
