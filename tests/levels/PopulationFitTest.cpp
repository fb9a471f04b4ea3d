// Fitting the population to analytics: players drawn from the model itself, with known shares of
// the skill levels, write analytics in the game's format; the fit finds the shares again.
#include <gtest/gtest.h>

#include "levels/LevelDesign.h"
#include "levels/PopulationFit.h"

namespace {

// The population's table of a few hard levels (where the skill levels differ), from a few games.
LevelCheck::SkillTable ModelTable() {
  // One row per level, with its players in Population() order. That order gives the position of a
  // skill in the table and so the meaning of each index into the fitted shares.
  nlohmann::json rows = nlohmann::json::array();
  LevelCheck::PlaySettings settings;
  settings.games = 10;
  for (int level : {19, 24, 33, 40, 42, 50}) {
    nlohmann::json players = nlohmann::json::array();
    for (const auto& profile : LevelCheck::Population()) {
      LevelCheck::ModelStats stats;
      std::string error;
      EXPECT_TRUE(LevelCheck::PlayModel(level, "", &profile, settings, nullptr, stats, error)) << error;
      players.push_back(LevelCheck::ToJson(stats, 1000));
    }
    rows.push_back({{"level", level}, {"players", players}});
  }
  LevelCheck::SkillTable table;
  std::string error;
  EXPECT_TRUE(LevelCheck::ReadSkillTable(rows, table, error)) << error;
  return table;
}

// The average index weighted by share, counted from 0 for the weakest. {0.15, 0.25, 0.30, 0.20,
// 0.10} gives 0.25 + 0.60 + 0.60 + 0.40 = 1.85. The sum is not divided by the total, so the shares
// must add up to one.
double MeanSkill(const std::vector<double>& shares) {
  double m = 0;
  for (size_t i = 0; i < shares.size(); ++i) m += static_cast<double>(i) * shares[i];
  return m;
}

TEST(PopulationFit, FindsTheSharesOfAPopulationTheModelPlayed) {
  const LevelCheck::SkillTable table = ModelTable();
  // Each population below lists five shares and the fit is read by index, so another number of
  // skills has to stop the test here.
  ASSERT_EQ(table.skills.size(), 5u);
  const std::vector<std::vector<double>> populations = {
      {0.15, 0.25, 0.30, 0.20, 0.10},  // the model's own
      {0.50, 0.30, 0.10, 0.05, 0.05},  // mostly weak players
      {0.05, 0.05, 0.10, 0.30, 0.50},  // mostly strong ones
  };
  // The mean skills of the three populations are 1.85, 0.85 and 3.15. They lie at least 1.0 apart,
  // so a fit that returned the same shares each time could not stay within 0.25 of all three.
  for (const auto& truth : populations) {
    const auto files = LevelCheck::SimulateAnalytics(table, truth, 600, 7);
    std::vector<LevelCheck::PlayerRecord> players;
    int skipped = 0;
    for (const auto& f : files) players.push_back(LevelCheck::ReadAnalytics(f, skipped));
    // One counter runs over all 600 files, so a single simulated line that the reader does not
    // take fails the check.
    EXPECT_EQ(skipped, 0);
    const LevelCheck::FitResult fit = LevelCheck::FitShares(table, players);
    EXPECT_EQ(fit.players, 600);
    double sum = 0;
    for (double s : fit.shares) sum += s;
    EXPECT_NEAR(sum, 1, 1e-6);
    EXPECT_NEAR(MeanSkill(fit.shares), MeanSkill(truth), 0.25) << "mean skill level";
    // The two shares are compared as a sum (0.40, 0.80 and 0.10), so players moved between these
    // two neighbours do not count as an error.
    EXPECT_NEAR(fit.shares[0] + fit.shares[1], truth[0] + truth[1], 0.12) << "the weaker two";
  }
}

TEST(PopulationFit, ReadsTheGamesAnalyticsLinesAndSkipsWhatIsNotALevelEvent) {
  int skipped = 0;
  const auto record = LevelCheck::ReadAnalytics(
      R"({"time":1,"code":"bright_live_cost","object":"3","entrance":"1","tab":"LatestLevel","remark":""}
{"time":2,"code":"bright_results","object":"3","entrance":"-1","tab":"0","remark":""}
{"time":3,"code":"bright_live_cost","object":"3","entrance":"2","tab":"LatestLevel","remark":""}
{"time":4,"code":"bright_score","object":"3","entrance":"","tab":"5200","remark":""}
{"time":5,"code":"bright_results","object":"3","entrance":"4","tab":"1","remark":""}
{"time":6,"code":"bright_live_cost","object":"4","entrance":"1","tab":"LatestLevel","remark":""}
not json
{"time":7,"code":"bright_results","object":"four","entrance":"2","tab":"1","remark":""}
{"time":8,"af":"level_up"}
)",
      skipped);
  EXPECT_EQ(skipped, 2);
  ASSERT_EQ(record.count(3), 1u);
  EXPECT_EQ(record.at(3).starts, 2);
  EXPECT_EQ(record.at(3).wins, 1);
  EXPECT_EQ(record.at(3).losses, 1);
  // Only the won game adds its entrance value, 4. The -1 of the lost game must not appear among
  // the moves left.
  EXPECT_EQ(record.at(3).movesLeft, std::vector<int>{4});
  EXPECT_EQ(record.at(4).starts, 1) << "a start without a result: the game was left";
}

}  // namespace
