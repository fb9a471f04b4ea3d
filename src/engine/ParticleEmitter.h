// A simple particle emitter in world space: a burst when played, then a steady rate for a
// duration (or for ever when looping). Particles start at the node's world position, fly at a
// random speed and angle, fall with gravity, and change scale and colour over their lifetime.
// Runs on scaled time; every random pick comes from the emitter's own seeded 32-bit stream (four
// bytes: effects are pooled by the hundred and made for every game), so a run on the virtual
// clock is repeatable.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

namespace Engine {

struct Range {
  float min = 0, max = 0;
};

struct Particle {
  Vec2 position;  // world units
  Vec2 velocity;  // world units per second
  float age = 0;  // seconds
  float lifetime = 1;
  float rotation = 0, angularVelocity = 0;  // degrees, degrees per second
};

class ParticleEmitter : public Behaviour {
 public:
  std::shared_ptr<Sprite> sprite;  // null: particles live but draw nothing
  int sortingOrder = 0;
  int burstCount = 10;  // particles made at once by Play()
  float rate = 0;       // particles per second after the burst
  float duration = 1;   // seconds of steady emission (ignored when looping)
  bool loop = false;
  bool playOnStart = true;  // Play() when the behaviour starts
  int maxParticles = 500;
  Range lifetime{0.5f, 1.0f};          // seconds
  Range speed{1, 3};                   // world units per second
  Range angle{0, 360};                 // degrees, 0 = right, 90 = up
  Range angularVelocity{0, 0};         // degrees per second
  Vec2 gravity{0, -9.8f};              // world units per second squared
  float startScale = 1, endScale = 0;  // times the sprite's world size
  Color startColor = Color::White(), endColor = Color::White().WithAlpha(0);
  // Particles start anywhere on the segment from -spread to +spread about the node (its local
  // units, turned and scaled with it); zero: all at the node's point. One emitter draws a line.
  Vec2 spread{0, 0};
  bool destroyWhenDone = false;  // destroys the node once played out

  // Starts (or restarts) emission: the burst now, then the steady rate.
  void Play();
  // Every emitter's bursts, steady rate and particle lifetimes times this (0..1]: the player's
  // reduce-motion choice makes bursts fewer and shorter. 1 by default.
  static void SetMotionScale(float scale);
  static float MotionScale();
  // Stops making new particles; living ones play out.
  void Stop();
  // Stops and removes every particle.
  void Clear();
  // True while emitting or while any particle lives.
  bool IsAlive() const;
  bool IsEmitting() const { return emitting_; }
  size_t ParticleCount() const { return particles_.size(); }
  const std::vector<Particle>& Particles() const { return particles_; }
  // Seeds the generator (each emitter gets a distinct default seed).
  void Seed(uint32_t seed) { rng_ = seed; }
  // Advances the simulation by dt seconds (Update does this with the frame's scaled delta).
  void Simulate(float dt);

  void Start() override;
  void Update() override;

 private:
  void Emit(int count);
  float Pick(Range r);
  std::vector<Particle> particles_;
  uint32_t rng_ = NextSeed();
  bool emitting_ = false;
  float emitTime_ = 0;   // seconds since Play
  float emitCarry_ = 0;  // fraction of a particle owed by the rate
  static uint32_t NextSeed();
};

}  // namespace Engine
