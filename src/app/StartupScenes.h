// The first two scenes of a normal start: the first scene, whose InitMgr checks the stored
// records against the device, and "Splash", whose SplashMgr installs the host interfaces, reports
// the launch and opens the loading view (app/LoadingView.h), which leads into "LevelScene".
#pragma once

#include <functional>

#include "engine/Node.h"

namespace Common::GameCore {

// The first scene's start behaviour.
//   Awake: 60 frames per second.
//   Start: stored device id empty -> store the device's; different -> report
//          "all_local_record_clean" (entrance = the first-run time), erase both stores, store the
//          device's id and write the first-run defaults again; the first-install version code and
//          first-run time when unset; then load "Splash".
class InitMgr : public Engine::Behaviour {
 public:
  static constexpr const char* kSceneName = "Init";
  // What a wiped store gets again before the game goes on (the app's first-run defaults).
  static std::function<void()> afterRecordClean;
  void Awake() override;
  void Start() override;
};

}  // namespace Common::GameCore

namespace Brightvale::Splash {

// The splash scene's behaviour; its start runs once per process.
class SplashMgr : public Engine::Behaviour {
 public:
  static constexpr const char* kSceneName = "Splash";
  // False when the run has a fixed seed (--seed): the splash then leaves the generator alone.
  static bool seedFromClock;
  // The host interfaces (framework and network); installed here, before any HTTP client exists.
  static std::function<void()> installInterfaces;
  void Start() override;
  // Lets the next splash start run again (tests run several starts in one process).
  static void ResetForTests() { started_ = false; }

 private:
  static bool started_;
};

}  // namespace Brightvale::Splash
