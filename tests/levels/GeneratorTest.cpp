// The level generator: every candidate layout passes the editor's design checks and opens in the
// editor; a generated level is tuned to its target and kept only by the acceptance rule; the
// levels the stand-in serves (services/data, levels 51-96) all open, check and load.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "board/FileUtils.h"
#include "board/Level.h"
#include "engine/Random.h"
#include "levels/Generator.h"

namespace {

TEST(LevelGenerator, EveryCandidateIsASoundLevelTheEditorOpens) {
  Engine::Random rng(3);
  for (int i = 0; i < 200; ++i) {
    // i % 46 runs from 0 to 45, so the levels go from 51 to 96 and start over: i = 45 gives 96, i
    // = 46 gives 51. 200 candidates visit each level at least four times.
    const int level = 51 + i % 46;
    const Editor::LevelData l = LevelCheck::MakeCandidate(level, rng);
    const Editor::Problem p = Editor::CheckLevel(l);
    EXPECT_TRUE(p.Ok()) << "candidate " << i << ": " << p.key << "\n" << Editor::ToJson(l).dump();
    Editor::LevelData opened;
    std::string error;
    // Writing and reading back must lose nothing, hence the comparison of the whole level below.
    EXPECT_TRUE(Editor::FromJson(Editor::ToJson(l), opened, error)) << error;
    EXPECT_EQ(opened, l);
  }
}

TEST(LevelGenerator, AGeneratedLevelIsTunedToItsTargetAndTheSameSeedMakesItAgain) {
  LevelCheck::GenerateSettings settings;
  settings.games = 8, settings.tries = 2;
  const LevelCheck::GeneratedLevel g = LevelCheck::GenerateLevel(52, 0.75, settings, nullptr);
  // Has to hold before front() is read below; the reason tells why no players were recorded.
  ASSERT_FALSE(g.players.empty()) << g.reason;
  EXPECT_EQ(g.players.size(), LevelCheck::Population().size()) << "the whole population played it";
  EXPECT_EQ(g.players.front().name, LevelCheck::kTypicalPlayer);
  EXPECT_DOUBLE_EQ(g.measured, g.players.front().PassRate());
  // The level need not be kept. The flag only has to agree with the rule: within 5 points of the
  // target and no reason given. 1e-9 absorbs rounding, as 0.80 - 0.75 comes out slightly above
  // 0.05.
  EXPECT_EQ(g.kept, std::fabs(g.measured - 0.75) <= 0.05 + 1e-9 && g.reason.empty()) << g.reason;
  EXPECT_TRUE(Editor::CheckLevel(g.data).Ok());
  // A second run with the same arguments must match in every field of the JSON.
  EXPECT_EQ(LevelCheck::ToJson(LevelCheck::GenerateLevel(52, 0.75, settings, nullptr)), LevelCheck::ToJson(g));
}

TEST(GeneratedLevels, TheStandInServesLevels51To96AndEachOpensChecksAndLoads) {
  const std::filesystem::path data = std::filesystem::path(BV_TEST_SOURCE_DIR) / "services" / "data";
  std::ifstream listFile(data / "levels_config.json");
  // Parsing without exceptions turns a missing or broken file into a discarded value, which the
  // array check then catches.
  const nlohmann::json list = nlohmann::json::parse(listFile, nullptr, false);
  ASSERT_TRUE(list.is_array());
  for (int n = 51; n <= 96; ++n) {
    EXPECT_NE(std::find(list.begin(), list.end(), n), list.end()) << "level " << n << " is not listed";
    const std::string path = (data / ("level" + std::to_string(n) + ".json")).string();
    Editor::LevelDocument doc;
    std::string error;
    // Stops the test here, since the checks below need a loaded document.
    ASSERT_TRUE(doc.Load(path, error)) << path << ": " << error;
    EXPECT_TRUE(Editor::CheckLevel(doc.Data()).Ok()) << path << ": " << Editor::CheckLevel(doc.Data()).key;
    EXPECT_TRUE(Tilecraft::Game::Common::LoadLevelFile(path, error)) << path << ": " << error;
  }
}

}  // namespace
