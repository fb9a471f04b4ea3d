// The desktop settings file: what was saved comes back, and a damaged or odd file gives the
// defaults for what is wrong (with a warning naming the member) and keeps what is right.
#include "app/DesktopSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"

namespace {

std::filesystem::path TempFile(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("bv-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir / name;
}

TEST(DesktopSettings, SavedValuesComeBack) {
  auto file = TempFile("round/settings.json");  // its folder is made
  App::DesktopSettings s;
  s.windowWidth = 600, s.windowHeight = 1000, s.fullscreen = true, s.musicVolume = 0.25f, s.soundVolume = 0.5f;
  ASSERT_TRUE(s.Save(file));
  App::DesktopSettings back = App::DesktopSettings::Load(file);
  EXPECT_EQ(back.windowWidth, 600);
  EXPECT_EQ(back.windowHeight, 1000);
  EXPECT_TRUE(back.fullscreen);
  EXPECT_FLOAT_EQ(back.musicVolume, 0.25f);
  EXPECT_FLOAT_EQ(back.soundVolume, 0.5f);
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

TEST(DesktopSettings, BadFilesGiveDefaultsForWhatIsWrong) {
  struct Case {
    const char* name;
    const char* text;
    const char* warning;  // nullptr: none expected
    int width;
    float music;
  };
  const Case cases[] = {
      {"missing", nullptr, nullptr, 0, 1.0f},
      {"not JSON", "{\"windowWidth\": 600,", "using the defaults", 0, 1.0f},
      {"not an object", "[1, 2]", "not a JSON object", 0, 1.0f},
      {"volume out of range", R"({"windowWidth": 600, "windowHeight": 900, "musicVolume": 7})", "musicVolume", 600,
       1.0f},
      {"volume a text", R"({"musicVolume": "loud"})", "musicVolume", 0, 1.0f},
      {"width without height", R"({"windowWidth": 600, "musicVolume": 0.5})", nullptr, 0, 0.5f},
      {"fullscreen a number", R"({"fullscreen": 1})", "fullscreen", 0, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = TempFile(std::string(c.name) + ".json");
    std::filesystem::remove(file);
    if (c.text) std::ofstream(file) << c.text;
    Engine::Log::Capture log;
    App::DesktopSettings s = App::DesktopSettings::Load(file);
    EXPECT_EQ(s.windowWidth, c.width);
    EXPECT_FLOAT_EQ(s.musicVolume, c.music);
    EXPECT_FALSE(s.fullscreen);
    if (c.warning)
      EXPECT_TRUE(log.Contains(c.warning));
    else
      EXPECT_TRUE(log.Lines().empty());
  }
}

// The settings file is outside input like any other: a pipe in its place is refused at once, not
// waited on.
TEST(DesktopSettings, AFileThatIsNotRegularGivesTheDefaultsWithoutBlocking) {
  auto file = TempFile("fifo.json");
  std::filesystem::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  Engine::Log::Capture log;
  App::DesktopSettings s = App::DesktopSettings::Load(file);
  EXPECT_EQ(s.windowWidth, 0);
  EXPECT_FLOAT_EQ(s.musicVolume, 1.0f);
  EXPECT_TRUE(log.Contains("not a regular file"));
  std::filesystem::remove(file);
}

}  // namespace
