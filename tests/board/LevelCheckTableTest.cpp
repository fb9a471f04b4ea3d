// The level checker's bot gives the same games for the same seeds: every figure of its table
// (win, score, moves made and left, empty cells, reshuffles, chocolate spreads, stuck boards) is
// folded into one number per level and pinned. A change meant to leave the rules alone (speed
// work, effects, drawing) must keep these numbers; a rule change updates them knowingly.
#include <gtest/gtest.h>

#include <cstdint>

#include "levels/LevelBot.h"

namespace {

uint64_t Mix(uint64_t h, int64_t v) {
  h ^= static_cast<uint64_t>(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

// Two games of the level with the checker's own seeds for --seed 1, each on a scene of its own or
// both on one kept scene (as the checker plays them).
uint64_t LevelDigest(int level, bool keepScene) {
  uint64_t h = 1469598103934665603ull;
  LevelCheck::BotSession session;
  for (int g = 0; g < 2; ++g) {
    LevelCheck::BotOptions o;
    o.level = level;
    o.seed = 1 * 1000003ull + static_cast<uint64_t>(level) * 1000ull + static_cast<uint64_t>(g);
    LevelCheck::GameResult r = LevelCheck::PlayOneGame(o, nullptr, keepScene ? &session : nullptr);
    EXPECT_TRUE(r.loaded) << r.error;
    for (int64_t v : {int64_t{r.won}, int64_t{r.stuck}, int64_t{r.score}, int64_t{r.movesMade}, int64_t{r.limitLeft},
                      int64_t{r.emptyCells}, int64_t{r.regenerations}, int64_t{r.chocolateSpreads}})
      h = Mix(h, v);
  }
  return h;
}

TEST(LevelCheckTable, SeededGamesGiveThePinnedResults) {
  // Moves levels with blocks, layers and collectables, and a time level (16).
  const struct {
    int level;
    uint64_t digest;
  } cases[] = {{1, 12782908407561809024ull},  {7, 17430575645760756598ull}, {12, 4987457672489696681ull},
               {16, 10398302885650760943ull}, {25, 7751827528413614080ull}, {40, 6123694042226780415ull}};
  for (const auto& c : cases) {
    const uint64_t d = LevelDigest(c.level, false);
    EXPECT_EQ(d, c.digest) << "level " << c.level << " digest " << d << "ull";
    EXPECT_EQ(LevelDigest(c.level, true), c.digest) << "level " << c.level << " on a kept scene";
  }
}

}  // namespace
