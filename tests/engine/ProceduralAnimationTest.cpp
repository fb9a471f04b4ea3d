/*
 * Plays clips by name on a node and checks the scale, rotation and sprite alpha they leave behind.
 * Play picks the clip, RunFor moves the runtime's clock, and the pose is then read straight from
 * the node and its renderers. A clip that ends leaves its last pose in place, so what one Play
 * leaves is where the next begins.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/ProceduralAnimation.h"
#include "engine/Runtime.h"
#include "engine/SpriteRenderer.h"

using namespace Engine;

namespace {
// Members initialise from top to bottom, and each one after rt uses rt or piece, so the order must
// stay.
struct PieceAnimation : ::testing::Test {
  Runtime rt;
  Node* piece = rt.CreateNode("Piece");
  SpriteRenderer* body = piece->AddComponent<SpriteRenderer>();
  SpriteRenderer* shine = piece->CreateChild("Shine")->AddComponent<SpriteRenderer>();
  ProceduralAnimation* anim = piece->AddComponent<ProceduralAnimation>();
};
}  // namespace

TEST_F(PieceAnimation, NamedAnimationsEndInTheirPoses) {
  struct Case {
    const char* name;
    float speed;
    float scale, alpha;
  };
  // The order matters because one piece plays the whole table: Kill and Close leave scale and
  // alpha at 0, and the Reset after each must bring both back to 1.
  const Case cases[] = {{"Pressed", 1, 1.15f, 1},  {"Unpressed", 1, 1, 1}, {"Falling", 1, 1, 1},
                        {"Kill", 1.5f, 0, 0},      {"Reset", 1, 1, 1},     {"Pop", 1, 1, 1},
                        {"GoalAchieved", 1, 1, 1}, {"Happy", 1, 1, 1},     {"Close", 1, 0, 0},
                        {"Reset", 1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string finished;
    // Set again on each pass because it holds a reference to that pass's own string.
    anim->OnFinished = [&](const std::string& n) { finished = n; };
    anim->Play(c.name, c.speed);
    rt.RunFor(1.0);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_EQ(finished, c.name);
    EXPECT_NEAR(piece->localScale.x, c.scale, 1e-4f);
    EXPECT_NEAR(piece->localScale.y, c.scale, 1e-4f);
    EXPECT_NEAR(body->color.a, c.alpha, 1e-4f);
    EXPECT_NEAR(shine->color.a, c.alpha, 1e-4f);  // opacity reaches the children
    EXPECT_NEAR(piece->localRotation, 0, 1e-4f);
  }
}

TEST_F(PieceAnimation, KillAtOneAndAHalfTimesSpeedTakesTwoThirdsOfItsLength) {
  anim->Play("Kill", 1.5f);
  rt.RunFor(0.2);  // 0.35 s / 1.5 = 0.233 s
  EXPECT_TRUE(anim->IsPlaying());
  EXPECT_GT(body->color.a, 0);
  // The total is now 0.25 s, past the 0.233 s end.
  rt.RunFor(0.05);
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_EQ(body->color.a, 0);
}

TEST_F(PieceAnimation, SuggestedMatchLoopsUntilAnotherPlays) {
  anim->Play("SuggestedMatch");
  rt.RunFor(5);
  EXPECT_TRUE(anim->IsPlaying());
  EXPECT_EQ(anim->Current(), "SuggestedMatch");
  anim->Play("Unpressed");
  // No frame has run since Play, so the switch itself has to leave the rotation at 0.
  EXPECT_EQ(piece->localRotation, 0);
  rt.RunFor(0.2);
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_NEAR(piece->localScale.x, 1, 1e-4f);
}

TEST_F(PieceAnimation, BaseScaleCustomClipsAndUnknownNames) {
  Node* big = rt.CreateNode("Big");
  big->localScale = {2, 2, 1};
  auto* a = big->AddComponent<ProceduralAnimation>();
  a->Play("Pressed");
  rt.RunFor(0.2);
  EXPECT_NEAR(big->localScale.x, 2.3f, 1e-4f);  // 1.15 of its own scale

  // The clip's t is in seconds and stops at its length: 720 * 0.5 = 360, although the clock runs
  // on for a full second.
  a->Register("Spin", {0.5f, false, [](ProceduralAnimation& p, float t) { p.SetRotation(720 * t); }});
  a->Play("Spin");
  rt.RunFor(1);
  EXPECT_NEAR(big->localRotation, 360, 1e-3f);

  Log::Capture log;
  a->Play("Dance");
  EXPECT_TRUE(log.Contains("Dance"));
  EXPECT_FALSE(a->IsPlaying());
}
