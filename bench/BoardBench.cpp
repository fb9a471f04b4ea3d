// One player move resolved with all its cascades, logic only: a random valid swap from the
// possible swaps is applied, then matches are resolved, pieces fall and refill until the board is
// still. No runtime runs: nothing is animated and no timed sequence waits, so the figures are the
// board's own work. Effects are off, as for the level bot (ResolveWithEffects/9/9/5 spawns them, as
// a watched board does). Finding the possible swaps is measured on its own, after each move; Move
// times the whole move (finding the swaps, picking one, resolving it). Resolve and FindSwaps time
// their part alone on the monotonic clock.
//
// Reference* play the same kind of game on the least data there is: one byte per cell, straight
// runs only (no special candies, layers, blocks or T and L shapes), the same random choice of a
// possible swap, fall and refill. It is the yardstick for the board's own engine on this machine.
//
// Six colours include Purple, which never matches (it is the special candies' neutral colour):
// a 6-colour board has 5 matching colours and a blocker colour, and is often stuck.
//
//   build/bench/board-bench                       every size
//   build/bench/board-bench --benchmark_filter=Resolve/9/9/5
//   build/bench/board-bench --moves 2000 9 9 5    exactly 2000 moves of the same sequence, then the
//                                                 board hash (for instruction counts under callgrind:
//                                                 --toggle-collect='*ResolveOneMove*') and the heap
//                                                 allocations per move once the pools are warm
//   build/bench/board-bench --moves 2000 9 9 5 --no-allocations
//                                                 the same, failing (exit 1) when any of those
//                                                 warm moves (the swap search included)
//                                                 allocated: a count, never a time
//   build/bench/board-bench --reference-moves 2000 9 9 5
//                                                 the reference engine's 2000 moves (callgrind:
//                                                 --toggle-collect='*Reference*One*')
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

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

  // The possible swaps into kept storage. Never inlined (callgrind counts it with the move).
  [[gnu::noinline]] void FindSwapsOne() { board->DetectPossibleSwaps(swaps); }

  // The next move of the sequence: a random possible swap; a stuck board is laid out afresh, as
  // often as it takes (a freshly laid board can be stuck too).
  Swap PickMove(Engine::Random& pick, int colors, int64_t& reset) {
    FindSwapsOne();
    for (int tries = 0; swaps.empty(); ++tries) {
      if (tries == kMaxLayouts) {
        std::fprintf(stderr, "board-bench: no possible swap on %d fresh %d x %d boards of %d colours\n", kMaxLayouts,
                     board->Width(), board->Height(), colors);
        std::exit(1);
      }
      // A fresh layout is set-up work, not move work: its allocations are not counted.
      const bool counting = g_countAllocations;
      g_countAllocations = false;
      std::string error;
      board->ResetLevelData(RandomLevel(board->Width(), board->Height(), colors), &error);
      g_countAllocations = counting;
      FindSwapsOne();
      ++reset;
    }
    return swaps[pick.Range(0, static_cast<int>(swaps.size()))];
  }
  static constexpr int kMaxLayouts = 1000;

  Engine::Node root{"Root"};
  Engine::Random random;
  GameBoard* board = nullptr;
  std::vector<Swap> swaps;
};

// The reference engine: a byte per cell (colour number + 1) with a border of two cells of 0
// around the grid; colour 6 (Purple) never matches.
class ByteGrid {
 public:
  ByteGrid(int w, int h, int colors)
      : w_(w),
        h_(h),
        colors_(colors),
        stride_(w + 4),
        random_(12345),
        cell_(static_cast<size_t>((w + 4) * (h + 4))),
        gone_(cell_.size()) {
    LayOut();
  }

  // Every neighbouring pair whose exchange makes a run of three.
  [[gnu::noinline]] void ReferenceFindSwapsOne() {
    swaps_.clear();
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const int i = At(x, y);
        if (x < w_ - 1 && Makes(i, i + 1)) swaps_.push_back({i, i + 1});
        if (y < h_ - 1 && Makes(i, i + stride_)) swaps_.push_back({i, i + stride_});
      }
  }

  std::pair<int, int> PickMove(Engine::Random& pick, int64_t& reset) {
    ReferenceFindSwapsOne();
    for (int tries = 0; swaps_.empty() && tries < Bench::kMaxLayouts; ++tries) {
      LayOut();
      ReferenceFindSwapsOne();
      ++reset;
    }
    if (swaps_.empty()) std::abort();
    return swaps_[static_cast<size_t>(pick.Range(0, static_cast<int>(swaps_.size())))];
  }

  // The swap, then runs cleared, fall and refill until no run is left; answers the passes.
  [[gnu::noinline]] int ReferenceResolveOne(std::pair<int, int> swap) {
    std::swap(cell_[swap.first], cell_[swap.second]);
    int passes = 0;
    while (MarkRuns()) {
      ++passes;
      for (int x = 0; x < w_; ++x) {
        int to = h_ - 1;
        for (int y = h_ - 1; y >= 0; --y)
          if (!gone_[At(x, y)]) cell_[At(x, to--)] = cell_[At(x, y)];
        for (; to >= 0; --to) cell_[At(x, to)] = NewCell();
      }
    }
    return passes;
  }

  uint64_t Hash() const {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t c : cell_) h = (h ^ c) * 1099511628211ull;
    return h;
  }

 private:
  int At(int x, int y) const { return (x + 2) + (y + 2) * stride_; }
  static bool Matchable(uint8_t c) { return c != 0 && c != 6; }
  // The cell lies in a run of three: two cells next to it on one line have its colour.
  bool RunThrough(int i) const {
    const uint8_t* p = &cell_[static_cast<size_t>(i)];
    const uint8_t c = *p;
    if (!Matchable(c)) return false;
    const int s = stride_;
    const bool l = p[-1] == c, r = p[1] == c, u = p[-s] == c, d = p[s] == c;
    return (l && (r || p[-2] == c)) || (r && p[2] == c) || (u && (d || p[-2 * s] == c)) || (d && p[2 * s] == c);
  }
  bool Makes(int a, int b) {
    std::swap(cell_[a], cell_[b]);
    const bool makes = RunThrough(a) || RunThrough(b);
    std::swap(cell_[a], cell_[b]);
    return makes;
  }
  // Marks every cell of a straight run of three or more; false when there is none.
  bool MarkRuns() {
    bool any = false;
    std::fill(gone_.begin(), gone_.end(), 0);
    auto scan = [&](int lines, int length, int along, int across, int first) {
      for (int line = 0; line < lines; ++line) {
        const int base = first + line * across;
        for (int i = 0; i < length - 2;) {
          const uint8_t c = cell_[base + i * along];
          int j = i + 1;
          if (Matchable(c))
            while (j < length && cell_[base + j * along] == c) ++j;
          if (j - i >= 3) {
            any = true;
            for (int k = i; k < j; ++k) gone_[base + k * along] = 1;
          }
          i = j;
        }
      }
    };
    scan(h_, w_, 1, stride_, At(0, 0));
    scan(w_, h_, stride_, 1, At(0, 0));
    return any;
  }
  uint8_t NewCell() { return static_cast<uint8_t>(1 + random_.Range(0, colors_)); }
  void LayOut() {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        uint8_t c;
        do c = NewCell();
        while (Matchable(c) && ((cell_[At(x - 1, y)] == c && cell_[At(x - 2, y)] == c) ||
                                (cell_[At(x, y - 1)] == c && cell_[At(x, y - 2)] == c)));
        cell_[At(x, y)] = c;
      }
  }

  int w_, h_, colors_, stride_;
  Engine::Random random_;
  std::vector<uint8_t> cell_, gone_;
  std::vector<std::pair<int, int>> swaps_;
};

// The resolve alone is timed by hand on the monotonic clock (about 20 ns a read): pausing the
// benchmark's timer around the pick reads the process CPU clock, a system call of some 400 ns,
// twice a move, and most of that landed in the figure.
using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void SayColours(benchmark::State& state) {
  if (state.range(2) == 6) state.SetLabel("Purple never matches: 5 matching colours and a blocker");
}

void ResolveMoves(benchmark::State& state, bool effects) {
  const int colors = static_cast<int>(state.range(2));
  Bench b(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), colors, effects);
  Engine::Random pick(99);
  int64_t moves = 0, passes = 0, reset = 0;
  for (auto _ : state) {
    Swap s = b.PickMove(pick, colors, reset);
    const auto start = Clock::now();
    passes += b.ResolveOneMove(s);
    state.SetIterationTime(Seconds(Clock::now() - start));
    ++moves;
  }
  state.counters["moves/s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
  state.counters["passes/move"] = moves ? static_cast<double>(passes) / moves : 0;
  state.counters["stuck boards"] = static_cast<double>(reset);
  SayColours(state);
}
void Resolve(benchmark::State& state) { ResolveMoves(state, false); }
void ResolveWithEffects(benchmark::State& state) { ResolveMoves(state, true); }

// The whole move: the swap search, the pick and the resolution.
void Move(benchmark::State& state) {
  const int colors = static_cast<int>(state.range(2));
  Bench b(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), colors);
  Engine::Random pick(99);
  int64_t reset = 0;
  for (auto _ : state) benchmark::DoNotOptimize(b.ResolveOneMove(b.PickMove(pick, colors, reset)));
  state.counters["moves/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  SayColours(state);
}

void ReferenceResolve(benchmark::State& state) {
  ByteGrid g(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  Engine::Random pick(99);
  int64_t reset = 0;
  for (auto _ : state) {
    auto s = g.PickMove(pick, reset);
    const auto start = Clock::now();
    benchmark::DoNotOptimize(g.ReferenceResolveOne(s));
    state.SetIterationTime(Seconds(Clock::now() - start));
  }
  state.counters["moves/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  SayColours(state);
}

void ReferenceMove(benchmark::State& state) {
  ByteGrid g(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  Engine::Random pick(99);
  int64_t reset = 0;
  for (auto _ : state) benchmark::DoNotOptimize(g.ReferenceResolveOne(g.PickMove(pick, reset)));
  state.counters["moves/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  SayColours(state);
}

// The search after each move, as play asks for it: the search re-tests only the pairs near cells
// the move changed, so searching one unchanged board again would time nothing.
void FindSwaps(benchmark::State& state) {
  const int colors = static_cast<int>(state.range(2));
  Bench b(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), colors);
  Engine::Random pick(99);
  int64_t reset = 0;
  size_t n = 0;
  for (auto _ : state) {
    b.ResolveOneMove(b.PickMove(pick, colors, reset));
    const auto start = Clock::now();
    b.FindSwapsOne();
    state.SetIterationTime(Seconds(Clock::now() - start));
    n += b.swaps.size();
    benchmark::DoNotOptimize(b.swaps.data());
  }
  state.counters["swaps/board"] = state.iterations() ? static_cast<double>(n) / state.iterations() : 0;
  SayColours(state);
}

// Width, height, colours.
BENCHMARK(Resolve)->Args({9, 9, 5})->Args({8, 8, 6})->Args({9, 9, 4})->Args({6, 6, 5})->UseManualTime();
BENCHMARK(ResolveWithEffects)->Args({9, 9, 5})->UseManualTime();
BENCHMARK(FindSwaps)->Args({9, 9, 5})->Args({8, 8, 6})->Args({9, 9, 4})->Args({6, 6, 5})->UseManualTime();
BENCHMARK(Move)->Args({9, 9, 5})->Args({8, 8, 6})->Args({9, 9, 4})->Args({6, 6, 5});
BENCHMARK(ReferenceResolve)->Args({9, 9, 5})->Args({8, 8, 6})->Args({9, 9, 4})->Args({6, 6, 5})->UseManualTime();
BENCHMARK(ReferenceMove)->Args({9, 9, 5})->Args({8, 8, 6})->Args({9, 9, 4})->Args({6, 6, 5});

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
    g_countAllocations = i >= warm;
    Swap s = b.PickMove(pick, colors, reset);
    g_countAllocations = i >= warm;
    passes += b.ResolveOneMove(s);
    g_countAllocations = false;
  }
  std::printf("moves %d, passes %lld, stuck boards %lld, score %d, board hash %016llx\n", n,
              static_cast<long long>(passes), static_cast<long long>(reset), b.board->gameState.score,
              static_cast<unsigned long long>(b.board->BoardHash()));
  if (colors == 6) std::printf("6 colours: Purple never matches, so 5 matching colours and a blocker\n");
  if (n > warm)
    std::printf("heap allocations per move, swap search included (moves %d to %d): %.1f (%lld in all)\n", warm + 1, n,
                static_cast<double>(g_allocations) / (n - warm), g_allocations);
  if (noAllocations && g_allocations > 0) {
    std::fprintf(stderr, "board-bench: %lld heap allocations in moves %d to %d, where none was expected\n",
                 g_allocations, warm + 1, n);
    return 1;
  }
  return 0;
}

// --reference-moves N W H C: the reference engine's first N moves, then its passes and hash.
int ReferenceMoves(int n, int w, int h, int colors) {
  ByteGrid g(w, h, colors);
  Engine::Random pick(99);
  int64_t passes = 0, reset = 0;
  for (int i = 0; i < n; ++i) passes += g.ReferenceResolveOne(g.PickMove(pick, reset));
  std::printf("reference moves %d, passes %lld, stuck boards %lld, grid hash %016llx\n", n,
              static_cast<long long>(passes), static_cast<long long>(reset), static_cast<unsigned long long>(g.Hash()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf(
        "usage: %s [Google Benchmark flags]            time every benchmark (--benchmark_filter=Resolve/9/9/5 ...)\n"
        "       %s --moves N W H C [--no-allocations]  N moves of the fixed sequence: board hash, allocations per "
        "move\n"
        "       %s --reference-moves N W H C           the same moves on the byte-grid reference engine\n"
        "C counts colours in the order Red, Green, Blue, Yellow, Orange, Purple; Purple never matches.\n"
        "Google Benchmark's own flags: --benchmark_list_tests, --benchmark_min_time=SECONDS, ...\n",
        argv[0], argv[0], argv[0]);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--reference-moves") == 0) {
    if (argc != 6) {
      std::fprintf(stderr, "usage: %s --reference-moves N WIDTH HEIGHT COLOURS\n", argv[0]);
      return 2;
    }
    const int n = std::atoi(argv[2]), w = std::atoi(argv[3]), h = std::atoi(argv[4]), c = std::atoi(argv[5]);
    if (n < 0 || w < 3 || h < 3 || w > 64 || h > 64 || c < 1 || c > 6) {
      std::fprintf(stderr, "board-bench: --reference-moves wants N >= 0, a size of 3 to 64 and 1 to 6 colours\n");
      return 2;
    }
    return ReferenceMoves(n, w, h, c);
  }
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
