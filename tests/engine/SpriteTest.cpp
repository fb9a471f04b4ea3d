/*
 * Checks how sprite sizes are read from SVG text and PNG headers, and how sprites are found by
 * name, cached and reported when absent. The loading tests share process-wide state: the content
 * roots decide where a name is looked up, so the PNG test points them at its own temporary folder
 * and clears them before loading packaged art again.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

using namespace Engine;

TEST(Sprites, SvgSizesFromAttributesOrViewBox) {
  struct Case {
    const char* svg;
    bool ok;
    Vec2 size;
  };
  // A lone width scales the viewBox: 120px over 60 x 30 gives a height of 120 * 30 / 60 = 60.
  // Percentages fall back to the viewBox, and stroke-width must not be taken for width.
  const Case cases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="80" viewBox="0 0 10 8">)", true, {100, 80}},
      {R"(<svg viewBox="0 0 240 104" stroke-width="3">)", true, {240, 104}},
      {R"(<svg width="120px" viewBox="0,0,60,30">)", true, {120, 60}},
      {R"(<svg width="100%" height="100%" viewBox="0 0 64 64">)", true, {64, 64}},
      {R"(<svg>)", false, {}},
      {R"(not svg at all)", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.svg);
    Vec2 size;
    EXPECT_EQ(Sprites::ParseSvgSize(c.svg, size), c.ok);
    if (c.ok) {
      EXPECT_EQ(size, c.size);
    }
  }
  SpriteBorder border;
  Vec2 size;
  ASSERT_TRUE(Sprites::ParseSvgSize(R"(<svg viewBox="0 0 200 200" data-slice="48 40 48 44">)", size, &border));
  EXPECT_EQ(border, (SpriteBorder{48, 40, 48, 44}));
}

TEST(Sprites, LoadsPackagedArtCachesAndLogsMisses) {
  auto candy = LoadSprite("Sprites/Game/RedCandy");
  ASSERT_NE(candy, nullptr);
  EXPECT_EQ(candy->size, (Vec2{100, 100}));
  // 100 pixels make one world unit.
  EXPECT_EQ(candy->WorldSize(), (Vec2{1, 1}));
  EXPECT_EQ(candy->Name(), "RedCandy");
  // Compares pointers, so the second load must return the same object, not an equal copy.
  EXPECT_EQ(LoadSprite("Sprites/Game/RedCandy"), candy);

  Log::Capture log;
  EXPECT_EQ(LoadSprite("Sprites/Game/NoSuchCandy"), nullptr);
  EXPECT_TRUE(log.Contains("Sprites/Game/NoSuchCandy"));
  EXPECT_EQ(LoadSprite("../etc/passwd"), nullptr);
  Image image;
  image.SetSprite("Sprites/Nothing");  // a miss leaves the image without a sprite, never a crash
  EXPECT_EQ(image.sprite, nullptr);
}

TEST(Sprites, PngHeaderGivesTheSize) {
  auto dir = std::filesystem::temp_directory_path() / ("bv-sprite-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Sprites");
  // A minimal PNG header: signature and the IHDR of a 3 x 7 image.
  const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D',
                               'R',  0,   0,   0,   3,    0,    0,    0,    7, 8, 6, 0,  0,   0};
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // load. They stop after the IHDR fields, so the size must come from the header alone.
  std::ofstream(dir / "Sprites" / "Dot.png", std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
  std::ofstream(dir / "Sprites" / "Bad.png", std::ios::binary) << "GIF89a nothing";
  auto roots = Sprites::ContentRoots();
  Sprites::SetContentRoots({dir.string()});
  auto dot = LoadSprite("Sprites/Dot");
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->format, SpriteFormat::Png);
  EXPECT_EQ(dot->size, (Vec2{3, 7}));
  // The .png extension is not enough; the content has to match.
  EXPECT_EQ(LoadSprite("Sprites/Bad"), nullptr);
  Sprites::SetContentRoots({});
  EXPECT_NE(LoadSprite("Sprites/Game/RedCandy"), nullptr);
  std::filesystem::remove_all(dir);
}
