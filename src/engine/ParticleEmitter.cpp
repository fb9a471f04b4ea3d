#include "engine/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"

namespace Engine {

uint32_t ParticleEmitter::NextSeed() {
  static uint32_t counter = 0;
  return 0x9e3779b9u * ++counter;
}

float ParticleEmitter::Pick(Range r) {
  if (r.max <= r.min) return r.min;
  // A Weyl step through a mixing function (splitmix32): well spread for visual noise.
  uint32_t z = (rng_ += 0x9e3779b9u);
  z = (z ^ (z >> 16)) * 0x21f0aaadu;
  z = (z ^ (z >> 15)) * 0x735a2d97u;
  z ^= z >> 15;
  const float u = static_cast<float>(z >> 8) * (1.0f / 16777216.0f);  // [0, 1)
  return r.min + (r.max - r.min) * u;
}

namespace {
float g_motionScale = 1;
}

void ParticleEmitter::SetMotionScale(float scale) { g_motionScale = std::clamp(scale, 0.05f, 1.f); }
float ParticleEmitter::MotionScale() { return g_motionScale; }

void ParticleEmitter::Play() {
  emitting_ = true;
  emitTime_ = 0;
  emitCarry_ = 0;
  // A burst of any size keeps at least one particle, so an effect still shows where it fired.
  Emit(g_motionScale >= 1 || burstCount <= 0 ? burstCount
                                             : std::max(1, static_cast<int>(burstCount * g_motionScale + 0.5f)));
}

void ParticleEmitter::Stop() { emitting_ = false; }

void ParticleEmitter::Clear() {
  emitting_ = false;
  particles_.clear();
}

bool ParticleEmitter::IsAlive() const { return emitting_ || !particles_.empty(); }

void ParticleEmitter::Emit(int count) {
  Vec2 origin = GetNode() ? GetNode()->WorldPosition().xy() : Vec2{};
  Vec2 axis{};  // world half-segment; without a spread no extra pick, so point emitters draw as before
  const bool along = spread.x != 0 || spread.y != 0;
  if (along && GetNode()) {
    const Affine m = GetNode()->WorldMatrix();
    axis = m.Apply(spread) - m.Apply(Vec2{});
  }
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    Particle p;
    p.position = along ? origin + axis * Pick({-1, 1}) : origin;
    float a = Pick(angle) * 3.14159265358979f / 180.f;
    float s = Pick(speed);
    p.velocity = {std::cos(a) * s, std::sin(a) * s};
    p.lifetime = std::max(1e-3f, Pick(lifetime) * g_motionScale);
    p.angularVelocity = Pick(angularVelocity);
    particles_.push_back(p);
  }
}

void ParticleEmitter::Simulate(float dt) {
  if (dt <= 0) return;
  // Age first, so a particle born this step is not also moved by it.
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity = p.velocity + gravity * dt;
    p.position = p.position + p.velocity * dt;
    p.rotation += p.angularVelocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (emitting_) {
    float before = emitTime_;
    emitTime_ += dt;
    float span = dt;
    if (!loop) span = std::max(0.f, std::min(emitTime_, duration) - before);
    if (rate > 0 && span > 0) {
      emitCarry_ += rate * g_motionScale * span;
      int n = static_cast<int>(emitCarry_ + 1e-4f);
      emitCarry_ -= n;
      Emit(n);
    }
    if (!loop && emitTime_ >= duration) emitting_ = false;
  }
}

void ParticleEmitter::Start() {
  if (playOnStart) Play();
}

void ParticleEmitter::Update() {
  Simulate(Runtime::Current() ? Runtime::Current()->Time().deltaTime : 0);
  if (destroyWhenDone && !IsAlive() && GetNode()) GetNode()->Destroy();
}

}  // namespace Engine
