// The one device clock: what tests set is what every reader sees, and a reset gives the
// system's clock back.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/Time.h"

namespace {

TEST(DeviceClock, ASetClockAndZoneAreWhatEveryReaderSees) {
  Engine::DeviceClock::Set([] { return int64_t{1'700'000'000'123}; }, [](int64_t) { return int64_t{3'600'000}; });
  EXPECT_EQ(Engine::DeviceClock::UtcMs(), 1'700'000'000'123);
  EXPECT_EQ(Engine::DeviceClock::LocalOffsetMs(0), 3'600'000);
  EXPECT_EQ(Engine::DeviceClock::LocalMs(), 1'700'000'000'123 + 3'600'000);

  Engine::DeviceClock::Reset();
  using namespace std::chrono;
  const int64_t system = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  EXPECT_NEAR(static_cast<double>(Engine::DeviceClock::UtcMs()), static_cast<double>(system), 5000.0);
}

}  // namespace
