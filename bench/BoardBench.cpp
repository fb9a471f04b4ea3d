// One player move resolved with all its cascades, logic only: a random valid swap from the
// possible swaps is applied, then matches are resolved, pieces fall and refill until the board is
// still. No runtime runs: nothing is animated and no timed sequence waits, so the figures are the
// board's own work. Effects are off, as for the level bot (ResolveWithEffects/9/9/5 spawns them, as
// a watched board does). Finding the possible swaps is measured on its own.
//
//   build/bench/board-bench                       every size
//   build/bench/board-bench --benchmark_filter=Resolve/9/9/5
//   build/bench/board-bench --moves 2000 9 9 5    exactly 2000 moves of the same sequence, then the
//                                                 board hash (for instruction counts under callgrind:
//                                                 --toggle-collect='*ResolveOneMove*') and the heap
//                                                 allocations per move once the pools are warm
//   build/bench/board-bench --moves 2000 9 9 5 --no-allocations
//                                                 the same, failing (exit 1) when any of those
//                                                 warm moves allocated: a count, never a time
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "board/GameBoard.h"
#include "board/Level.h"
#include "engine/Node.h"
#include "engine/Random.h"

namespace {

// Heap allocations counted while `g_countAllocations` is set (the --moves totals).
bool g_countAllocations = false;
long long g_allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  if (g_countAllocations) ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Not inlined: inlined into a caller, the compiler would see operator new's pointer go to free().
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
  Bench(int w, int h, int colors, bool effects = false) : random(12345) {
    board = root.CreateChild("GameBoard")->AddComponent<GameBoard>();
    board->random = &random;
    board->gameConfig = std::make_unique<GameConfiguration>();
    PieceTemplateSettings pieces;
    // Enough of every kind that a cascade never runs a pool dry (a dry pool grows, which is
    // set-up work, not move work).
    pieces.candyPoolSize = w * h;
    pieces.specialPoolSize = w * h / 2;
    board->CreatePools(pieces);
    board->fxPool->showEffects = effects;
    board->InitializeObjectPools();
    std::string error;
    if (!board->ResetLevelData(RandomLevel(w, h, colors), &error)) std::abort();
  }

  // The swap, then match resolution, fall and refill until no match is left. Never inlined, so
  // callgrind can count exactly this work.
  [[gnu::noinline]] int ResolveOneMove(const Swap& s) { return board->ResolveSwapNow(s); }

  // The next move of the sequence: a random possible swap; a stuck board is laid out afresh.
  Swap PickMove(Engine::Random& pick, int colors, int64_t& reset) {
    auto swaps = board->DetectPossibleSwaps();
    if (swaps.empty()) {
      std::string error;
      board->ResetLevelData(RandomLevel(board->Width(), board->Height(), colors), &error);
      swaps = board->DetectPossibleSwaps();
      ++reset;
    }
    return swaps[pick.Range(0, static_cast<int>(swaps.size()))];
  }

  Engine::Node root{"Root"};
  Engine::Random random;
  GameBoard* board = nullptr;
};

void ResolveMoves(benchmark::State& state, bool effects) {
  const int colors = static_cast<int>(state.range(2));
  Bench b(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), colors, effects);
  Engine::Random pick(99);
  int64_t moves = 0, passes = 0, reset = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Swap s = b.PickMove(pick, colors, reset);
    state.ResumeTiming();
    passes += b.ResolveOneMove(s);
    ++moves;
  }
  state.counters["moves/s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
  state.counters["passes/move"] = moves ? static_cast<double>(passes) / moves : 0;
  state.counters["stuck boards"] = static_cast<double>(reset);
}
void Resolve(benchmark::State& state) { ResolveMoves(state, false); }
void ResolveWithEffects(benchmark::State& state) { ResolveMoves(state, true); }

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
BENCHMARK(ResolveWithEffects)->Args({9, 9, 5});
BENCHMARK(FindSwaps)->Args({9, 9, 5})->Args({8, 8, 6})->Args({9, 9, 4})->Args({6, 6, 5});

// --moves N W H C: the first N moves of Resolve/W/H/C, then the totals and the board hash. The same
// build and arguments always give the same hash, so a change that should not alter any result can
// be checked with it.
int FixedMoves(int n, int w, int h, int colors, bool noAllocations) {
  Bench b(w, h, colors);
  Engine::Random pick(99);
  int64_t passes = 0, reset = 0;
  // Allocations are counted in the moves after the first tenth (the pools have grown by then).
  const int warm = n / 10;
  for (int i = 0; i < n; ++i) {
    Swap s = b.PickMove(pick, colors, reset);
    g_countAllocations = i >= warm;
    passes += b.ResolveOneMove(s);
    g_countAllocations = false;
  }
  std::printf("moves %d, passes %lld, stuck boards %lld, score %d, board hash %016llx\n", n,
              static_cast<long long>(passes), static_cast<long long>(reset), b.board->gameState.score,
              static_cast<unsigned long long>(b.board->BoardHash()));
  if (n > warm)
    std::printf("heap allocations per move (moves %d to %d): %.1f (%lld in all)\n", warm + 1, n,
                static_cast<double>(g_allocations) / (n - warm), g_allocations);
  if (noAllocations && g_allocations > 0) {
    std::fprintf(stderr, "board-bench: %lld heap allocations in moves %d to %d, where none was expected\n",
                 g_allocations, warm + 1, n);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--moves") == 0) {
    const bool noAllocations = argc == 7 && std::strcmp(argv[6], "--no-allocations") == 0;
    if (argc != 6 && !noAllocations) {
      std::fprintf(stderr, "usage: %s --moves N WIDTH HEIGHT COLOURS [--no-allocations]\n", argv[0]);
      return 2;
    }
    const int n = std::atoi(argv[2]), w = std::atoi(argv[3]), h = std::atoi(argv[4]), c = std::atoi(argv[5]);
    if (n < 0 || w < 3 || h < 3 || w > 64 || h > 64 || c < 1 || c > 6) {
      std::fprintf(stderr, "board-bench: --moves wants N >= 0, a size of 3 to 64 and 1 to 6 colours\n");
      return 2;
    }
    return FixedMoves(n, w, h, c, noAllocations);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
