// When the runtime next has scheduled work: what lets a window's loop sleep past frames that
// would do nothing.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Runtime.h"
#include "engine/Sequence.h"

using namespace Engine;

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

class Ticking : public Behaviour {
 public:
  // Overriding Update is enough to count as work for each frame, even with an empty body: the
  // table expects 0 for this type and kNever for Quiet, which doesn't override it.
  void Update() override {}
};

class Quiet : public Behaviour {};

Sequence Wait(double seconds) { co_await WaitSeconds(seconds); }
Sequence WaitReal(double seconds) { co_await WaitRealSeconds(seconds); }
// The sequence keeps the pointer, not the value, so the flag must outlive it. A condition has no
// known time, so it has to be tested every frame and the wait counts as due at once.
Sequence WaitFlag(const bool* flag) {
  co_await WaitUntil([flag] { return *flag; });
}

}  // namespace

TEST(NextDue, TellsWhenScheduledWorkIsDue) {
  // Static, so the captureless lambda in the table can take its address and the flag outlives each
  // case's Runtime. It stays false, which keeps that sequence waiting.
  static bool never = false;
  struct Case {
    std::string name;
    std::function<void(Runtime&, Node*)> set;
    double due;  // clock seconds after the set-up frame
  };
  const std::vector<Case> cases = {
      {"nothing", [](Runtime&, Node*) {}, kNever},
      {"a behaviour with nothing per frame", [](Runtime&, Node* n) { n->AddComponent<Quiet>(); }, kNever},
      {"a behaviour updated every frame", [](Runtime&, Node* n) { n->AddComponent<Ticking>(); }, 0},
      {"a delayed call in 1.5 s", [](Runtime& rt, Node*) { rt.Tweens().Delay(1.5f, [] {}); }, 1.5},
      {"a delayed call on unscaled time at half speed",
       [](Runtime& rt, Node*) {
         // At half speed one unscaled second is still one clock second, while the scaled delay in
         // the next case needs 1 / 0.5 = 2.
         rt.SetTimeScale(0.5f);
         rt.Tweens().Delay(1, [] {}).SetUnscaled();
       },
       1},
      {"a delayed call on scaled time at half speed",
       [](Runtime& rt, Node*) {
         rt.SetTimeScale(0.5f);
         rt.Tweens().Delay(1, [] {});
       },
       2},
      {"a moving tween",
       [](Runtime& rt, Node* n) {
         rt.Tweens().Move(n, {1, 0, 0}, 2);
       },
       0},
      {"a tween that starts after 0.75 s",
       [](Runtime& rt, Node* n) {
         rt.Tweens().Move(n, {1, 0, 0}, 2).SetDelay(0.75f);
       },
       0.75},
      {"a tween sequence in a 0.5 s interval",
       [](Runtime& rt, Node*) { rt.Tweens().NewSequence().AppendInterval(0.5f).AppendCallback([] {}); }, 0.5},
      {"a timed sequence waiting 2 s", [](Runtime&, Node* n) { StartSequence(n, Wait(2)); }, 2},
      {"a sequence waiting 3 real seconds", [](Runtime&, Node* n) { StartSequence(n, WaitReal(3)); }, 3},
      {"a sequence waiting on a condition", [](Runtime&, Node* n) { StartSequence(n, WaitFlag(&never)); }, 0},
      {"the earliest of several",
       [](Runtime& rt, Node* n) {
         StartSequence(n, Wait(2));
         rt.Tweens().Delay(0.25f, [] {});
       },
       0.25},
  };
  for (const Case& c : cases) {
    // A fresh runtime for each case, so a time scale or a pending call can't leak into the next
    // one.
    Runtime rt;
    Node* n = rt.CreateNode("Host");
    c.set(rt, n);
    rt.Frame();  // starts what was set up; its first step is this frame's
    const double step = rt.FixedStep();
    // The set-up frame has already used one step of the wait, so a finite due time shrinks by it:
    // with a step of 1/60 s, 1.5 becomes about 1.4833. Zero and infinity stay as they are.
    const double expected = c.due == kNever || c.due == 0 ? c.due : c.due - step;
    // Infinity needs the exact comparison: infinity minus infinity is NaN, which would fail the
    // tolerance check even when both sides agree.
    if (expected == kNever)
      EXPECT_EQ(rt.NextDue(), kNever) << c.name;
    else
      EXPECT_NEAR(rt.NextDue(), expected, 1e-4) << c.name;
  }
}

TEST(NextDue, ActionsForTheNextFrameAndAScenePendingAreDueAtOnce) {
  Runtime rt;
  rt.RegisterScene("Other", [](Node&) {});
  rt.Frame();
  EXPECT_EQ(rt.NextDue(), kNever);
  // A posted action asks for one frame only: due at once, then nothing is scheduled after the
  // frame that follows. The scene load below goes the same way.
  rt.Post([] {});
  EXPECT_EQ(rt.NextDue(), 0);
  rt.Frame();
  EXPECT_EQ(rt.NextDue(), kNever);
  rt.LoadScene("Other");
  EXPECT_EQ(rt.NextDue(), 0);
  rt.Frame();
  EXPECT_EQ(rt.NextDue(), kNever);
}

TEST(NextDue, ADelayedCallFiresWhenItWasDue) {
  // A loop that sleeps exactly NextDue() between frames runs the call at its time.
  Runtime rt;
  // Negative means not fired yet, and the loop below stops on it.
  double firedAt = -1;
  rt.Tweens().Delay(0.8f, [&] { firedAt = rt.Time().time; });
  rt.Frame();
  // NextDue() may be 0, so the step is at least one fixed step and the clock always moves on. Ten
  // frames are the limit, so a call that never comes fails the check below instead of hanging the
  // test.
  for (int i = 0; i < 10 && firedAt < 0; ++i) rt.Frame(std::max(rt.NextDue(), rt.FixedStep()));
  EXPECT_NEAR(firedAt, 0.8, 1e-4);
}
