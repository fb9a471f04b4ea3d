/*
 * Holds the settings store in use and a cached copy of the reduce-motion switch. The first read
 * loads the switch and passes the matching scale to the particle emitters; later reads use the
 * cache.
 */
#include "framework/Settings.h"

#include <optional>

#include "engine/ParticleEmitter.h"
#include "engine/Store.h"

namespace Common::GameCore {
namespace {
class PlainSettings : public ISettingsStore {
 public:
  bool GetBool(const std::string& key, bool defaultValue) override {
    // Any nonzero stored number reads as true.
    return Engine::Store::Shared().GetInt(key, defaultValue ? 1 : 0) != 0;
  }
  void SetBool(const std::string& key, bool value) override { Engine::Store::Shared().SetInt(key, value ? 1 : 0); }
};

std::shared_ptr<ISettingsStore>& Slot() {
  static std::shared_ptr<ISettingsStore> slot = std::make_shared<PlainSettings>();
  return slot;
}
std::optional<bool>& ReducedMotionCache() {
  static std::optional<bool> cache;
  return cache;
}
// Bursts under reduced motion: half the particles, half as long.
constexpr float kReducedBurstScale = 0.5f;
// Sets the cache and the emitter scale together so they cannot disagree: 0.5 when on, 1 when off.
void CacheReducedMotion(bool on) {
  ReducedMotionCache() = on;
  Engine::ParticleEmitter::SetMotionScale(on ? kReducedBurstScale : 1.f);
}
}  // namespace

ISettingsStore& Settings::Instance() { return *Slot(); }
void Settings::Install(std::shared_ptr<ISettingsStore> store) {
  // The slot gives up its share of the old store, so a reference kept from Instance may dangle.
  Slot() = store ? std::move(store) : std::make_shared<PlainSettings>();
  // Without this reset, Reduced would go on answering with the old store's value.
  ReducedMotionCache().reset();
  // The engine's effects follow the switch of the store now in place.
  Motion::Reduced();
}

namespace Motion {
bool Reduced() {
  auto& cache = ReducedMotionCache();
  if (!cache) CacheReducedMotion(Settings::Instance().GetBool("_ReduceMotion", false));
  return *cache;
}
void SetReduced(bool on) {
  Settings::Instance().SetBool("_ReduceMotion", on);
  CacheReducedMotion(on);
}
}  // namespace Motion

}  // namespace Common::GameCore
