// The rules without a runtime: a seeded sequence of random swaps on random boards, each resolved
// at once with all its cascades (the board benchmark's own sequence), ends on a pinned board.
// Work on the speed of resolution must leave every match, draw and refill as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/GameBoard.h"
#include "board/Level.h"
#include "board/Pools.h"
#include "engine/Node.h"
#include "engine/Random.h"

namespace {

using namespace Tilecraft::Game::Common;

std::unique_ptr<Level> RandomLevel(int w, int h, int colors) {
  auto level = std::make_unique<Level>();
  level->id = 1;
  level->width = w;
  level->height = h;
  for (int i = 0; i < w * h; ++i) {
    auto cell = std::make_unique<CandyTile>();
    cell->type = CandyType::RandomCandy;
    level->tiles.push_back(std::move(cell));
  }
  const CandyColor all[] = {CandyColor::Red,    CandyColor::Green,  CandyColor::Blue,
                            CandyColor::Yellow, CandyColor::Orange, CandyColor::Purple};
  for (int c = 0; c < colors && c < 6; ++c) level->availableColors.push_back(all[c]);
  level->limit = 1000000;
  level->score1 = 1, level->score2 = 2, level->score3 = 3;
  return level;
}

// `moves` random possible swaps (a stuck board is laid out afresh), as the benchmark plays them.
uint64_t PlaySequence(int w, int h, int colors, int moves, bool effects) {
  Engine::Node root("Root");
  Engine::Random random(12345), pick(99);
  auto* board = root.CreateChild("GameBoard")->AddComponent<GameBoard>();
  board->random = &random;
  board->gameConfig = std::make_unique<GameConfiguration>();
  PieceTemplateSettings pieces;
  pieces.candyPoolSize = w * h;
  pieces.specialPoolSize = w * h / 2;
  board->CreatePools(pieces);
  board->fxPool->showEffects = effects;
  board->InitializeObjectPools();
  std::string error;
  EXPECT_TRUE(board->ResetLevelData(RandomLevel(w, h, colors), &error)) << error;
  for (int i = 0; i < moves; ++i) {
    auto swaps = board->DetectPossibleSwaps();
    if (swaps.empty()) {
      board->ResetLevelData(RandomLevel(w, h, colors), &error);
      swaps = board->DetectPossibleSwaps();
    }
    if (swaps.empty()) break;
    board->ResolveSwapNow(swaps[pick.Range(0, static_cast<int>(swaps.size()))]);
  }
  return board->BoardHash();
}

TEST(ResolveSequence, SeededSwapSequencesEndOnThePinnedBoards) {
  const struct {
    int w, h, colors;
    uint64_t hash;
  } cases[] = {
      {9, 9, 5, 0xf0935f73d24866fcull},
      {9, 9, 4, 0x884f1f3ed4d99bceull},
      {8, 8, 6, 0xfed130fb5bd71c3aull},  // Purple never matches: many stuck boards
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaySequence(c.w, c.h, c.colors, 500, false), c.hash) << c.w << " x " << c.h << " x " << c.colors;
  }
  // Effects are only shown: spawning them changes nothing.
  EXPECT_EQ(PlaySequence(9, 9, 5, 500, true), cases[0].hash);
}

}  // namespace
