// The set-up the game's window tests share: a fresh profile with the tutorial done and a seeded
// generator, and a runtime drawing into a software-rendered 450x800 window (under the test's Xvfb).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Device.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "engine/Store.h"
#include "support/TutorialDone.h"

namespace TestSupport {

// A new profile directory named after the test, with the tutorial marked done.
inline std::filesystem::path FreshWindowProfile(const std::string& name, uint64_t seed) {
  auto profile = std::filesystem::temp_directory_path() / ("bv-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(profile);
  Engine::Device::SetProfileDirectory(profile);
  Engine::Store::CloseShared();
  MarkTutorialDone();
  Engine::Random::SeedShared(seed);
  return profile;
}

// Null when the window cannot open; sdl (if given) points at the window backend.
inline std::unique_ptr<Engine::Runtime> MakeWindowRuntime(Engine::SdlBackend** sdl = nullptr) {
  Engine::SdlBackendOptions opt;
  opt.width = 450;
  opt.height = 800;
  opt.softwareRenderer = true;
  auto backend = Engine::SdlBackend::Create(opt);
  if (!backend) return nullptr;
  if (sdl) *sdl = backend.get();
  Engine::RuntimeOptions ro;
  ro.backend = std::move(backend);
  return std::make_unique<Engine::Runtime>(std::move(ro));
}

}  // namespace TestSupport
