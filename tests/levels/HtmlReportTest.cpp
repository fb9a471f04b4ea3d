// The level checker's web page: rendered in headless Chromium, the difficulty chart's plot area
// stands where the page puts it and holds the win-rate line and the moves-left bars.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "levels/HtmlReport.h"
#include "support/Pixels.h"

namespace {

using LevelCheck::ReportLevel;

std::vector<ReportLevel> SampleTable() {
  std::vector<ReportLevel> levels;
  for (int i = 1; i <= 6; ++i) {
    ReportLevel l;
    l.level = i;
    l.goals = i == 3 ? "Collect <12> Ice & more" : "Reach 2000 points";
    l.limit = "20 moves";
    l.score1 = 2000, l.score2 = 3000, l.score3 = 4000;
    l.games = 10, l.wins = 10 - i;
    l.medianLeft = 2.0 + i;
    for (int g = 0; g < 10; ++g) l.scores.push_back(1500 + 300 * g + 100 * i);
    l.medianScore = l.scores[5];
    levels.push_back(l);
  }
  return levels;
}

bool Near(TestSupport::Rgb c, int r, int g, int b, int tolerance = 12) {
  return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}
bool White(TestSupport::Rgb c) { return c.r == 255 && c.g == 255 && c.b == 255; }

TestSupport::Rgb Pixel(SDL_Surface* argb, int x, int y) {
  const Uint32 v = static_cast<Uint32*>(argb->pixels)[y * (argb->pitch / 4) + x];
  return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
}

bool HaveChromium() { return std::system("command -v chromium >/dev/null 2>&1") == 0; }

}  // namespace

TEST(HtmlReport, IsSelfContainedAndEscapesTheTable) {
  const std::string page = LevelCheck::HtmlReport(SampleTable(), "Levels <test>");
  EXPECT_EQ(page.find("http://"), std::string::npos) << "nothing is fetched";
  EXPECT_EQ(page.find("https://"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_NE(page.find("Collect &lt;12&gt; Ice &amp; more"), std::string::npos);
  EXPECT_NE(page.find("<title>Levels &lt;test&gt;</title>"), std::string::npos);
  for (const char* chart : {"id=\"difficulty\"", "id=\"scores\"", "id=\"stars\""})
    EXPECT_NE(page.find(chart), std::string::npos) << chart;
  // The one level in the table nobody won is flagged.
  auto none = SampleTable();
  none[0].wins = 0;
  EXPECT_NE(LevelCheck::HtmlReport(none, "t").find("never won"), std::string::npos);
}

TEST(HtmlReport, DrawsTheTargetCurveAndTheTypicalPlayerOnlyWhereKnown) {
  const std::string plain = LevelCheck::HtmlReport(SampleTable(), "t");
  EXPECT_EQ(plain.find("class=\"target\""), std::string::npos);
  EXPECT_EQ(plain.find("class=\"typical\""), std::string::npos);
  auto table = SampleTable();
  for (auto& l : table) l.target = 0.5, l.typicalPassRate = 0.4;
  table[2].note = "not kept: never won";
  const std::string page = LevelCheck::HtmlReport(table, "t", "the typical player model");
  EXPECT_NE(page.find("class=\"target\""), std::string::npos);
  EXPECT_NE(page.find("class=\"typical\""), std::string::npos);
  EXPECT_NE(page.find("class=\"band\""), std::string::npos) << "the +-5 points band";
  EXPECT_NE(page.find("not kept: never won"), std::string::npos) << "a miss says why";
  EXPECT_NE(page.find("played by the typical player model"), std::string::npos);
}

TEST(HtmlReport, RendersItsChartsInChromium) {
  if (!HaveChromium())
    GTEST_SKIP() << "chromium is not installed (Debian package chromium, see scripts/deps): the page was not rendered";
  const auto dir = std::filesystem::temp_directory_path() / ("bv_html_report_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto page = dir / "report.html", shot = dir / "report.png";
  std::ofstream(page) << LevelCheck::HtmlReport(SampleTable(), "Brightvale levels");
  const std::string cmd =
      "timeout 90 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars "
      "--force-device-scale-factor=1 --window-size=1000,1400 --user-data-dir=" +
      (dir / "profile").string() + " --screenshot=" + shot.string() + " file://" + page.string() + " >" +
      (dir / "chromium.log").string() + " 2>&1";
  if (std::system(cmd.c_str()) != 0 || !std::filesystem::exists(shot))
    GTEST_SKIP() << "chromium could not render here (see " << (dir / "chromium.log").string() << ")";
  // Keep a copy where a person can look at it.
  std::filesystem::create_directories(BV_BINARY_DIR "/screenshots");
  std::filesystem::copy_file(shot, BV_BINARY_DIR "/screenshots/levels-report.png",
                             std::filesystem::copy_options::overwrite_existing);

  SDL_Surface* loaded = IMG_Load(shot.string().c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  SDL_Surface* img = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  ASSERT_EQ(img->w, 1000);
  // The difficulty plot (cream, grid lines across it) starts 64 px into the chart, which sits in
  // the body's 24 px margin: find its top and bottom down a column just inside its left edge.
  const int column = 24 + 64 + 6;
  // Down the column: the page, the chart's white card, then the plot (cream with grid lines) up to
  // the white under it.
  bool inCard = false;
  int top = -1, bottom = -1;
  for (int y = 0; y < img->h && bottom < 0; ++y) {
    const bool white = White(Pixel(img, column, y));
    if (!inCard) {
      inCard = white;
    } else if (top < 0) {
      if (!white) top = y;
    } else if (white) {
      bottom = y;
    }
  }
  ASSERT_GT(top, 0) << "no plot area found";
  EXPECT_NEAR(bottom - top, 260, 4) << "the plot is 260 px high";
  // Left and right edges: white chart background, then the plot across 832 px.
  const int mid = (top + bottom) / 2;
  EXPECT_TRUE(White(Pixel(img, 24 + 64 - 4, mid)));
  EXPECT_TRUE(White(Pixel(img, 24 + 64 + 832 + 4, mid)));
  int pink = 0, blue = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 24 + 64; x < 24 + 64 + 832; ++x) {
      TestSupport::Rgb c = Pixel(img, x, y);
      pink += Near(c, 0xE0, 0x45, 0x7F, 30);
      blue += c.b > 200 && c.r < 190 && c.g > 150;
    }
  }
  EXPECT_GT(pink, 500) << "the win-rate line is drawn";
  EXPECT_GT(blue, 5000) << "the moves-left bars are drawn";
  SDL_FreeSurface(img);
  std::filesystem::remove_all(dir);
}
