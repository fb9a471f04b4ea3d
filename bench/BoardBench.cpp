// One player move resolved with all its cascades, logic only: a random valid swap from the
// possible swaps is applied, then matches are resolved, pieces fall and refill until the board is
// still. No runtime runs: nothing is animated and no timed sequence waits, so the figures are the
// board's own work. Finding the possible swaps is measured on its own.
//
//   build/bench/board-bench                       every size
//   build/bench/board-bench --benchmark_filter=Resolve/9/9/5
#include <benchmark/benchmark.h>

#include <memory>

#include "board/GameBoard.h"
#include "board/Level.h"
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

struct Bench {
  Bench(int w, int h, int colors) : random(12345) {
    board = root.CreateChild("GameBoard")->AddComponent<GameBoard>();
    board->random = &random;
    board->gameConfig = std::make_unique<GameConfiguration>();
    PieceTemplateSettings pieces;
    // Enough of every kind that a cascade never runs a pool dry (a dry pool grows, which is
    // set-up work, not move work).
    pieces.candyPoolSize = w * h;
    pieces.specialPoolSize = w * h / 2;
    board->CreatePools(pieces);
    board->InitializeObjectPools();
    std::string error;
    if (!board->ResetLevelData(RandomLevel(w, h, colors), &error)) std::abort();
  }

  // The swap, then match resolution, fall and refill until no match is left.
  int ResolveOneMove(const Swap& s) {
    Tile* a = s.tileA;
    Tile* b = s.tileB;
    const int w = board->Width();
    const int ia = a->x + a->y * w, ib = b->x + b->y * w;
    std::swap(board->tiles[ia], board->tiles[ib]);
    std::swap(a->x, b->x);
    std::swap(a->y, b->y);
    board->lastSelectedTile = a;
    board->lastSelectedTileX = a->x, board->lastSelectedTileY = a->y;
    board->lastOtherSelectedTile = b;
    board->lastOtherSelectedTileX = b->x, board->lastOtherSelectedTileY = b->y;
    int passes = 0;
    bool player = true;
    while (board->HandleMatches(player)) {
      player = false;
      board->ApplyGravityInternal();
      board->CheckCollectables();
      ++passes;
    }
    board->inputLocked = false;
    return passes;
  }

  Engine::Node root{"Root"};
  Engine::Random random;
  GameBoard* board = nullptr;
};

void Resolve(benchmark::State& state) {
  Bench b(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  Engine::Random pick(99);
  int64_t moves = 0, passes = 0, reset = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto swaps = b.board->DetectPossibleSwaps();
    if (swaps.empty()) {
      std::string error;
      b.board->ResetLevelData(RandomLevel(b.board->Width(), b.board->Height(), static_cast<int>(state.range(2))),
                              &error);
      swaps = b.board->DetectPossibleSwaps();
      ++reset;
    }
    Swap s = swaps[pick.Range(0, static_cast<int>(swaps.size()))];
    state.ResumeTiming();
    passes += b.ResolveOneMove(s);
    ++moves;
  }
  state.counters["moves/s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
  state.counters["passes/move"] = moves ? static_cast<double>(passes) / moves : 0;
  state.counters["stuck boards"] = static_cast<double>(reset);
}

void FindSwaps(benchmark::State& state) {
  Bench b(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  size_t n = 0;
  for (auto _ : state) {
    auto swaps = b.board->DetectPossibleSwaps();
    n += swaps.size();
    benchmark::DoNotOptimize(swaps.data());
  }
  state.counters["swaps/board"] = state.iterations() ? static_cast<double>(n) / state.iterations() : 0;
}

// Width, height, colours.
BENCHMARK(Resolve)->Args({9, 9, 5})->Args({8, 8, 6})->Args({9, 9, 4})->Args({6, 6, 5});
BENCHMARK(FindSwaps)->Args({9, 9, 5})->Args({8, 8, 6})->Args({9, 9, 4})->Args({6, 6, 5});

}  // namespace

BENCHMARK_MAIN();
