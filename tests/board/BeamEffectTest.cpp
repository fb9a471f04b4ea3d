// A striped candy's beam is one effect over its whole line: one pooled node whose image is
// stretched across the line and whose sparks start all along it, as many as one cell's burst per
// cell crossed. The beams draw nothing the game depends on.
#include <gtest/gtest.h>

#include <algorithm>

#include "PieceHelpers.h"
#include "engine/ParticleEmitter.h"

namespace {

using namespace BoardTest;
using Tilecraft::Core::ObjectPool;

int Active(const ObjectPool* pool) { return pool ? pool->ActiveNum() : -1; }

// The one live effect of a pool (null unless exactly one is out).
Engine::Node* OnlyLive(ObjectPool* pool) {
  Engine::Node* found = nullptr;
  for (const auto& child : pool->GetNode()->Children()) {
    if (!child->ActiveSelf()) continue;
    if (found) return nullptr;
    found = child.get();
  }
  return found;
}

TEST(BeamEffect, AStripeFiringIsOneEffectStretchedOverItsLineWithSparksAllAlongIt) {
  // A row of five with the horizontal stripe in the middle; a column of three for the vertical one.
  for (bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    BoardFixture f(MakeLevel(horizontal ? "G B h Y R / Y R G B G" : "G v Y / Y R G / B G R"));
    GameBoard& b = *f.board;
    const int cells = horizontal ? 5 : 3;
    Tile* stripe = horizontal ? f.At(2, 0) : f.At(1, 0);
    const Engine::Vec3 first = (horizontal ? f.At(0, 0) : f.At(1, 0))->GetNode()->WorldPosition();
    const Engine::Vec3 last = (horizontal ? f.At(4, 0) : f.At(1, 2))->GetNode()->WorldPosition();
    ObjectPool* beams = horizontal ? b.fxPool->horizontalStripedExplosionPool : b.fxPool->verticalStripedExplosionPool;
    ObjectPool* crossing =
        horizontal ? b.fxPool->verticalStripedExplosionPool : b.fxPool->horizontalStripedExplosionPool;

    b.ExplodeTile(stripe, true);

    EXPECT_EQ(Active(beams), 1) << "one beam, not one per cell";
    EXPECT_EQ(Active(crossing), 0);
    Engine::Node* beam = OnlyLive(beams);
    ASSERT_NE(beam, nullptr);
    auto* sparks = beam->GetComponent<Engine::ParticleEmitter>();
    ASSERT_NE(sparks, nullptr);
    EXPECT_EQ(sparks->ParticleCount(), static_cast<size_t>(6 * cells)) << "one cell's burst per cell";
    // Born on the segment between the end cells' centres, reaching close to both ends.
    const int axis = horizontal ? 0 : 1;
    auto along = [axis](Engine::Vec2 p) { return axis == 0 ? p.x : p.y; };
    const float lo = std::min(along(first.xy()), along(last.xy())), hi = std::max(along(first.xy()), along(last.xy()));
    float seenLo = hi, seenHi = lo;
    for (const Engine::Particle& p : sparks->Particles()) {
      EXPECT_GE(along(p.position), lo - 1e-3f);
      EXPECT_LE(along(p.position), hi + 1e-3f);
      EXPECT_NEAR(axis == 0 ? p.position.y : p.position.x, axis == 0 ? first.y : first.x, 1e-3f) << "on the line";
      seenLo = std::min(seenLo, along(p.position));
      seenHi = std::max(seenHi, along(p.position));
    }
    EXPECT_LT(seenLo, lo + (hi - lo) * 0.25f);
    EXPECT_GT(seenHi, hi - (hi - lo) * 0.25f);
    // The image is centred on the line and stretched over it (its own length past the ends).
    Engine::Node* image = beam->Find("Image");
    ASSERT_NE(image, nullptr);
    EXPECT_NEAR(along(beam->WorldPosition().xy()), (lo + hi) / 2, 1e-3f);
    EXPECT_GT(image->localScale.x, 1.5f) << "stretched along the line";

    // Gone with its lifetime, back to the pool like any effect.
    f.Frames(60);
    EXPECT_EQ(Active(beams), 0);
  }
}

TEST(BeamEffect, TwoStripesSwappedTogetherDrawOneBeamPerLine) {
  BoardFixture f(MakeLevel("G Y B O / R h v G / B O Y R"));
  GameBoard& b = *f.board;
  auto combo = b.comboDetector.GetCombo(f.At(1, 1), f.At(2, 1));
  ASSERT_NE(combo, nullptr);
  combo->Resolve(b, b.tiles, *b.fxPool);
  EXPECT_EQ(Active(b.fxPool->horizontalStripedExplosionPool), 1);
  EXPECT_EQ(Active(b.fxPool->verticalStripedExplosionPool), 1);
}

TEST(BeamEffect, AStripeDrawsABeamOnlyForAFiringAndOnItsOwnLine) {
  BoardFixture f(MakeLevel("G B h Y R / Y R G B G"));
  GameBoard& b = *f.board;
  auto* stripe = dynamic_cast<StripedCandy*>(f.At(2, 0));
  ASSERT_NE(stripe, nullptr);
  ObjectPool* beams = b.fxPool->horizontalStripedExplosionPool;
  // Going without firing (as a combo's pair does): no beam.
  stripe->ShowExplosionFx(*b.fxPool);
  EXPECT_EQ(Active(beams), 0);
  std::vector<Tile*> reached;
  stripe->Explode(reached);
  EXPECT_EQ(reached.size(), 5u);
  stripe->ShowExplosionFx(*b.fxPool);
  EXPECT_EQ(Active(beams), 1);
  // Shown once: the pieces it reached may be anywhere by now, and no second beam goes there.
  stripe->ShowExplosionFx(*b.fxPool);
  EXPECT_EQ(Active(beams), 1);
  Engine::Node* beam = OnlyLive(beams);
  ASSERT_NE(beam, nullptr);
  const Engine::Vec3 mid = (b.tilePositions[0] + b.tilePositions[4]) * 0.5f;
  EXPECT_NEAR(beam->localPosition.x, mid.x, 1e-4f);
  EXPECT_NEAR(beam->localPosition.y, mid.y, 1e-4f);
}

TEST(BeamEffect, BeamsChangeNothingTheGameKeeps) {
  auto play = [](bool effects) {
    BoardFixture f(MakeLevel("G B h Y R / Y R G B G / B G R Y B / R Y B G Y"));
    f.board->fxPool->showEffects = effects;
    f.board->ExplodeTile(f.At(2, 0), true);
    f.board->ApplyGravity();
    f.board->Settle();
    return std::pair{f.board->BoardHash(), f.board->gameState.score};
  };
  EXPECT_EQ(play(true), play(false));
}

}  // namespace
