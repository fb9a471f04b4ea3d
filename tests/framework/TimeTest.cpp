/*
 * Checks the game's clock, its date conversions and the countdown helper. Current time is a server
 * time plus the real time elapsed since it was set, while countdowns follow game time, which can
 * be scaled or paused. Tests move time by running the runtime for a number of seconds, so nothing
 * really waits. The device clock is replaced by a number the test sets, and it is restored after
 * each test of the fixture.
 */
#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "engine/Time.h"
#include "framework/Clocker.h"

using namespace Common::GameCore;

namespace {

// A global, because the clock hook is given a plain function, which can't capture a test's local
// variable.
int64_t g_deviceMs = 0;
int64_t FakeDevice() { return g_deviceMs; }

class TimeTest : public fwtest::FrameworkTest {
 protected:
  void TearDown() override {
    // The replacement is not tied to one runtime, so without this reset later tests would go on
    // reading the fake value.
    Engine::DeviceClock::Reset();
    fwtest::FrameworkTest::TearDown();
  }
};

TEST_F(TimeTest, NowIsTheServerAnchorPlusRealTimeWhateverTheDeviceSays) {
  auto& tm = TimeMgr::Instance();
  g_deviceMs = 1'000'000;
  Engine::DeviceClock::Set(&FakeDevice);
  Rt().RunFor(2.0);
  DateTime server = DateTime::FromFields(2026, 3, 1, 23, 59, 0);
  tm.SyncTime(server);
  Rt().SetTimeScale(0);  // a paused game: real time still runs
  Rt().RunFor(90.0, 0.5);
  g_deviceMs += 5'000'000;  // the device clock jumps: no effect
  EXPECT_NEAR(static_cast<double>(tm.NowTime().ms - server.ms), 90'000.0, 1.0);
  // 23:59:00 plus 90 s is 00:00:30 on the next day, so the sum must carry into the date.
  EXPECT_EQ(tm.NowTime().Day(), 2);

  tm.isUseNetTime = false;
  EXPECT_EQ(tm.NowTime(), TimeUtil::LocalNow());
  EXPECT_EQ(TimeUtil::UtcNow().ms, g_deviceMs);
}

TEST(TimeUtil, TimeStampsRoundTripAndFieldsAreCivil) {
  // The negative values lie before the epoch and catch a conversion that cuts off at zero or
  // rounds the wrong way.
  for (int64_t x : {0LL, 1LL, 999LL, 1'735'689'600'123LL, -1LL, -86'400'001LL, 253'402'300'799'999LL})
    EXPECT_EQ(TimeUtil::ToTimeStamp(TimeUtil::ToDateTime(x)), x);
  DateTime d = TimeUtil::ToDateTime(1'735'689'600'123LL);  // 2025-01-01 00:00:00.123 UTC
  EXPECT_EQ(d.Year(), 2025);
  EXPECT_EQ(d.Month(), 1);
  EXPECT_EQ(d.Day(), 1);
  EXPECT_EQ(d.Millisecond(), 123);
  EXPECT_EQ(DateTime::FromFields(2024, 2, 29, 13, 5, 9).ToString(), "2024-02-29 13:05:09");
  EXPECT_EQ(DateTime::MinValue().Year(), 1);
  EXPECT_EQ(DateTime::MinValue().ToLocal(), DateTime::MinValue());
  DateTime utc = DateTime::FromFields(2026, 7, 1, 12, 0, 0);
  // Going there and back must cancel out in whatever time zone the test machine uses.
  EXPECT_EQ(utc.ToLocal().ToUniversal(), utc);
}

TEST_F(TimeTest, ClockerCountsDownOnScaledSeconds) {
  Engine::Node* host = Rt().CreateNode("host");
  Clocker clocker(host);
  std::vector<std::pair<int, double>> calls;
  // Starting at 3 with a call at the start gives 3, 2, 1, 0 at seconds 0, 1, 2, 3: four calls,
  // after which the clocker stops by itself.
  clocker.StartClocker([&](int left) { calls.emplace_back(left, Rt().Time().time); }, 3, true, 0);
  EXPECT_TRUE(clocker.IsClocking());
  Rt().RunFor(4.0, 0.25);
  ASSERT_EQ(calls.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(calls[static_cast<size_t>(i)].first, 3 - i);
    EXPECT_NEAR(calls[static_cast<size_t>(i)].second, i, 1e-6);
  }
  EXPECT_FALSE(clocker.IsClocking());

  // Zero seconds: at most one call (with invokeStart) and it stays clocking.
  calls.clear();
  clocker.StartClocker([&](int left) { calls.emplace_back(left, 0); }, 0, true, 0);
  Rt().RunFor(2.0);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_TRUE(clocker.IsClocking());
  clocker.StopClocker();
  EXPECT_FALSE(clocker.IsClocking());

  // A delay postpones the first call; stopping ends it.
  calls.clear();
  clocker.StartClocker([&](int left) { calls.emplace_back(left, Rt().Time().time); }, 5, false, 1.5f);
  // The delay of 1.5 s plus the first full second puts the first call at 2.5 s with 4 left; the
  // next would come at 3.5 s.
  Rt().RunFor(2.6, 0.1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, 4);
  clocker.StopClocker();
  Rt().RunFor(3.0);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(TimeTest, AClockerDestroyedMidCountdownIsNotCalledAgain) {
  Engine::Node* host = Rt().CreateNode("host");
  int calls = 0;
  {
    auto clocker = std::make_unique<Clocker>(host);
    clocker->StartClocker([&](int) { ++calls; }, 10, false, 0);
    Rt().RunFor(1.05);
  }
  // The host node is still alive, so only the clocker's own destruction can have ended the
  // countdown.
  Rt().RunFor(3.0);
  EXPECT_EQ(calls, 1);
}

}  // namespace
