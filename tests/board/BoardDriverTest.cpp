// Headless play: swaps driven without touches, the virtual clock run until the board is still,
// and a seeded game that gives the same board every run.
#include <gtest/gtest.h>

#include "PieceHelpers.h"

namespace {

using namespace BoardTest;

const char* kRandomBoard =
    "? ? ? ? ? ? ? / ? ? ? ? ? ? ? / ? ? ? ? ? ? ? / ? ? ? ? ? ? ? / ? ? ? ? ? ? ? / ? ? ? ? ? ? ? / ? ? ? ? ? ? ?";

std::vector<CandyColor> FiveColors() {
  return {CandyColor::Red, CandyColor::Green, CandyColor::Blue, CandyColor::Yellow, CandyColor::Orange};
}

// Plays up to `moves` swaps (the first possible swap each time), settling after each; answers the
// board hash and how many moves were played.
std::pair<uint64_t, int> PlaySeededGame(uint64_t seed, int moves, double step, bool effects = true) {
  BoardFixture f(MakeLevel(kRandomBoard, FiveColors()), seed, ScoringConfig());
  GameBoard& b = *f.board;
  b.fxPool->showEffects = effects;
  int played = 0;
  for (int i = 0; i < moves && !b.possibleSwaps.empty(); ++i) {
    Swap s = b.possibleSwaps.front();
    EXPECT_TRUE(b.RequestSwap(s.tileA->x, s.tileA->y, s.tileB->x, s.tileB->y));
    EXPECT_TRUE(b.Settle(step));
    ++played;
  }
  return {b.BoardHash(), played};
}

TEST(BoardDriver, ASwapResolvesEveryCascadeAndLeavesAFullStillBoard) {
  BoardFixture f(MakeLevel("R G R Y / B R B G / Y B Y R / G Y G B"), 3, ScoringConfig());
  GameBoard& b = *f.board;
  SceneRecorder scene;
  b.gameScene = &scene;
  ASSERT_TRUE(b.RequestSwap(1, 1, 1, 0));  // the red one up: three reds in the top row
  EXPECT_FALSE(b.IsSettled());
  EXPECT_FALSE(b.RequestSwap(0, 0, 1, 0));  // no second gesture while the first plays
  ASSERT_TRUE(b.Settle());
  EXPECT_GT(b.gameState.score, 0);
  EXPECT_EQ(b.currentLimit, 19);
  for (Tile* t : b.tiles) EXPECT_NE(t, nullptr);
  EXPECT_GE(scene.endChecks, 1);
  EXPECT_FALSE(b.HandleMatches(false));  // nothing left to resolve
}

TEST(BoardDriver, AnInvalidSwapIsPlayedBackAndSpendsNothing) {
  BoardFixture f(MakeLevel("R G B / G B R / B R G"));
  GameBoard& b = *f.board;
  ASSERT_TRUE(b.RequestSwap(0, 0, 1, 0));
  ASSERT_TRUE(b.Settle());
  EXPECT_EQ(Picture(b), "R G B / G B R / B R G");
  EXPECT_EQ(b.currentLimit, 20);
  EXPECT_EQ(f.recorder.sounds, std::vector<std::string>{"Error"});
}

TEST(BoardDriver, ASeededGameGivesTheSameBoardEveryRun) {
  auto [first, played] = PlaySeededGame(2024, 12, 1.0 / 60);
  auto [second, playedAgain] = PlaySeededGame(2024, 12, 1.0 / 60);
  EXPECT_EQ(played, 12);
  EXPECT_EQ(first, second);
  EXPECT_EQ(played, playedAgain);
  // Skipping the clock ahead in big steps changes nothing but the time it takes.
  EXPECT_EQ(PlaySeededGame(2024, 12, 0.1).first, first);
  EXPECT_NE(PlaySeededGame(2025, 12, 1.0 / 60).first, first);
  // Effects are only shown: a board nobody watches plays the same game.
  EXPECT_EQ(PlaySeededGame(2024, 12, 1.0 / 60, false).first, first);
  // The same on every machine and build: the stream, the draws and the rules are all our own.
  EXPECT_EQ(first, 6314747957956983826ull) << "board hash of the seeded game: " << first;
}

}  // namespace
