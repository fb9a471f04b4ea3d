// The player population: the same seed gives the same table, another seed another one, and the
// skill levels are ordered (weaker players pass a hard level less often than stronger ones).
#include <gtest/gtest.h>

#include "levels/LevelDesign.h"
#include "levels/PlayerModel.h"

namespace {

// Every model's games of a level as one JSON table.
nlohmann::json PopulationTable(int level, int games, uint64_t seed) {
  LevelCheck::PlaySettings settings;
  settings.games = games;
  settings.seed = seed;
  nlohmann::json table = nlohmann::json::array();
  for (const auto& profile : LevelCheck::Population()) {
    LevelCheck::ModelStats stats;
    std::string error;
    EXPECT_TRUE(LevelCheck::PlayModel(level, "", &profile, settings, nullptr, stats, error)) << error;
    table.push_back(LevelCheck::ToJson(stats, 1000));
  }
  return table;
}

TEST(PlayerPopulation, TheSameSeedGivesTheSameTable) {
  const nlohmann::json first = PopulationTable(7, 3, 1);
  EXPECT_EQ(PopulationTable(7, 3, 1), first);
  EXPECT_NE(PopulationTable(7, 3, 2), first) << "another seed plays other games";
}

TEST(PlayerPopulation, SharesSumToOneAndSkillOrdersThePassRate) {
  double sum = 0;
  for (const auto& p : LevelCheck::Population()) sum += p.share;
  EXPECT_NEAR(sum, 1.0, 1e-9);
  ASSERT_TRUE(LevelCheck::FindProfile(LevelCheck::kTypicalPlayer));
  EXPECT_FALSE(LevelCheck::FindProfile("bot"));
  // Level 40 is one of the hardest: the novice passes it less often than the expert.
  const nlohmann::json table = PopulationTable(40, 12, 1);
  EXPECT_LT(table.front()["pass_rate"].get<double>(), table.back()["pass_rate"].get<double>()) << table.dump();
}

}  // namespace
