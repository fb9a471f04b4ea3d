#include "engine/Time.h"

#include <chrono>

namespace Engine {

static int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

WallClock::WallClock() : startNs_(SteadyNs()) {}
double WallClock::Now() { return static_cast<double>(SteadyNs() - startNs_) * 1e-9; }

}  // namespace Engine
