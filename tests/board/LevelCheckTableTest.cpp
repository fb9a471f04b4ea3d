// The level checker's bot gives the same games for the same seeds: every figure of its table
// (win, score, moves made and left, empty cells, reshuffles, chocolate spreads, stuck boards) is
// folded into one number per level and pinned. A change meant to leave the rules alone (speed
// work, effects, drawing) must keep these numbers; a rule change updates them knowingly.
#include <gtest/gtest.h>

#include <cstdint>

#include "board/LevelBot.h"

namespace {

uint64_t Mix(uint64_t h, int64_t v) {
  h ^= static_cast<uint64_t>(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

uint64_t MixGame(uint64_t h, const LevelCheck::GameResult& r) {
  for (int64_t v : {int64_t{r.won}, int64_t{r.stuck}, int64_t{r.score}, int64_t{r.movesMade}, int64_t{r.limitLeft},
                    int64_t{r.emptyCells}, int64_t{r.regenerations}, int64_t{r.chocolateSpreads}})
    h = Mix(h, v);
  return h;
}

uint64_t GameSeed(int level, int game) {
  return 1 * 1000003ull + static_cast<uint64_t>(level) * 1000ull + static_cast<uint64_t>(game);
}

// Two games of the level with the checker's own seeds for --seed 1, each on a scene of its own or
// both on one kept scene (as the checker plays them).
uint64_t LevelDigest(int level, bool keepScene, double frameStep) {
  uint64_t h = 1469598103934665603ull;
  LevelCheck::BotSession session;
  for (int g = 0; g < 2; ++g) {
    LevelCheck::BotOptions o;
    o.level = level;
    o.seed = GameSeed(level, g);
    o.frameStep = frameStep;
    LevelCheck::GameResult r = LevelCheck::PlayOneGame(o, nullptr, keepScene ? &session : nullptr);
    EXPECT_TRUE(r.loaded) << r.error;
    h = MixGame(h, r);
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
    const uint64_t d = LevelDigest(c.level, false, LevelCheck::BotOptions{}.frameStep);
    EXPECT_EQ(d, c.digest) << "level " << c.level << " digest " << d << "ull";
    EXPECT_EQ(LevelDigest(c.level, true, LevelCheck::BotOptions{}.frameStep), c.digest)
        << "level " << c.level << " on a kept scene";
    // The frames' length while the board moves is not a rule: finer frames play the same game.
    EXPECT_EQ(LevelDigest(c.level, true, 0.1), c.digest) << "level " << c.level << " in frames of 0.1 s";
  }
}

TEST(LevelCheckTable, EveryPackagedLevelGivesThePinnedGames) {
  // One game of each packaged level with the checker's first seed, in the checker's frames and in
  // frames of 0.1 s.
  for (double step : {LevelCheck::BotOptions{}.frameStep, 0.1}) {
    uint64_t h = 1469598103934665603ull;
    for (int level = 1; level <= 50; ++level) {
      LevelCheck::BotOptions o;
      o.level = level;
      o.seed = GameSeed(level, 0);
      o.frameStep = step;
      LevelCheck::GameResult r = LevelCheck::PlayOneGame(o);
      EXPECT_TRUE(r.loaded) << "level " << level << ": " << r.error;
      h = MixGame(h, r);
    }
    EXPECT_EQ(h, 3322735916259343514ull) << "frames of " << step << " s: digest " << h << "ull";
  }
}

}  // namespace
