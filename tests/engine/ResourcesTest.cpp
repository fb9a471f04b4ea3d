/*
 * Checks how resource paths are resolved against an ordered list of content roots, and what
 * callers get on a miss. The fixture points Resources at two folders inside a fresh temporary
 * directory, and each test writes the files it needs before loading them by relative path. The
 * roots are state shared by the whole process, so they are put back after every fixture test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Resources.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

struct ContentRoots : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/bv-res-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    // Neither folder exists yet; Write creates them on demand, so a test may run with a root
    // absent.
    Resources::SetRoots({dir / "generated", dir / "content"});
  }
  void TearDown() override {
    // An empty list brings back the built-in roots, so later tests do not search the directory
    // removed next.
    Resources::SetRoots({});
    fs::remove_all(dir);
  }
  void Write(const fs::path& rel, const std::string& text) {
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel, std::ios::binary) << text;
  }
};

}  // namespace

TEST_F(ContentRoots, TextByPathWithExtensionsAndRootOrder) {
  Write("content/Levels/1.json", R"({"level": 1})");
  Write("content/Data/MessageCfg.json", "plain");
  Write("generated/Data/MessageCfg.json", "scrambled");  // the generated root wins
  Write("content/notes.txt", "hello");
  Write("content/exact.bin", "raw");
  EXPECT_EQ(Resources::LoadText("Levels/1"), R"({"level": 1})");
  EXPECT_EQ(Resources::LoadText("Levels/1.json"), R"({"level": 1})");
  EXPECT_EQ(Resources::LoadText("Data/MessageCfg"), "scrambled");
  EXPECT_EQ(Resources::LoadText("notes"), "hello");
  EXPECT_EQ(Resources::LoadText("exact.bin"), "raw");
  auto file = Resources::FindFile("Levels/1", {".json"});
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, dir / "content/Levels/1.json");
}

TEST_F(ContentRoots, MissesAreLoggedAndEmpty) {
  Log::Capture cap;
  EXPECT_EQ(Resources::LoadText("Levels/999"), "");
  EXPECT_TRUE(cap.Contains("Levels/999"));
  // The Try form reports a miss through its result, which tells it apart from a file that holds no
  // text.
  EXPECT_FALSE(Resources::TryLoadText("Levels/999"));
  EXPECT_TRUE(Resources::LoadJson("Nope").is_discarded());
  EXPECT_FALSE(Resources::SpriteFile("Sprites/none"));
  EXPECT_TRUE(cap.Contains("Sprites/none"));
  EXPECT_FALSE(Resources::AudioFile("Audio/none"));
  EXPECT_EQ(Resources::LoadTemplate("UI/None", nullptr), nullptr);
}

TEST_F(ContentRoots, PathsCannotLeaveTheRoots) {
  Write("secret.json", R"({"secret": true})");  // beside the roots
  Write("content/a/b.json", "{}");
  // Covers climbing at the start and in the middle of a path, an absolute path and a backslash.
  for (const char* bad : {"../secret", "a/../../secret", "/etc/passwd", "a\\b", ""}) {
    EXPECT_FALSE(Resources::IsSafePath(bad)) << bad;
    Log::Capture cap;
    EXPECT_EQ(Resources::LoadText(bad), "") << bad;
  }
  EXPECT_TRUE(Resources::IsSafePath("a/b"));
  EXPECT_TRUE(Resources::IsSafePath("a/..b/c"));  // only a whole ".." step climbs
}

TEST_F(ContentRoots, JsonParseErrorsNameFileLineAndColumn) {
  // The second comma in a row on the third line is the error, and it is the 21st character there,
  // counting from 1.
  Write("content/UI/Broken.json", "{\n  \"name\": \"x\",\n  \"children\": [1, 2,, 3]\n}\n");
  Write("content/UI/Good.json", R"({"name": "ok", "n": [1, 2]})");
  nlohmann::json good = Resources::LoadJson("UI/Good");
  ASSERT_FALSE(good.is_discarded());
  EXPECT_EQ(good["n"][1], 2);
  Log::Capture cap;
  EXPECT_TRUE(Resources::LoadJson("UI/Broken").is_discarded());
  // One bad file must give one log line, not a second one for the failed load.
  ASSERT_EQ(cap.Lines().size(), 1u);
  EXPECT_TRUE(cap.Contains("UI/Broken.json")) << cap.Lines()[0];
  EXPECT_TRUE(cap.Contains("line 3, column 21")) << cap.Lines()[0];
}

TEST_F(ContentRoots, ListsAFolderAcrossRoots) {
  Write("content/Levels/1.json", "{}");
  Write("content/Levels/2.json", "{}");
  Write("generated/Levels/2.json", "{}");
  Write("content/Levels/readme.md", "");
  // Level 2 exists in both roots but is listed once, and the readme is left out. Names keep the
  // folder and drop the extension, the form LoadText accepts.
  EXPECT_EQ(Resources::List("Levels"), (std::vector<std::string>{"Levels/1", "Levels/2"}));
  EXPECT_TRUE(Resources::List("Nothing").empty());
}

TEST(Resources, BuiltInRootsPutTheGeneratedContentFirst) {
  Resources::SetRoots({});
  ASSERT_EQ(Resources::Roots().size(), 2u);
  EXPECT_EQ(Resources::Roots()[0], fs::path(BV_GENERATED_CONTENT_DIR));
  EXPECT_EQ(Resources::Roots()[1], fs::path(BV_CONTENT_DIR));
}
