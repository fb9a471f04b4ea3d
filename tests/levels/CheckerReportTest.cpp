// The checker's JSON table, as the tool prints it: per level and player model the pass rate and the
// share of wins without a star, and the population's expected pass rate.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace {

nlohmann::json RunChecker(const std::string& args, const std::string& log = "/dev/null") {
  const std::string cmd = std::string(BV_BINARY_DIR) + "/tools/levels/brightvale-levels " + args + " 2>" + log;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) return nullptr;
  std::string out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe.get())) > 0;) out.append(buf, n);
  return nlohmann::json::parse(out, nullptr, false);
}

TEST(CheckerReport, CarriesEachModelsPassRateAndWinsWithoutAStar) {
  // The default: the bot leads, the typical player beside it.
  const nlohmann::json table = RunChecker("1 -k 2 --json");
  ASSERT_TRUE(table.is_array() && table.size() == 1) << table.dump();
  const auto& players = table[0]["players"];
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0]["player"], "bot");
  EXPECT_EQ(players[1]["player"], "typical");
  for (const auto& p : players) {
    EXPECT_TRUE(p["pass_rate"].is_number()) << p.dump();
    EXPECT_TRUE(p["wins_without_star"].is_number()) << p.dump();
  }
  EXPECT_EQ(players[0]["pass_rate"], table[0]["win_rate"]) << "the table's own columns are the bot's";

  const nlohmann::json population = RunChecker("2 -k 2 --player population --json");
  ASSERT_TRUE(population.is_array() && population.size() == 1) << population.dump();
  EXPECT_EQ(population[0]["players"].size(), 5u);
  EXPECT_TRUE(population[0]["population_pass_rate"].is_number());
  EXPECT_EQ(population[0]["player"], "typical");
}

TEST(CheckerReport, ItsRateCountsEveryMovePlayedAndEachPartApart) {
  // Workers play the levels; the rate still adds up every game's moves, the bot's and the model's.
  const std::string log = ::testing::TempDir() + "checker-rate.log";
  const nlohmann::json table = RunChecker("1 2 -k 2 -j 2 --json", log);
  ASSERT_TRUE(table.is_array() && table.size() == 2) << table.dump();
  long long botMoves = 0;
  for (const auto& row : table) botMoves += row["total_moves"].get<long long>();
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(log.c_str(), "r"), std::fclose);
  ASSERT_TRUE(file);
  std::string text;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, file.get())) > 0;) text.append(buf, n);
  std::remove(log.c_str());
  long long all = -1, bot = -1, models = -1;
  const size_t total = text.find(" moves played");
  ASSERT_NE(total, std::string::npos) << text;
  all = std::stoll(text.substr(text.rfind('\n', total) + 1));
  ASSERT_EQ(std::sscanf(text.c_str() + text.find("the bot: "), "the bot: %lld moves", &bot), 1) << text;
  const size_t other = text.find("the other player models: ");
  ASSERT_NE(other, std::string::npos) << text;
  ASSERT_EQ(std::sscanf(text.c_str() + other, "the other player models: %lld moves", &models), 1) << text;
  EXPECT_EQ(bot, botMoves);
  EXPECT_GT(models, 0);
  EXPECT_EQ(all, bot + models);
}

}  // namespace
