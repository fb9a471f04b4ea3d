/*
 * Provides elapsed seconds from a steady clock, which changes to the system time cannot move, and
 * calendar time in milliseconds through two process-wide replaceable functions, each falling back
 * to the system when empty.
 */
#include "engine/Time.h"

#include <chrono>
#include <ctime>
#include <mutex>

namespace Engine {

static int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

WallClock::WallClock() : startNs_(SteadyNs()) {}
double WallClock::Now() { return static_cast<double>(SteadyNs() - startNs_) * 1e-9; }

namespace DeviceClock {
namespace {

struct Source {
  std::mutex mutex;  // request threads read the clock too
  std::function<int64_t()> utcMs;
  std::function<int64_t(int64_t)> offsetMs;
};

Source& TheSource() {
  static Source source;
  return source;
}

int64_t SystemUtcMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t SystemOffsetMs(int64_t utcMs) {
  // Rounds down, not toward zero, for times before 1970: -1500 ms gives -1 - 1 = -2 s, while -2000
  // stays at -2.
  const int64_t seconds = utcMs / 1000 - (utcMs % 1000 < 0);
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return 0;
  return static_cast<int64_t>(local.tm_gmtoff) * 1000;
}

}  // namespace

int64_t UtcMs() {
  std::function<int64_t()> source;
  {
    // The lock covers just the copy; the source runs after its release, so it may call this clock
    // itself without deadlocking.
    std::lock_guard lock(TheSource().mutex);
    source = TheSource().utcMs;
  }
  return source ? source() : SystemUtcMs();
}

int64_t LocalOffsetMs(int64_t utcMs) {
  std::function<int64_t(int64_t)> source;
  {
    std::lock_guard lock(TheSource().mutex);
    source = TheSource().offsetMs;
  }
  return source ? source(utcMs) : SystemOffsetMs(utcMs);
}

int64_t LocalMs() {
  // One reading serves both terms, so the offset belongs to the instant it is added to.
  const int64_t utc = UtcMs();
  return utc + LocalOffsetMs(utc);
}

void Set(std::function<int64_t()> utcMs, std::function<int64_t(int64_t)> localOffsetMs) {
  std::lock_guard lock(TheSource().mutex);
  TheSource().utcMs = std::move(utcMs);
  TheSource().offsetMs = std::move(localOffsetMs);
}

void Reset() { Set({}, {}); }

}  // namespace DeviceClock

}  // namespace Engine
