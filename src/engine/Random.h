// Seeded uniform random numbers. One generator per purpose (board refill, reward picks, ...),
// owned and passed explicitly, so a seed plus the input events replays the same game. The
// shared instance is for code that has no generator of its own; the app seeds it from --seed.
//
// Determinism: the raw stream is std::mt19937_64, which the standard fixes bit for bit, and the
// reductions below are our own (std::uniform_*_distribution differ between standard libraries).
#pragma once

#include <cstdint>
#include <random>

namespace Engine {

class Random {
 public:
  static constexpr uint64_t kDefaultSeed = 5489u;

  explicit Random(uint64_t seed = kDefaultSeed) : engine_(seed) {}

  void Seed(uint64_t seed) { engine_.seed(seed); }

  // 64 raw bits.
  uint64_t Next() { return engine_(); }

  // An integer in [min, max); min when the range is empty (max <= min).
  int Range(int min, int max) {
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    // Rejection keeps every value equally likely: draws in the last partial block are retried.
    uint64_t limit = UINT64_MAX - (UINT64_MAX % span + 1) % span;
    uint64_t r;
    do r = engine_();
    while (r > limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
  }

  // A float in [min, max] (both ends reachable).
  float Range(float min, float max) { return min + (max - min) * Value(); }

  // A float in [0, 1], both ends included: 24 random bits over 2^24 - 1 steps.
  float Value() { return static_cast<float>(engine_() >> 40) / 16777215.0f; }

  // True with probability p.
  bool Chance(float p) { return static_cast<double>(engine_() >> 40) < static_cast<double>(p) * 16777216.0; }

  // The process-wide generator (seeded with kDefaultSeed until SeedShared).
  static Random& Shared() {
    static Random shared;
    return shared;
  }
  static void SeedShared(uint64_t seed) { Shared().Seed(seed); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace Engine
