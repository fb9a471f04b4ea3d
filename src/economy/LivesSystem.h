// The lives counter and its refill countdown. Lives and the time of the next refill live in the
// plain store ("num_lives", "next_life_time"), so the countdown is rebuilt from them at start and
// on every return to the foreground (CheckLives): time passes while the game is closed.
//
// "next_life_time" holds the refill moment as whole seconds since 1970-01-01 UTC in decimal. The
// countdown runs on the device clock (not the server time), advanced by frame time in whole
// seconds. A non-positive seconds-per-life figure (remote live_cd) counts as 300 s.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Engine {
class Runtime;
class Store;
}  // namespace Engine

namespace Brightvale {

class LivesSystem {
 public:
  // The game's single lives system (PuzzleMatchManager.livesSystem).
  static LivesSystem& Instance();

  struct Limits {
    int maxLives = 5;          // live_full
    int timeToNextLife = 300;  // live_cd, seconds per life
    int livesRefillCost = 1000;
  };
  void SetLimits(Limits limits);
  const Limits& GetLimits() const { return limits_; }
  // Seconds per life in use (the fallback when the configured figure is not positive).
  int TimeToNextLife() const;

  // Time comes from the device clock (Engine::DeviceClock), in whole seconds.
  // The store used (default Engine::Store::Shared()).
  void SetStore(Engine::Store* store);
  // Drives the countdown from the runtime's frame time (a frame poller); Detach stops that.
  void Attach(Engine::Runtime& runtime);
  void Detach();

  // First run: writes liveInit to "num_lives" unless the key exists.
  void EnsureInitialLives(int liveInit);

  void CheckLives();
  void AddLife() { AddLife(1); }
  void AddLife(int count);
  void RemoveLife();
  void RefillLives();
  void StartCountdown(int64_t seconds);
  void StopCountdown();
  // Stores "next_life_time" = now + seconds.
  void SetTimeToNextLife(int64_t seconds);
  // One frame of the countdown.
  void Update(float deltaTime);

  using UpdateCallback = std::function<void(int64_t secondsLeft, int lives)>;
  using FinishCallback = std::function<void(int lives)>;
  // Adds both listeners and tells them the current state at once; answers a token for Unsubscribe.
  // With an owner's life token (a view's or a node's LifeToken()) the listeners end with the
  // owner: once it is gone they are dropped, never called, even when it never unsubscribed.
  int Subscribe(UpdateCallback update, FinishCallback finish, std::weak_ptr<void> owner = {});
  void Unsubscribe(int token);
  // Listeners whose owner (if any) is still alive (tests, diagnostics).
  size_t ListenerCount() const;

  int Lives() const;
  bool RunningCountdown() const { return runningCountdown_; }
  int64_t TimeSpan() const { return timeSpan_; }

  // Back to a fresh object (tests): no listeners, no countdown, default limits and clock.
  void ResetForTests();

 private:
  LivesSystem() = default;
  Engine::Store& Store() const;
  int64_t Now() const;
  void SetLives(int lives);
  void NotifyUpdate();
  void NotifyFinish();

  Limits limits_;
  Engine::Store* store_ = nullptr;
  Engine::Runtime* runtime_ = nullptr;
  int pollerId_ = 0;
  int64_t timeSpan_ = 0;
  bool runningCountdown_ = false;
  float accTime_ = 0;
  struct Listener {
    UpdateCallback update;
    FinishCallback finish;
    std::weak_ptr<void> owner;
    bool owned = false;
    bool Alive() const { return !owned || !owner.expired(); }
  };
  // The listeners to tell now: the dead ones dropped first.
  std::vector<int> LiveTokens();
  std::map<int, Listener> listeners_;
  int nextToken_ = 1;
};

}  // namespace Brightvale
