// Frame time. The clock behind it is injectable: the window runs on the wall clock, tests and the
// headless runner on a virtual clock that only moves when told, so every timed rule is exact.
#pragma once

#include <cstdint>
#include <functional>

namespace Engine {

// Seconds since an arbitrary start, never going back.
class IClock {
 public:
  virtual ~IClock() = default;
  virtual double Now() = 0;
};

class WallClock final : public IClock {
 public:
  WallClock();
  double Now() override;

 private:
  int64_t startNs_;
};

// Moves only by Advance / Set.
class VirtualClock final : public IClock {
 public:
  double Now() override { return now_; }
  void Advance(double seconds) { now_ += seconds; }
  void Set(double seconds) { now_ = seconds; }

 private:
  double now_ = 0;
};

// The per-frame figures behaviours read. Owned by the runtime; Runtime::Time() reaches it.
struct FrameTime {
  double time = 0;              // scaled seconds since start
  double unscaledTime = 0;      // real seconds since start
  float deltaTime = 0;          // scaled seconds of this frame
  float unscaledDeltaTime = 0;  // real seconds of this frame
  float timeScale = 1;
  float maximumDeltaTime = 1.f / 3;  // a long stall (loading, a debugger) counts as this much
  int targetFrameRate = 60;
  int64_t frameCount = 0;
  double clockStep = 0;  // the clock's own advance this frame, before any clamping (recordings)
};

// The device clock: the one place the program reads the calendar time of the device (lives
// refill, request stamps, dates, analytics lines). Frame time above never comes from it.
namespace DeviceClock {

// Milliseconds since 1970-01-01 00:00 UTC.
int64_t UtcMs();
// The device zone's offset from UTC at the UTC instant utcMs, in milliseconds.
int64_t LocalOffsetMs(int64_t utcMs);
// Local wall time in milliseconds since 1970 (UtcMs plus the offset at that instant).
int64_t LocalMs();

// Replaces the device clock; tests set it once instead of hooking each class. An empty
// function restores the system's clock (or zone).
void Set(std::function<int64_t()> utcMs, std::function<int64_t(int64_t)> localOffsetMs = {});
void Reset();

}  // namespace DeviceClock

}  // namespace Engine
