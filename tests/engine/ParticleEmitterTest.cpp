#include <gtest/gtest.h>

#include "engine/ParticleEmitter.h"
#include "engine/Runtime.h"

using namespace Engine;

TEST(ParticleEmitter, BurstThenRateForTheDurationThenPlaysOut) {
  Runtime rt;  // virtual clock, 1/60 s frames
  Node* n = rt.CreateNode("Sparks");
  n->localPosition = {1, 2, 0};
  auto* e = n->AddComponent<ParticleEmitter>();
  e->burstCount = 12;
  e->rate = 30;
  e->duration = 0.5f;
  e->lifetime = {1, 1};
  e->gravity = {0, 0};
  e->speed = {2, 2};
  e->angle = {90, 90};
  rt.Frame();  // Start plays: the burst, then the first step
  EXPECT_TRUE(e->IsEmitting());
  EXPECT_EQ(e->ParticleCount(), 12u);
  rt.RunFor(0.5);  // 15 more over the half second of emission
  EXPECT_FALSE(e->IsEmitting());
  EXPECT_EQ(e->ParticleCount(), 27u);
  // The burst particles left (1, 2) going straight up at 2 units per second.
  EXPECT_NEAR(e->Particles().front().position.x, 1, 1e-4f);
  EXPECT_GT(e->Particles().front().position.y, 2.9f);
  rt.RunFor(0.55);  // the burst (born at t = 0) has died; the rate's particles live on
  EXPECT_LT(e->ParticleCount(), 27u);
  EXPECT_TRUE(e->IsAlive());
  rt.RunFor(1.0);
  EXPECT_EQ(e->ParticleCount(), 0u);
  EXPECT_FALSE(e->IsAlive());
}

TEST(ParticleEmitter, ScaledTimeStopAndSeededRepeats) {
  auto run = [](uint32_t seed) {
    Runtime rt;
    rt.SetTimeScale(0);
    auto* e = rt.CreateNode("E")->AddComponent<ParticleEmitter>();
    e->burstCount = 5;
    e->rate = 100;
    e->loop = true;
    e->Seed(seed);
    rt.RunFor(1);
    EXPECT_EQ(e->ParticleCount(), 5u);  // no time passes at time scale 0
    rt.SetTimeScale(1);
    rt.RunFor(0.1);
    e->Stop();
    size_t count = e->ParticleCount();
    EXPECT_GE(count, 14u);
    rt.RunFor(0.1);
    EXPECT_LE(e->ParticleCount(), count);  // nothing new after Stop
    return e->Particles().back().position;
  };
  Vec2 a = run(7), b = run(7), c = run(8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}
