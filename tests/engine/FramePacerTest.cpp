// The window loop's pacing, on a made-up clock: full rate while the player acts or the picture
// keeps changing, idle samples otherwise, woken at once by input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/FramePacer.h"

using Engine::FramePacer;

namespace {

constexpr double kFrame = 1.0 / 60;

// Runs frames back to back, each starting when the pacer said; `drewAt(i)` tells whether frame i
// drew. Returns the gap before each next frame.
template <typename Drew>
std::vector<double> Gaps(int frames, Drew drewAt, double nextDue = 0, bool minimised = false, bool playback = false) {
  FramePacer pacer(0);
  double now = 0;
  std::vector<double> gaps;
  for (int i = 0; i < frames; ++i) {
    FramePacer::Frame f;
    f.drew = drewAt(i);
    f.nextDue = nextDue;
    f.minimised = minimised;
    f.playback = playback;
    const double until = pacer.After(now, f).until;
    gaps.push_back(until - now);
    now = until;
  }
  return gaps;
}

}  // namespace

TEST(FramePacer, SamplesSlowlyUnlessThePictureKeepsChanging) {
  struct Case {
    std::string name;
    bool (*drew)(int);
    double nextDue;
    bool minimised;
    double steadyGap;  // the gap the loop settles to
    bool playback = false;
  };
  const std::vector<Case> cases = {
      {"nothing changes, something runs every frame", [](int) { return false; }, 0, false, FramePacer::kIdlePeriod},
      {"an animation draws every frame", [](int) { return true; }, 0, false, kFrame},
      {"an animation draws every fifth frame (changes at 12 Hz)",
       [](int i) { return i % (FramePacer::kSettleFrames + 1) == 0; }, 0, false, kFrame},
      {"nothing runs; a timer is due in 0.2 s", [](int) { return false; }, 0.2, false, 0.2},
      {"nothing runs; a timer is due in 9 s", [](int) { return false; }, 9, false, FramePacer::kLongestIdle},
      {"minimised, something would move", [](int) { return true; }, 0, true, FramePacer::kMinimisedPeriod},
      {"a recording plays a still stretch", [](int) { return false; }, 0, false, kFrame, true},
  };
  for (const Case& c : cases) {
    // Past the first half second, which counts as the player's (the start is input-like).
    const std::vector<double> gaps = Gaps(400, c.drew, c.nextDue, c.minimised, c.playback);
    EXPECT_NEAR(gaps.back(), c.steadyGap, 1e-9) << c.name;
  }
}

TEST(FramePacer, ASlowDriftDrawsOnceAndGoesBackToSleep) {
  // The picture changes on frames 100 and 140 only (a sub-pixel bob crossing a pixel): each time
  // kSettleFrames frames follow at the full rate, then the idle samples again.
  const std::vector<double> gaps = Gaps(160, [](int i) { return i == 100 || i == 140; });
  EXPECT_NEAR(gaps[99], FramePacer::kIdlePeriod, 1e-9);
  for (int i = 100; i < 100 + FramePacer::kSettleFrames + 1; ++i) EXPECT_NEAR(gaps[i], kFrame, 1e-9) << i;
  EXPECT_NEAR(gaps[100 + FramePacer::kSettleFrames + 1], FramePacer::kIdlePeriod, 1e-9);
  EXPECT_NEAR(gaps[150], FramePacer::kIdlePeriod, 1e-9);
}

TEST(FramePacer, InputKeepsTheFullRateForHalfASecondAndEndsAnIdleWaitAtOnce) {
  FramePacer pacer(0);
  double now = 0;
  FramePacer::Frame still;
  for (int i = 0; i < 200; ++i) now = pacer.After(now, still).until;
  FramePacer::Wait idle = pacer.After(now, still);
  ASSERT_TRUE(idle.idle);
  // A click 30 ms into the idle wait: the next frame starts then, and the next ones at 60 Hz.
  now += 0.03;
  pacer.Woken(now);
  FramePacer::Frame input;
  input.input = true;
  FramePacer::Wait w = pacer.After(now, input);
  EXPECT_FALSE(w.idle);
  EXPECT_NEAR(w.until - now, kFrame, 1e-9);
  const double clicked = now;
  now = w.until;
  while (!(w = pacer.After(now, still)).idle) {
    EXPECT_NEAR(w.until - now, kFrame, 1e-9);
    now = w.until;
  }
  EXPECT_NEAR(now - clicked, FramePacer::kActiveAfterInput, 2 * kFrame);
}

TEST(FramePacer, ALateFrameCatchesUpButAStallRestartsTheBeat) {
  FramePacer pacer(0);
  FramePacer::Frame moving;
  moving.drew = true;
  double until = pacer.After(0, moving).until;
  EXPECT_NEAR(until, kFrame, 1e-9);
  // Two frames late: the next ones start at once until the beat is met again.
  until = pacer.After(4 * kFrame, moving).until;
  EXPECT_NEAR(until, 2 * kFrame, 1e-9);
  // Far behind: the next frame starts now, and the beat goes on from there.
  until = pacer.After(20 * kFrame, moving).until;
  EXPECT_NEAR(until, 20 * kFrame, 1e-9);
  until = pacer.After(20 * kFrame, moving).until;
  EXPECT_NEAR(until, 21 * kFrame, 1e-9);
}
