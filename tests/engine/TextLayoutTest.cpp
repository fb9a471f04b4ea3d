#include <gtest/gtest.h>

#include <set>

#include "engine/Canvas.h"
#include "engine/DrawList.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Text.h"
#include "engine/TextLayout.h"
#include "support/Need.h"

using namespace Engine;

namespace {
// Puts a bar after each run, not each line, so the result shows line breaks only while a line
// consists of a single run.
std::string Joined(const TextLayoutResult& r) {
  std::string s;
  for (auto& run : r.runs) s += run.text + "|";
  return s;
}
}  // namespace

TEST(RichText, ParsesColourSizeAndBoldTagsAndKeepsUnknownOnesAsText) {
  // Splits into "Win ", "50", " coins ", "now", a lone space, "!" and the rest. The plain text
  // between two tags is a span too, which is why the styled ones sit at 1, 3 and 5.
  auto spans = ParseRichText("Win <color=#ff0000>50</color> coins <size=20>now</size> <b>!</b> <i>x</i> a<b", false);
  ASSERT_GE(spans.size(), 7u);
  EXPECT_EQ(spans[0].text, "Win ");
  EXPECT_FALSE(spans[0].colorSet);
  EXPECT_EQ(spans[1].text, "50");
  EXPECT_TRUE(spans[1].colorSet);
  EXPECT_EQ(spans[1].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(spans[3].text, "now");
  EXPECT_EQ(spans[3].size, 20);
  EXPECT_EQ(spans[5].text, "!");
  EXPECT_TRUE(spans[5].bold);
  EXPECT_EQ(spans.back().text, " <i>x</i> a<b");  // not ours: shown as written
  // zzzzzz is not a hex colour, so the opening tag stays as text and its closing tag stays with
  // it.
  EXPECT_EQ(ParseRichText("<color=#zzzzzz>x</color>", false).front().text, "<color=#zzzzzz>x</color>");
  EXPECT_EQ(ParseRichText("<color=\"#00ff00\">y</color>", false).front().color, (Color{0, 1, 0, 1}));
}

TEST(TextLayout, WrapsAtWordsAlignsAndMeasures) {
  BV_NEED(Fonts::Available(Fonts::Rounded(true)), "no rounded font installed");
  TextLayoutParams p;
  p.text = "one two three four five six";
  p.fontSize = 30;
  auto single = LayoutText(p);  // no box: one line
  ASSERT_EQ(single.lines.size(), 1u);
  float full = single.size.x;
  EXPECT_GT(full, 200);

  p.box = {full * 0.55f, 400};
  auto wrapped = LayoutText(p);
  ASSERT_EQ(wrapped.lines.size(), 2u);
  for (auto& line : wrapped.lines) EXPECT_LE(line.width, p.box.x + 0.5f);
  EXPECT_NEAR(wrapped.lines[1].top, wrapped.lines[0].height, 1e-3f);
  EXPECT_EQ(Joined(wrapped), "one two three|four five six|");  // the break eats the space

  p.lineSpacing = 1.5f;
  EXPECT_NEAR(LayoutText(p).lines[1].top, wrapped.lines[0].height * 1.5f, 1e-3f);
  p.lineSpacing = 1;

  p.alignment = TextAnchor::LowerRight;
  auto right = LayoutText(p);
  EXPECT_NEAR(right.runs[0].position.x + right.lines[0].width, p.box.x, 1.f);
  EXPECT_NEAR(right.lines[1].top + right.lines[1].height, 400, 1e-3f);
  p.alignment = TextAnchor::MiddleCenter;
  auto centred = LayoutText(p);
  EXPECT_NEAR(centred.lines[0].top, (400 - centred.size.y) / 2, 1e-3f);

  // A word longer than the line is cut between characters; line feeds always break.
  p.alignment = TextAnchor::UpperLeft;
  p.text = "Supercalifragilistic\nok";
  p.box = {120, 0};
  auto cut = LayoutText(p);
  EXPECT_GE(cut.lines.size(), 3u);
  for (auto& line : cut.lines) EXPECT_LE(line.width, 120.5f);
  p.wrap = false;
  EXPECT_EQ(LayoutText(p).lines.size(), 2u);
}

TEST(TextLayout, RichSizesChangeTheLineAndMissingGlyphsFallBack) {
  BV_NEED(Fonts::Available(Fonts::Rounded(true)), "no rounded font installed");
  TextLayoutParams p;
  p.fontSize = 20;
  p.text = "a";
  float small = LayoutText(p).lines[0].height;
  p.text = "a<size=40>B</size>";
  auto big = LayoutText(p);
  EXPECT_GT(big.lines[0].height, small * 1.5f);
  ASSERT_EQ(big.runs.size(), 2u);
  EXPECT_EQ(big.runs[1].fontSize, 40);
  // Baselines line up: the small run sits lower than the top of the line.
  EXPECT_GT(big.runs[0].position.y, big.runs[1].position.y);

  p.text = "Hi 金币";
  auto cjk = LayoutText(p);
  bool fallback = false;
  for (auto& r : cjk.runs)
    fallback = fallback || (r.text.find("金") != std::string::npos && r.fontFile != Fonts::Rounded(true));
  EXPECT_TRUE(fallback);
  p.text = "金币金币金币金币";
  p.box = {50, 0};  // CJK breaks between characters without spaces
  EXPECT_GE(LayoutText(p).lines.size(), 3u);
}

TEST(TextComponent, PreferredSizeCacheAndDrawnRuns) {
  BV_NEED(Fonts::Available(Fonts::Rounded(true)), "no rounded font installed");
  Runtime rt;
  Node* c = rt.CreateNode("Canvas");
  c->AddComponent<Canvas>();
  Node* n = c->CreateChild("Label");
  n->AddComponent<RectTransform>()->SetAnchoredBox({0.5f, 0.5f}, {200, 50});
  auto* t = n->AddComponent<Text>("You are out of moves, buy five more?");
  t->fontSize = 28;
  float oneLine = t->PreferredWidth();
  EXPECT_GT(oneLine, 200);
  EXPECT_GT(t->PreferredHeight(), 2 * 28);  // wrapped at 200 it needs several lines
  const TextLayoutResult* first = &t->Layout();
  EXPECT_EQ(first, &t->Layout());
  size_t lines = first->lines.size();
  EXPECT_GE(lines, 2u);

  t->outlineWidth = 2;
  t->outlineColor = {0.35f, 0.13f, 0.25f, 1};
  DrawList list;
  BuildDrawList(rt, list);
  // Every line is drawn twice (outline, then fill), outlines first.
  size_t texts = 0, outlines = 0;
  for (auto& item : list.items)
    if (item.kind == DrawItem::Kind::Text) {
      ++texts;
      if (item.text.outline > 0) {
        EXPECT_EQ(texts, outlines + 1);
        ++outlines;
      }
    }
  EXPECT_EQ(outlines, lines);
  EXPECT_EQ(texts, 2 * lines);
}

TEST(TextComponent, InlineImagesTakeTheirWidthAndDrawTheNamedSprite) {
  BV_NEED(Fonts::Available(Fonts::Rounded(true)), "no rounded font installed");
  auto spans = ParseRichText("500<quad name=\"coin_small\" width=44 offset=-2></quad> coins", true);
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[1].quad, "coin_small");
  EXPECT_EQ(spans[1].quadWidth, 44);
  EXPECT_EQ(spans[1].quadOffset, -2);
  EXPECT_EQ(spans[2].text, " coins");  // the closing tag belongs to the quad

  TextLayoutParams p;
  p.text = "500<quad name=\"coin_small\" width=44 offset=-2></quad>";
  p.fontSize = 30;
  TextLayoutParams plainParams;
  plainParams.text = "500";
  plainParams.fontSize = 30;
  auto plain = LayoutText(plainParams);
  auto withQuad = LayoutText(p);
  EXPECT_NEAR(withQuad.size.x, plain.size.x + 44, 0.5f);
  ASSERT_EQ(withQuad.runs.size(), 2u);
  EXPECT_EQ(withQuad.runs[1].quad, "coin_small");
  EXPECT_NEAR(withQuad.runs[1].position.x, plain.size.x, 0.5f);

  Runtime rt;
  Node* c = rt.CreateNode("Canvas");
  c->AddComponent<Canvas>();
  Node* n = c->CreateChild("Cost");
  n->AddComponent<RectTransform>()->SetAnchoredBox({0.5f, 0.5f}, {300, 60});
  n->AddComponent<Text>(p.text);
  DrawList list;
  BuildDrawList(rt, list);
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_EQ(list.items[1].kind, DrawItem::Kind::Sprite);
  ASSERT_NE(list.items[1].sprite, nullptr);
  EXPECT_EQ(list.items[1].sprite->Name(), "coin_small");
}

namespace {
// Spreads the letters apart: the k-th glyph of a line moves k * 10 to the right.
class Spread : public Component, public ITextMeshModifier {
 public:
  void ModifyMesh(std::vector<TextGlyphQuad>& glyphs) override {
    int k = 0, line = -1;
    for (auto& g : glyphs) {
      if (g.line != line) {
        line = g.line;
        k = 0;
      }
      // All corners of a quad get the same shift, so the glyph moves without being stretched.
      for (auto& c : g.corners) c.x += 10.f * k;
      ++k;
    }
  }
};
}  // namespace

TEST(TextComponent, MeshModifiersMoveEveryGlyphQuad) {
  BV_NEED(Fonts::Available(Fonts::Rounded(true)), "no rounded font installed");
  Runtime rt;
  Node* c = rt.CreateNode("Canvas");
  c->AddComponent<Canvas>();
  Node* n = c->CreateChild("Label");
  n->AddComponent<RectTransform>()->SetAnchoredBox({0.5f, 0.5f}, {400, 60});
  auto* t = n->AddComponent<Text>("ab c");
  auto glyphs = t->BuildGlyphs();
  ASSERT_EQ(glyphs.size(), 3u);  // the space has no quad
  EXPECT_EQ(glyphs[0].glyph, "a");
  EXPECT_LT(glyphs[0].corners[2].x, glyphs[1].corners[2].x);
  EXPECT_NEAR(glyphs[0].corners[3].x, glyphs[1].corners[0].x, 1e-3f);  // touching advances

  n->AddComponent<Spread>();
  DrawList list;
  BuildDrawList(rt, list);
  std::vector<float> lefts;
  for (auto& item : list.items) {
    ASSERT_EQ(item.kind, DrawItem::Kind::Text);
    ASSERT_EQ(item.vertices.size(), 6u);  // one texture per glyph
    lefts.push_back(item.vertices[0].position.x);
  }
  ASSERT_EQ(lefts.size(), 3u);
  EXPECT_NEAR(lefts[1] - lefts[0], glyphs[1].corners[0].x - glyphs[0].corners[0].x + 10, 1e-3f);
  EXPECT_NEAR(lefts[2] - lefts[0], glyphs[2].corners[0].x - glyphs[0].corners[0].x + 20, 1e-3f);
}

TEST(TextComponent, BestFitShrinksUntilTheTextFits) {
  BV_NEED(Fonts::Available(Fonts::Rounded(true)), "no rounded font installed");
  Runtime rt;
  Node* c = rt.CreateNode("Canvas");
  c->AddComponent<Canvas>();
  Node* n = c->CreateChild("Title");
  n->AddComponent<RectTransform>()->SetAnchoredBox({0.5f, 0.5f}, {240, 80});
  auto* t = n->AddComponent<Text>("Félicitations, niveau terminé !");
  t->fontSize = 60;
  EXPECT_GT(t->Layout().size.y, 80);
  t->bestFit = true;
  t->minSize = 12;
  int fitted = t->FittedSize();
  EXPECT_LT(fitted, 60);
  EXPECT_GE(fitted, 12);
  EXPECT_LE(t->Layout().size.y, 80.5f);
  EXPECT_EQ(t->Layout().runs.front().fontSize, fitted);
  // One size larger would not fit: the search found the largest.
  TextLayoutParams p;
  p.text = t->text;
  p.fontSize = fitted + 1;
  p.box = {240, 80};
  EXPECT_GT(LayoutText(p).size.y, 80.5f);
  t->text = "Hi";
  EXPECT_EQ(t->FittedSize(), 60);  // short texts keep their size
  t->text = "Congratulations!";    // two lines would hold it, but only cut inside the word
  EXPECT_FALSE(t->Layout().brokeWord);
  EXPECT_LT(t->FittedSize(), 60);
}

namespace {
// The text of each laid-out line, in order.
std::vector<std::string> LineTexts(const TextLayoutResult& r) {
  // A line without runs stays in the result as an empty string, so indexes match r.lines.
  std::vector<std::string> out(r.lines.size());
  for (auto& run : r.runs) out[static_cast<size_t>(run.line)] += run.text;
  return out;
}
bool StartsWithAny(const std::string& s, std::initializer_list<const char*> prefixes) {
  // rfind with position 0 can match only at the start of the string. The Thai and CJK prefixes are
  // compared as UTF-8 bytes.
  for (const char* p : prefixes)
    if (s.rfind(p, 0) == 0) return true;
  return false;
}
bool EndsWithAny(const std::string& s, std::initializer_list<const char*> suffixes) {
  // The length test has to come first: the sizes are unsigned, so the subtraction would wrap round
  // for a string shorter than the suffix.
  for (std::string_view x : suffixes)
    if (s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0) return true;
  return false;
}
}  // namespace

TEST(TextLayout, ThaiIsDrawnInAThaiFontAndWrapsBetweenSyllablesNeverOffItsMarks) {
  BV_NEED(Fonts::Available(Fonts::Rounded(true)), "no rounded font installed");
  TextLayoutParams p;
  p.fontSize = 30;
  // "Swap two candies to line up three!" with marks above (ี ่ ั ิ), below (ุ) and leading vowels (เ ไ).
  p.text = "สลับลูกกวาดสองเม็ดเพื่อเรียงให้ครบสามเม็ด!";
  TextLayoutResult one = LayoutText(p);
  ASSERT_FALSE(one.runs.empty());
  for (auto& r : one.runs)
    if (r.text != "!") {
      EXPECT_NE(r.fontFile, Fonts::Rounded(true)) << "Thai needs a font with Thai glyphs";
    }
  // Marks take no room of their own: they are shaped onto their consonant.
  EXPECT_FLOAT_EQ(MeasureRun(one.runs[0].fontFile, 30, "กิ่").x, MeasureRun(one.runs[0].fontFile, 30, "ก").x);

  p.box = {one.size.x / 3, 0};
  TextLayoutResult wrapped = LayoutText(p);
  std::vector<std::string> lines = LineTexts(wrapped);
  ASSERT_GE(lines.size(), 3u);
  std::string joined;
  for (auto& l : lines) {
    joined += l;
    EXPECT_FALSE(StartsWithAny(l, {"ิ", "ี", "ึ", "ื", "ุ", "ู", "ั", "่", "้", "็", "์", "ะ", "า", "ำ"})) << l;
    EXPECT_FALSE(EndsWithAny(l, {"เ", "แ", "โ", "ใ", "ไ"})) << l;
  }
  EXPECT_EQ(joined, p.text);
  for (auto& line : wrapped.lines) EXPECT_LE(line.width, p.box.x + 0.5f);
}

TEST(TextLayout, ZeroWidthSpacesAreBreaksThatDrawNothing) {
  BV_NEED(Fonts::Available(Fonts::Rounded(true)), "no rounded font installed");
  TextLayoutParams p;
  p.fontSize = 30;
  p.text = "ลูกกวาด\u200bสองเม็ด";
  float whole = LayoutText(p).size.x;
  p.box = {whole * 0.6f, 0};
  std::vector<std::string> lines = LineTexts(LayoutText(p));
  EXPECT_EQ(lines, (std::vector<std::string>{"ลูกกวาด", "สองเม็ด"}));
}

TEST(TextLayout, ChineseAndJapaneseKeepClosingMarksOffTheLineStart) {
  BV_NEED(Fonts::Available(Fonts::Rounded(true)), "no rounded font installed");
  TextLayoutParams p;
  p.fontSize = 30;
  for (const char* text : {"交换两颗糖果，连成三颗！再来一次。", "キャンディーを入れ替えて、三つそろえよう！"}) {
    SCOPED_TRACE(text);
    p.text = text;
    p.box = {0, 0};
    float whole = LayoutText(p).size.x;
    for (float fraction : {0.3f, 0.45f, 0.6f}) {
      p.box = {whole * fraction, 0};
      std::vector<std::string> lines = LineTexts(LayoutText(p));
      ASSERT_GE(lines.size(), 2u);
      for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_FALSE(StartsWithAny(lines[i], {"，", "。", "、", "！", "ー", "ッ", "ャ", "ィ"})) << lines[i];
    }
  }
}

// Latin punctuation after Japanese keeps to its character, and a paragraph never ends on a line of
// one character: "ゲームを終了しますか?" cut before "か?" would leave the question mark's syllable alone.
TEST(TextLayout, JapaneseNeverEndsOnALoneCharacterOrStartsALineWithLatinPunctuation) {
  if (!Fonts::Available(Fonts::Rounded(true))) GTEST_SKIP() << "no rounded font installed";
  TextLayoutParams p;
  p.fontSize = 30;
  p.text = "ゲームを終了しますか?";
  float whole = LayoutText(p).size.x;
  TextLayoutParams head = p;
  head.text = "ゲームを終了します";
  float withoutLast = LayoutText(head).size.x;
  for (float w : {withoutLast + 2, whole - 1}) {
    p.box = {w, 0};
    std::vector<std::string> lines = LineTexts(LayoutText(p));
    ASSERT_EQ(lines.size(), 2u) << w;
    EXPECT_FALSE(StartsWithAny(lines[1], {"?"})) << lines[1];
    EXPECT_NE(lines[1], "か?") << "a lone kana on the last line";
  }
}

// Japanese lines end between phrases: a box that has room for "プレゼントをタップして、報" breaks
// before "報酬を", never inside the word; Chinese, which has no kana to find phrases by, still
// breaks after any character. A phrase longer than the line breaks between its characters, with
// its closing marks kept on, and is reported as a cut word.
TEST(TextLayout, JapaneseBreaksBetweenPhrasesAndChineseAnywhere) {
  BV_NEED(Fonts::Available(Fonts::Rounded(true)), "no rounded font installed");
  struct Case {
    const char* text;
    const char* head;  // the text up to where a break would cut a word
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"プレゼントをタップして、報酬を開けましょう！",
       "プレゼントをタップして、報",
       {"プレゼントをタップして、", "報酬を開けましょう！"}},
      {"落ち葉が盤面を覆っています！", "落ち葉が盤面を覆ってい", {"落ち葉が盤面を", "覆っています！"}},
      {"いいですね！次はこれをやってみましょう。",
       "いいですね！次はこれをやっ",
       {"いいですね！次はこれを", "やってみましょう。"}},
      {"接続を確認して、もう一度お試しください。",
       "接続を確認して、もう一度お",
       {"接続を確認して、もう", "一度お試しください。"}},
      {"点击礼物，打开奖励吧！", "点击礼物，打开奖", {"点击礼物，打开奖", "励吧！"}},
  };
  TextLayoutParams p;
  p.fontSize = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextLayoutParams head = p;
    head.text = c.head;
    head.box = {0, 0};
    p.text = c.text;
    p.box = {LayoutText(head).size.x + 2, 0};
    TextLayoutResult r = LayoutText(p);
    EXPECT_EQ(LineTexts(r), c.lines);
    EXPECT_FALSE(r.brokeWord);
  }
  p.text = "4つそろえるとストライプキャンディができます！";
  TextLayoutParams head = p;
  head.text = "ストライプキャンディ";
  p.box = {LayoutText(head).size.x * 0.8f, 0};
  TextLayoutResult r = LayoutText(p);
  std::vector<std::string> lines = LineTexts(r);
  ASSERT_GE(lines.size(), 3u);
  for (size_t i = 1; i < lines.size(); ++i)
    EXPECT_FALSE(StartsWithAny(lines[i], {"！", "ー", "ッ", "ャ", "ィ"})) << lines[i];
  EXPECT_TRUE(r.brokeWord);
}

// A word wider than the box is cut between letters (nothing is lost) and the layout says so, so a
// best-fit label shrinks instead and a screen check can tell.
TEST(TextLayout, AWordCutBetweenItsLettersIsReported) {
  if (!Fonts::Available(Fonts::Rounded(true))) GTEST_SKIP() << "no rounded font installed";
  TextLayoutParams p;
  p.fontSize = 30;
  p.text = "Congratulations!";
  float whole = LayoutText(p).size.x;
  p.box = {whole + 1, 0};
  EXPECT_FALSE(LayoutText(p).brokeWord);
  p.box = {whole * 0.7f, 0};
  TextLayoutResult cut = LayoutText(p);
  EXPECT_TRUE(cut.brokeWord);
  EXPECT_EQ(cut.lines.size(), 2u);
}

TEST(TextLayout, ThaiLinesEndAtWordEnds) {
  BV_NEED(Fonts::Available(Fonts::Rounded(true)), "no rounded font installed");
  // "Swap two sweets to line up three!", written without spaces, as Thai is.
  const std::vector<std::string> words = {"สลับ", "ลูก", "อม", "สอง", "เม็ด", "ให้", "เรียง", "กัน", "สาม", "เม็ด", "!"};
  std::set<size_t> ends;
  std::string text;
  for (auto& w : words) ends.insert((text += w).size());
  TextLayoutParams p;
  p.fontSize = 30;
  p.text = text;
  float whole = LayoutText(p).size.x;
  for (float fraction : {0.3f, 0.4f, 0.5f, 0.65f, 0.8f}) {
    SCOPED_TRACE(fraction);
    p.box = {whole * fraction, 0};
    size_t at = 0;
    std::vector<std::string> lines = LineTexts(LayoutText(p));
    ASSERT_GE(lines.size(), 2u);
    for (auto& l : lines) {
      at += l.size();
      EXPECT_TRUE(ends.count(at)) << "a line ends inside a word: " << l;
    }
  }
}
