/*
 * Drives tweens frame by frame on a Runtime built afresh in each tween test, and checks when they
 * start, update and complete and which values they leave on nodes. Tweens come from rt.Tweens()
 * and move only when the test calls rt.Frame() or rt.RunFor(), so results can be read between
 * steps. The expected counts rest on a frame of 1/60 s: 0.15 s is 9 frames. Callbacks report
 * through captured locals or, as function pointers, through a context pointer. The last test needs
 * no runtime and evaluates the ease curves directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/Tween.h"

using namespace Engine;

namespace {

// Frames until pred holds (the frame it first holds counts), or -1.
template <class Pred>
int FramesUntil(Runtime& rt, Pred pred, int max = 1000) {
  // The frame is run before the test, so a condition that already holds still costs one frame and
  // gives 1, never 0.
  for (int i = 1; i <= max; ++i) {
    rt.Frame();
    if (pred()) return i;
  }
  // No expected count is negative, so a wait that runs out fails the caller's comparison instead
  // of looping for ever.
  return -1;
}

}  // namespace

TEST(Tween, MoveCompletesOnItsFrameAndLandsExactlyOnTheEnd) {
  // Awkward end values: from + (to - from) * 1 is not always to in float arithmetic.
  struct Case {
    float duration;
    // The duration times 60, for example 1.5 s * 60 = 90. One frame early or late fails the case,
    // so rounding in the summed frame times must not shift the end.
    int frames;
    Ease ease;
  } cases[] = {{0.15f, 9, Ease::OutQuad},
               {0.15f, 9, Ease::Linear},
               {1.5f, 90, Ease::InQuart},
               {0.3f, 18, Ease::OutBack},
               {0.5f, 30, Ease::OutBounce}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    Runtime rt;
    Node* n = rt.CreateNode("n");
    n->localPosition = {77.7f, 123.456f, -5.5f};
    // Near -5.5 neighbouring floats lie about 4.8e-7 apart, so adding 5.50001 to it cannot be
    // relied on to give 1e-5 exactly. The target itself has to be written at the end.
    const Vec3 to{0.07f, 0.001f, 1e-5f};
    bool done = false;
    rt.Tweens().Move(n, to, c.duration).SetEase(c.ease).OnComplete([&] { done = true; });
    EXPECT_EQ(FramesUntil(rt, [&] { return done; }), c.frames);
    // An exact comparison on purpose: EXPECT_NEAR would accept a value that was merely computed
    // close to the end.
    EXPECT_EQ(n->localPosition, to);
    EXPECT_EQ(rt.Tweens().ActiveCount(), 0u);
  }
}

TEST(Tween, IntermediateValuesFollowTheCurve) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  rt.Tweens().Move(n, {60, 0, 0}, 1.0f).SetEase(Ease::Linear);
  rt.RunFor(0.5);
  EXPECT_NEAR(n->localPosition.x, 30, 1e-3);
  float seen = 0;
  // InQuad squares the progress: at 0.5 s of 1 s it gives 0.25, so 25 of 100. The Move above is
  // still running and gets its second half in the same frames.
  rt.Tweens().Value(0, 100, 1.0f, [&](float v) { seen = v; }).SetEase(Ease::InQuad);
  rt.RunFor(0.5);
  EXPECT_NEAR(seen, 25, 1e-2);
}

TEST(Tween, DelayPostponesTheStart) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  bool started = false, done = false;
  rt.Tweens()
      .Scale(n, 2.f, 0.15f)
      .SetDelay(0.1f)
      .SetEase(Ease::Linear)
      .OnStart([&] { started = true; })
      .OnComplete([&] { done = true; });
  // Five frames are about 0.083 s, short of the 0.1 s delay, so neither OnStart nor a first scale
  // value may have appeared.
  rt.RunFor(5.0 / 60);
  EXPECT_FALSE(started);
  EXPECT_EQ(n->localScale, (Vec3{1, 1, 1}));
  rt.Frame();  // 0.1 s: the delay is over
  EXPECT_TRUE(started);
  // Nine frames counted from here are the full 0.15 s: the delay comes on top of the duration and
  // is not taken out of it.
  EXPECT_EQ(FramesUntil(rt, [&] { return done; }), 9);
  EXPECT_EQ(n->localScale, (Vec3{2, 2, 2}));

  bool called = false;
  rt.Tweens().Delay(0.25f, [&] { called = true; });
  EXPECT_EQ(FramesUntil(rt, [&] { return called; }), 15);
}

TEST(Tween, UnscaledTweensIgnoreTheTimeScale) {
  Runtime rt;
  Node* a = rt.CreateNode("a");
  Node* b = rt.CreateNode("b");
  rt.SetTimeScale(0);
  rt.Tweens().Move(a, {1, 0, 0}, 0.1f);
  rt.Tweens().Move(b, {1, 0, 0}, 0.1f).SetUnscaled();
  // Twice the tween's duration, so the unscaled move has surely ended at 1 while the scaled one
  // has received no time at all.
  rt.RunFor(0.2);
  EXPECT_EQ(a->localPosition.x, 0);
  EXPECT_EQ(b->localPosition.x, 1);
}

TEST(Tween, SequenceAppendJoinIntervalCallback) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  std::vector<std::string> log;
  auto& tw = rt.Tweens();
  // The sequence takes handles, so each tween is configured first and its Handle() kept. Their own
  // OnComplete callbacks still fire when the sequence reaches their ends.
  auto move = tw.Move(n, {10, 0, 0}, 0.1f).SetEase(Ease::Linear).OnComplete([&] { log.push_back("move"); }).Handle();
  auto scale = tw.Scale(n, 3.f, 0.05f).OnComplete([&] { log.push_back("scale"); }).Handle();
  auto back = tw.Move(n, {0, 0, 0}, 0.1f).OnComplete([&] { log.push_back("back"); }).Handle();
  bool done = false;
  // Join starts the scale together with the move before it. That puts the move at 0 to 0.1 s, the
  // scale at 0 to 0.05 s, the callback at 0.15 s and the move back at 0.15 to 0.25 s.
  tw.NewSequence()
      .Append(move)
      .Join(scale)
      .AppendInterval(0.05f)
      .AppendCallback([&] { log.push_back("callback"); })
      .Append(back)
      .OnComplete([&] {
        log.push_back("sequence");
        done = true;
      });
  // 0.1 (move joined with a shorter scale) + 0.05 + 0.1 = 15 frames.
  rt.Frame();
  EXPECT_NEAR(n->localPosition.x, 10.f / 6, 1e-3);
  // Three frames in all, 0.05 s: the joined scale has ended while the move is only half way.
  rt.RunFor(2.0 / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"scale"}));
  rt.RunFor(3.0 / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"scale", "move"}));
  EXPECT_EQ(n->localPosition, (Vec3{10, 0, 0}));
  rt.RunFor(2.0 / 60);
  EXPECT_EQ(log.size(), 2u);  // still in the interval
  rt.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"scale", "move", "callback"}));
  // Nine frames have passed, so the 0.1 s way back takes the remaining six. The log below also
  // fixes the order on that last frame: the step's own callback runs before the sequence's.
  EXPECT_EQ(FramesUntil(rt, [&] { return done; }), 6);
  EXPECT_EQ(log, (std::vector<std::string>{"scale", "move", "callback", "back", "sequence"}));
  EXPECT_EQ(n->localPosition, (Vec3{0, 0, 0}));
  EXPECT_EQ(n->localScale, (Vec3{3, 3, 3}));
}

TEST(Tween, KillByIdWithAndWithoutCompletion) {
  Runtime rt;
  Node* a = rt.CreateNode("a");
  Node* b = rt.CreateNode("b");
  int completions = 0;
  rt.Tweens().Move(a, {5, 0, 0}, 1.f).SetId("hint").OnComplete([&] { ++completions; });
  rt.Tweens().Move(b, {5, 0, 0}, 1.f).SetId("hint").OnComplete([&] { ++completions; });
  // Shares node b with a "hint" tween but not the id, so the count of 2 below shows that the kill
  // picks by id and not by node.
  rt.Tweens().Move(b, {5, 5, 0}, 1.f).SetId("other");
  rt.RunFor(0.25);
  float ax = a->localPosition.x;
  EXPECT_GT(ax, 0);
  EXPECT_EQ(rt.Tweens().KillById("hint"), 2);
  // Longer than the 0.75 s the killed tweens had left, so one that was still running would have
  // moved the node and raised the count.
  rt.RunFor(1.0);
  EXPECT_EQ(a->localPosition.x, ax);  // stays where it was stopped
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(rt.Tweens().KillById("hint"), 0);

  auto h = rt.Tweens().Move(a, {9, 0, 0}, 1.f).SetId("jump").OnComplete([&] { ++completions; }).Handle();
  rt.Frame();
  EXPECT_TRUE(h.IsActive());
  EXPECT_EQ(rt.Tweens().KillById("jump", true), 1);
  EXPECT_FALSE(h.IsActive());
  EXPECT_EQ(a->localPosition.x, 9);  // completing jumps to the end
  EXPECT_EQ(completions, 1);

  // Killing a sequence with completion finishes its remaining steps and callbacks.
  Node* c = rt.CreateNode("c");
  std::vector<std::string> log;
  auto first = rt.Tweens().Move(c, {1, 0, 0}, 0.5f).Handle();
  auto second = rt.Tweens().Move(c, {2, 0, 0}, 0.5f).Handle();
  rt.Tweens()
      .NewSequence()
      .Append(first)
      .AppendCallback([&] { log.push_back("cb"); })
      .Append(second)
      .SetId("seq")
      .OnComplete([&] { log.push_back("done"); });
  // Only the first of about 30 frames of the first move has run, so the kill has to finish that
  // step, fire the callback and run the second move before reporting "done".
  rt.Frame();
  EXPECT_EQ(rt.Tweens().KillById("seq", true), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"cb", "done"}));
  EXPECT_EQ(c->localPosition.x, 2);
  EXPECT_EQ(rt.Tweens().ActiveCount(), 0u);
}

TEST(Tween, TweenOfADestroyedNodeEndsSilently) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  bool done = false;
  auto h = rt.Tweens().Move(n, {1, 1, 0}, 0.2f).OnComplete([&] { done = true; }).Handle();
  rt.Frame();
  n->Destroy();
  // Runs past the 0.2 s duration: the tween must neither touch the destroyed node nor call
  // OnComplete at the time it would have ended.
  rt.RunFor(0.5);
  EXPECT_FALSE(done);
  EXPECT_FALSE(h.IsActive());
}

TEST(Tween, PathLegsShareTheDurationEachEasedAndLandExactly) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  const Vec3 end{0.07f, -20.003f, 0};
  int landed = 0;
  int64_t cell = 0;
  // The unary plus turns the captureless lambda into a plain function pointer, which is passed
  // along with a context pointer and a number instead of a closure.
  auto onLanded = +[](void* context, int64_t data) {
    ++*static_cast<int*>(context);
    (void)data;
  };
  Tween& path = rt.Tweens().Path(n, 0.4f, Ease::InQuad);
  // Three points make two legs of 0.2 s each. At 0.3 s the second leg is half done and InQuad
  // gives a quarter of it: y = -10 - 0.25 * 10.003, about -12.5, and x = 0.25 * 0.07 = 0.0175.
  path.AddPathPoint({0, 0, 0}).AddPathPoint({0, -10, 0}).AddPathPoint(end);
  path.OnComplete(onLanded, &landed, 7).OnUpdate([&] { cell = 1; });
  rt.RunFor(0.1);  // half of the first leg: its ease-in has covered a quarter
  EXPECT_NEAR(n->localPosition.y, -2.5f, 0.05f);
  rt.RunFor(0.2);  // half of the second leg
  EXPECT_NEAR(n->localPosition.y, -12.5f, 0.05f);
  EXPECT_NEAR(n->localPosition.x, 0.0175f, 1e-3f);
  EXPECT_EQ(FramesUntil(rt, [&] { return landed > 0; }), 6);
  EXPECT_EQ(n->localPosition, end);
  EXPECT_EQ(cell, 1);
  rt.RunFor(0.5);
  EXPECT_EQ(landed, 1);
}

TEST(Tween, AFinishedTweenLeavesNothingToTheOneMadeAfterIt) {
  // Finished tweens are kept and reused: nothing of one may reach the next, and what a finished
  // one's closures hold is let go when it finishes.
  Runtime rt;
  Node* n = rt.CreateNode("n");
  auto held = std::make_shared<int>(0);
  int completions = 0;
  auto count = +[](void* context, int64_t data) { *static_cast<int*>(context) += static_cast<int>(data); };
  rt.Tweens()
      .Path(n, 0.1f, Ease::Linear)
      .AddPathPoint({0, 0, 0})
      .AddPathPoint({4, 0, 0})
      .OnComplete(count, &completions, 1);
  rt.Tweens().Move(n, {9, 9, 0}, 0.05f).SetId("hint").SetDelay(0.2f).OnComplete([held] { ++*held; });
  // One owner is the local, the other the copy inside the closure. The count drops to 1 only when
  // the finished tween destroys that closure, not merely when it has called it.
  EXPECT_EQ(held.use_count(), 2);
  rt.RunFor(0.5);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(*held, 1);
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_EQ(n->localPosition, (Vec3{9, 9, 0}));

  // The next tweens take the finished ones' places: a fresh path, no id, no delay, no completion.
  Node* m = rt.CreateNode("m");
  // The path begins at its first point, not at the node's present (9, 9): half way through its
  // single linear leg it is at (1, 1.5). A point left from the earlier path would change both the
  // legs and their timing.
  rt.Tweens().Path(n, 0.1f, Ease::Linear).AddPathPoint({1, 1, 0}).AddPathPoint({1, 2, 0});
  rt.Tweens().Path(m, 0.1f, Ease::Linear).AddPathPoint({3, 0, 0}).AddPathPoint({3, 4, 0});
  EXPECT_EQ(rt.Tweens().KillById("hint"), 0);
  rt.RunFor(0.05);
  EXPECT_NEAR(n->localPosition.x, 1, 1e-4f);
  EXPECT_NEAR(n->localPosition.y, 1.5f, 1e-4f);
  EXPECT_NEAR(m->localPosition.y, 2, 1e-4f);
  EXPECT_EQ(FramesUntil(rt, [&] { return rt.Tweens().ActiveCount() == 0; }), 3);
  EXPECT_EQ(n->localPosition, (Vec3{1, 2, 0}));
  EXPECT_EQ(m->localPosition, (Vec3{3, 4, 0}));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(*held, 1);
}

TEST(Ease, EndPointsAndKnownMidValues) {
  struct Case {
    Ease ease;
    // Worked by hand from the curves: OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375. OutBack at 0.5
    // is 1 - 0.3376975 + 0.425395 = 1.0876975, above 1 because it overshoots before settling.
    float at25, at50;
  } cases[] = {
      {Ease::Linear, 0.25f, 0.5f},
      {Ease::InQuad, 0.0625f, 0.25f},
      {Ease::OutQuad, 0.4375f, 0.75f},
      {Ease::InQuart, 0.00390625f, 0.0625f},
      // 1 + 2.70158 (t - 1)^3 + 1.70158 (t - 1)^2
      {Ease::OutBack, 0.8174098f, 1.0876975f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_EQ(Evaluate(c.ease, 0), 0.f);
    EXPECT_EQ(Evaluate(c.ease, 1), 1.f);
    EXPECT_NEAR(Evaluate(c.ease, 0.25f), c.at25, 1e-5);
    EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.at50, 1e-5);
  }
  // Every curve starts at 0 and ends at 1 exactly, whatever rounding does in between.
  for (int e = 0; e <= static_cast<int>(Ease::OutBounce); ++e) {
    // Goes through the enum by number up to OutBounce, so curves without a row in the table above
    // are covered too. The number is printed on failure.
    EXPECT_EQ(Evaluate(static_cast<Ease>(e), 0), 0.f) << e;
    EXPECT_EQ(Evaluate(static_cast<Ease>(e), 1), 1.f) << e;
  }
}
