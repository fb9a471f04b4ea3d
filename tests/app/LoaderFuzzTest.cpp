// Mutated level files, data tables, game configurations and recordings thrown at their loaders:
// each one is refused with a message or loaded, never an abort or an escaping exception. The
// mutations are seeded, so a failure repeats; the count is fixed, so the run stays short.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/FileUtils.h"
#include "board/GameConfiguration.h"
#include "board/Level.h"
#include "engine/FileRead.h"
#include "engine/Log.h"
#include "engine/Recording.h"
#include "framework/AudioCfg.h"
#include "framework/ConfigMgr.h"

namespace fs = std::filesystem;
using namespace Tilecraft::Game::Common;

namespace {

// Returns an empty string when the file cannot be opened, because nothing is copied from the
// failed stream. Callers therefore assert on the text being non-empty before they trust a result
// built on it.
std::string ReadContent(const std::string& relative) {
  std::ifstream in(std::string(BV_TEST_SOURCE_DIR) + "/content/" + relative, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A short recording that holds a header, a plain frame line with a count, all three pointer events
// and a key event, so that mutations can land in each of these forms.
const char* const kRecording =
    "{\"brightvale_recording\":1,\"seed\":42,\"level\":3,\"level_file\":\"\"}\n"
    "{\"dt\":0.016666666666666666,\"n\":30}\n"
    "{\"dt\":0.016666666666666666,\"e\":[[\"d\",360.5,640],[\"m\",400,640],[\"u\",440,641]]}\n"
    "{\"dt\":0.02,\"e\":[[\"k\",3]]}\n";

// Values that have broken decoders: beyond a double, beyond 64 bits, wrong kinds.
const std::array<const char*, 14> kHostile = {"1e400",
                                              "-1e400",
                                              "18446744073709551616",
                                              "-9223372036854775809",
                                              "1e-400",
                                              "4294967297",
                                              "1.5",
                                              "-0",
                                              "null",
                                              "true",
                                              "\"text\"",
                                              "[]",
                                              "{}",
                                              "\"\\ud800\""};

// One mutation of text: a byte changed, inserted or removed, a slice repeated or cut, or a
// number swapped for a hostile value.
std::string Mutate(std::string text, std::mt19937& rng) {
  // Gives an index from 0 to n - 1. The zero case is needed because n - 1 would wrap to the
  // largest size_t and yield an index far outside the text.
  auto pick = [&](size_t n) { return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  // One to four changes are stacked on the same text. The loop stops early once the text is empty,
  // since there is no position left to change.
  int rounds = 1 + static_cast<int>(pick(4));
  for (int r = 0; r < rounds && !text.empty(); ++r) {
    size_t at = pick(text.size());
    switch (pick(6)) {
      case 0:
        text[at] = static_cast<char>(pick(256));
        break;
      case 1:
        // The twelve characters are JSON punctuation and pieces of numbers and escapes, which
        // upset the structure more often than a random byte does. The pick must match their count.
        text.insert(at, 1, "{}[],:\"0-e.\\"[pick(12)]);
        break;
      case 2:
        // Removes one to eight bytes; erase stops at the end of the text, so a position near the
        // end is fine.
        text.erase(at, 1 + pick(8));
        break;
      case 3:
        // substr makes its own copy before the insert, so the text can be put into itself. The
        // slice of up to 64 bytes then stands twice in a row, which can give duplicate members or
        // elements.
        text.insert(at, text.substr(at, 1 + pick(64)));
        break;
      case 4:
        // Cuts the text off at the position, like a half-written file. Position 0 leaves nothing,
        // and the empty text is then the input.
        text.resize(at);
        break;
      default: {
        // The number (or literal) starting at or after at.
        size_t start = text.find_first_of("-0123456789tfn", at);
        // This leaves only the switch: the round changes nothing and the next one goes on.
        if (start == std::string::npos) break;
        // With at on the 8 of "width": 8, the result is "width": 1e400. With at on the w, the
        // first match is the t inside the name, and the span up to the space is replaced, giving
        // "wid1e400 8. So keys get damaged as well as values.
        size_t end = text.find_first_of(",]}\n ", start);
        if (end == std::string::npos) end = text.size();
        text.replace(start, end - start, kHostile[pick(kHostile.size())]);
      }
    }
  }
  return text;
}

// Gives each test an empty folder of its own to write inputs into. The process id in the name
// keeps test processes running side by side from overwriting each other's files.
struct FuzzDir : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("bv-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The temporary stream closes at the end of its statement, so the text is fully on disk before
  // the returned path reaches a loader. Writing the same name again replaces the earlier input.
  std::string Write(const std::string& name, const std::string& text) {
    fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
};

}  // namespace

TEST_F(FuzzDir, HostileNumbersAndMistypedMembersAreRefusedWithTheirPlace) {
  std::string level = ReadContent("Levels/1.json");
  ASSERT_FALSE(level.empty());
  std::string error;
  std::string broken = level;
  broken.replace(broken.find("\"width\": 8"), 10, "\"width\": 1e400");
  EXPECT_EQ(LoadLevelFile(Write("wide.json", broken), error), nullptr);
  EXPECT_NE(error.find("wide.json: width: the number 1e400 is beyond the range of a number"), std::string::npos)
      << error;

  auto config = FileUtils::LoadJsonData<GameConfiguration>("{\"gravitySpeed\": [1e400]}", "game_configuration", error);
  EXPECT_EQ(config, nullptr);
  EXPECT_NE(error.find("game_configuration: gravitySpeed[0]: the number 1e400"), std::string::npos) << error;

  for (const char* levelFile : {"5", "null", "[\"a\"]"}) {
    Engine::Recording rec;
    std::string text =
        std::string("{\"brightvale_recording\":1,\"seed\":1,\"level\":2,\"level_file\":") + levelFile + "}\n";
    EXPECT_FALSE(Engine::LoadRecording(Write("header.jsonl", text), rec, error)) << levelFile;
    EXPECT_NE(error.find("header.jsonl:1: the header's \"level_file\" must be text"), std::string::npos) << error;
  }
  Engine::Recording rec;
  EXPECT_FALSE(Engine::LoadRecording(Write("key.jsonl",
                                           "{\"brightvale_recording\":1,\"seed\":1,\"level\":2}\n"
                                           "{\"dt\":0.1,\"e\":[[\"k\",4294967297]]}\n"),
                                     rec, error));
  EXPECT_NE(error.find(":2: unknown key"), std::string::npos) << error;
}

TEST_F(FuzzDir, FilesThatAreNotRegularOrRunTooLongAreRefusedAtOnce) {
  // A device never ends and a FIFO blocks until a writer comes: both are refused before a byte
  // is read, as a level file, a recording, or a level file a recording names.
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {std::string("/dev/zero"), fifo, dir.string()}) {
    std::string error;
    EXPECT_EQ(LoadLevelFile(path, error), nullptr) << path;
    EXPECT_NE(error.find(path + ": is "), std::string::npos) << error;
    Engine::Recording rec;
    EXPECT_FALSE(Engine::LoadRecording(path, rec, error)) << path;
    EXPECT_NE(error.find("cannot read the recording file " + path + ": is "), std::string::npos) << error;
  }
  std::string big(Engine::kMaxLevelFileBytes + 1, ' ');
  std::string error;
  EXPECT_EQ(LoadLevelFile(Write("big.json", big), error), nullptr);
  EXPECT_NE(error.find("more than the 4194304 bytes"), std::string::npos) << error;

  // Frame runs are bounded in all: one run past the bound, or thirty runs each under it, once
  // took 10 minutes or every byte of memory. The bound itself still loads.
  const std::string header = "{\"brightvale_recording\":1,\"seed\":1,\"level\":2}\n";
  std::string thirty = header;
  for (int i = 0; i < 30; ++i) thirty += "{\"dt\":0,\"n\":10000000}\n";
  std::string halves = header + "{\"dt\":0,\"n\":" + std::to_string(Engine::kMaxRecordedFrames / 2) + "}\n" +
                       "{\"dt\":0,\"n\":" + std::to_string(Engine::kMaxRecordedFrames / 2) + "}\n";
  for (const std::string& text : {header + "{\"dt\":0,\"n\":10000000}\n", thirty, halves + "{\"dt\":0,\"e\":[]}\n"}) {
    Engine::Recording rec;
    EXPECT_FALSE(Engine::LoadRecording(Write("long.jsonl", text), rec, error));
    EXPECT_TRUE(error.find("runs past 1080000 frames") != std::string::npos ||
                error.find("bad frame count") != std::string::npos)
        << error;
    EXPECT_LE(rec.frames.size(), Engine::kMaxRecordedFrames);
  }
  Engine::Recording rec;
  EXPECT_TRUE(Engine::LoadRecording(Write("full.jsonl", halves), rec, error)) << error;
  EXPECT_EQ(rec.frames.size(), Engine::kMaxRecordedFrames);
}

TEST_F(FuzzDir, MutatedInputsAreRefusedOrLoadedNeverAborted) {
  struct Seed {
    const char* name;
    std::string text;
  };
  const std::vector<Seed> levels = {{"level 1", ReadContent("Levels/1.json")},
                                    {"level 10", ReadContent("Levels/10.json")}};
  const std::string configuration = ReadContent("game_configuration.json");
  const std::string audioTable = ReadContent("Data/AudioCfg.json");
  ASSERT_FALSE(configuration.empty());
  ASSERT_FALSE(audioTable.empty());

  Engine::Log::SetConsoleLevel(Engine::Log::Level::Error);
  Engine::Log::Capture quiet;  // thousands of refusals: keep them out of the test output
  std::mt19937 rng(20261225);
  int loaded = 0, refused = 0;
  auto tally = [&](bool ok, const std::string& error, const std::string& input) {
    if (ok) {
      ++loaded;
    } else {
      ++refused;
      EXPECT_FALSE(error.empty()) << "a refusal without a reason for:\n" << input.substr(0, 400);
    }
  };
  for (int i = 0; i < 1500; ++i) {
    const Seed& seed = levels[static_cast<size_t>(i) % levels.size()];
    std::string text = Mutate(seed.text, rng);
    std::string error;
    auto level = LoadLevelFile(Write("level.json", text), error);
    tally(level != nullptr, error, text);
  }
  for (int i = 0; i < 800; ++i) {
    std::string text = Mutate(configuration, rng);
    std::string error;
    auto config = FileUtils::LoadJsonData<GameConfiguration>(text, "game_configuration", error);
    tally(config != nullptr, error, text);
  }
  for (int i = 0; i < 600; ++i) {
    // A table merge logs its refusal and keeps what it had; it must only never throw.
    Common::GameCore::ConfigMgr::Instance().InjectCoinfig<Common::GameCore::AudioCfg>(Mutate(audioTable, rng));
  }
  for (int i = 0; i < 1500; ++i) {
    std::string text = Mutate(kRecording, rng);
    Engine::Recording rec;
    std::string error;
    bool ok = Engine::LoadRecording(Write("run.jsonl", text), rec, error);
    tally(ok, error, text);
  }
  Common::GameCore::ConfigMgr::ResetInstance();
  Engine::Log::SetConsoleLevel(Engine::Log::Level::Info);
  // The mutations must reach both outcomes, or they test nothing.
  EXPECT_GT(loaded, 20);
  EXPECT_GT(refused, 2000);
}
