/*
 * Checks when coroutine sequences resume and what ends them early. StartSequence runs the body at
 * once up to its first wait, and after that the runtime's frames carry it on, so the tests step
 * the clock and read counters or a log. A sequence belongs to a host node and also has a handle,
 * and either one can stop it.
 */
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/Sequence.h"

using namespace Engine;

namespace {

// The pointers are kept across the wait, so what they point to must outlive the sequence.
Sequence WaitThenMark(double seconds, int* marks, double* at) {
  co_await WaitSeconds(seconds);
  ++*marks;
  *at = Runtime::Current()->Time().time;
}

Sequence Inner(std::vector<std::string>* log) {
  log->push_back("inner start");
  co_await WaitSeconds(0.5);
  log->push_back("inner end");
}

Sequence Outer(std::vector<std::string>* log) {
  log->push_back("outer start");
  co_await Inner(log);
  log->push_back("outer after inner");
  co_await NextFrame();
  log->push_back("outer next frame");
}

Sequence RealWait(bool* done) {
  co_await WaitRealSeconds(1.0);
  *done = true;
}

Sequence Pred(const bool* flag, int* hits) {
  // The lambda copies the pointer, not the bool, so it sees changes the test makes later.
  co_await WaitUntil([flag] { return *flag; });
  ++*hits;
  co_await WaitWhile([flag] { return *flag; });
  ++*hits;
}

}  // namespace

TEST(Sequence, WaitSecondsEndsOnTheFrameTheTimeIsReached) {
  Runtime rt;
  Node* host = rt.CreateNode("host");
  int marks = 0;
  double at = 0;
  rt.Frame();  // time = 1/60
  StartSequence(host, WaitThenMark(1.5, &marks, &at));
  // 90 frames of 1/60 s sum to slightly less than 1.5: the epsilon still ends the wait on frame 90.
  for (int i = 0; i < 89; ++i) rt.Frame();
  EXPECT_EQ(marks, 0);
  rt.Frame();
  EXPECT_EQ(marks, 1);
  // The wait began at 1/60 s, so it ends at that time plus 1.5.
  EXPECT_NEAR(at, 1.5 + 1.0 / 60, 1e-9);
}

TEST(Sequence, NestedSequencesRunInsideTheOuterOne) {
  Runtime rt;
  Node* host = rt.CreateNode("host");
  std::vector<std::string> log;
  auto h = StartSequence(host, Outer(&log));
  // No frame has run: both bodies were entered inside StartSequence.
  EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
  rt.RunFor(0.5);
  // The outer sequence goes on in the same frame in which the inner one ends.
  EXPECT_EQ(log.back(), "outer after inner");
  EXPECT_TRUE(h.IsRunning());
  rt.Frame();
  EXPECT_EQ(log.back(), "outer next frame");
  EXPECT_FALSE(h.IsRunning());
}

TEST(Sequence, StopsWithItsHostAndByHandle) {
  Runtime rt;
  Node* host = rt.CreateNode("host");
  int marks = 0;
  double at = 0;
  auto a = StartSequence(host, WaitThenMark(0.1, &marks, &at));
  Node* other = rt.CreateNode("other");
  auto b = StartSequence(other, WaitThenMark(0.1, &marks, &at));
  host->Destroy();
  b.Stop();
  // Well past the 0.1 s waits, so either sequence would have raised marks had it lived.
  rt.RunFor(0.5);
  EXPECT_EQ(marks, 0);
  EXPECT_FALSE(a.IsRunning());
  EXPECT_FALSE(b.IsRunning());
}

TEST(Sequence, RealTimeWaitIgnoresTimeScale) {
  Runtime rt;
  Node* host = rt.CreateNode("host");
  bool done = false;
  rt.SetTimeScale(0);
  StartSequence(host, RealWait(&done));
  rt.RunFor(0.99);
  EXPECT_FALSE(done);
  // Brings the total to 1.04 s, just past the wait.
  rt.RunFor(0.05);
  EXPECT_TRUE(done);
  EXPECT_EQ(rt.Time().time, 0);
}

TEST(Sequence, PredicateWaitsAreCheckedEachFrame) {
  Runtime rt;
  Node* host = rt.CreateNode("host");
  bool flag = false;
  int hits = 0;
  StartSequence(host, Pred(&flag, &hits));
  rt.RunFor(1);
  EXPECT_EQ(hits, 0);
  flag = true;
  rt.Frame();
  EXPECT_EQ(hits, 1);
  // The flag is still true, so the second wait holds and hits stays at 1.
  rt.Frame();
  EXPECT_EQ(hits, 1);
  flag = false;
  rt.Frame();
  EXPECT_EQ(hits, 2);
}
