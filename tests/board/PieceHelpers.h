// Helpers for the match-resolution, combo and gravity tests: putting a piece into a cell by hand,
// a game scene that records what the board reports, and a configuration with scores.
#pragma once

#include <memory>
#include <vector>

#include "BoardFixture.h"

namespace BoardTest {

// Takes a candy of that colour from its pool and stores it in the cell (replacing the reference).
inline Tile* PutCandy(GameBoard& board, int x, int y, CandyColor color) {
  Tile* t = board.tilePool->GetCandyPool(color)->GetObject()->GetComponent<Tile>();
  t->board = &board;
  t->x = x;
  t->y = y;
  t->GetNode()->localPosition = board.tilePositions[x + y * board.Width()];
  board.tiles[x + y * board.Width()] = t;
  return t;
}

struct SceneRecorder : IGameScene {
  std::vector<ComplimentType> compliments;
  int endChecks = 0;
  void ShowComplimentText(ComplimentType type) override { compliments.push_back(type); }
  void CheckEndGame() override { ++endChecks; }
};

// 10 points per piece or layer, 50 for a special candy, 30 for a special block.
inline std::unique_ptr<GameConfiguration> ScoringConfig() {
  auto config = std::make_unique<GameConfiguration>();
  config->defaultTileScore = 10;
  auto special = std::make_unique<TileScore>();
  special->type = TileScoreType::SpecialCandy;
  special->score = 50;
  config->scoreOverrides.push_back(std::move(special));
  auto block = std::make_unique<TileScore>();
  block->type = TileScoreType::SpecialBlock;
  block->score = 30;
  config->scoreOverrides.push_back(std::move(block));
  return config;
}

inline int Count(const GameBoard& board, bool (*is)(const Tile*)) {
  int n = 0;
  for (const Tile* t : board.tiles) n += is(t) ? 1 : 0;
  return n;
}

}  // namespace BoardTest
