#include "economy/LivesSystem.h"

#include <algorithm>
#include <charconv>

#include "economy/CoinsSystem.h"
#include "economy/PlayerPrefsMgr.h"
#include "engine/Assert.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Store.h"
#include "engine/Time.h"

namespace Brightvale {

LivesSystem& LivesSystem::Instance() {
  static LivesSystem instance;
  return instance;
}

void LivesSystem::SetLimits(Limits limits) { limits_ = limits; }

int LivesSystem::TimeToNextLife() const { return limits_.timeToNextLife > 0 ? limits_.timeToNextLife : 300; }

void LivesSystem::SetStore(Engine::Store* store) { store_ = store; }

Engine::Store& LivesSystem::Store() const { return store_ ? *store_ : Engine::Store::Shared(); }

int64_t LivesSystem::Now() const {
  // The device clock is the rule here: lives refill on the phone's own time.
  const int64_t ms = Engine::DeviceClock::UtcMs();
  // Rounds down for times before 1970 as well: -1500 ms gives -2, where plain division would give
  // -1.
  return ms / 1000 - (ms % 1000 < 0);
}

void LivesSystem::Attach(Engine::Runtime& runtime) {
  // Dropping the earlier poller first keeps a second Attach from running the countdown at double
  // speed.
  Detach();
  runtime_ = &runtime;
  pollerId_ = runtime.AddFramePoller([this] {
    if (auto* rt = Engine::Runtime::Current()) Update(rt->Time().deltaTime);
  });
}

void LivesSystem::Detach() {
  // The stored pointer is only compared, and used only if that runtime is still the current one,
  // as it may be gone by now.
  if (runtime_ && runtime_ == Engine::Runtime::Current()) runtime_->RemoveFramePoller(pollerId_);
  runtime_ = nullptr;
  pollerId_ = 0;
}

void LivesSystem::EnsureInitialLives(int liveInit) {
  // The key is tested rather than the count, so a player who has run down to 0 lives is not given
  // the first stock again.
  if (!Store().HasKey(PlainKeys::NumLives)) Store().SetInt(PlainKeys::NumLives, liveInit);
}

int LivesSystem::Lives() const { return static_cast<int>(Store().GetInt(PlainKeys::NumLives, 0)); }
void LivesSystem::SetLives(int lives) { Store().SetInt(PlainKeys::NumLives, lives); }

std::vector<int> LivesSystem::LiveTokens() {
  std::erase_if(listeners_, [](const auto& entry) { return !entry.second.Alive(); });
  std::vector<int> tokens;
  tokens.reserve(listeners_.size());
  for (const auto& [token, l] : listeners_) tokens.push_back(token);
  return tokens;
}

// A listener may unsubscribe another (or close its owner) while being told: each one is looked
// up again before its call, and a copy of the callback is called so that it may unsubscribe itself.
void LivesSystem::NotifyUpdate() {
  int lives = Lives();
  for (int token : LiveTokens()) {
    auto it = listeners_.find(token);
    if (it == listeners_.end() || !it->second.Alive() || !it->second.update) continue;
    UpdateCallback update = it->second.update;
    update(timeSpan_, lives);
  }
}

void LivesSystem::NotifyFinish() {
  int lives = Lives();
  for (int token : LiveTokens()) {
    auto it = listeners_.find(token);
    if (it == listeners_.end() || !it->second.Alive() || !it->second.finish) continue;
    FinishCallback finish = it->second.finish;
    finish(lives);
  }
}

void LivesSystem::CheckLives() {
  runningCountdown_ = false;
  int lives = Lives();
  if (lives >= limits_.maxLives || !Store().HasKey(PlainKeys::NextLifeTime)) return;
  std::string text = Store().GetString(PlainKeys::NextLifeTime);
  int64_t next = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), next);
  if (ec != std::errc() || ptr != text.data() + text.size()) {
    // A damaged time counts as a refill due now, so the player is never locked out.
    Engine::Log::Warning("LivesSystem: \"next_life_time\" is not a number (\"" + text + "\"); a refill is due now");
    next = Now();
  }
  int64_t now = Now();
  if (next > now) {
    StartCountdown(next - now);
    return;
  }
  int64_t perLife = TimeToNextLife();
  int64_t elapsed = now - next;
  int64_t n = lives + elapsed / perLife;
  // The stored moment itself earns one life, hence n + 1. With 1 life, a limit of 5, 300 s per
  // life and 650 s elapsed, n is 3, lives become 4 and the next refill is due in 250 s.
  int newLives = static_cast<int>(std::min<int64_t>(n + 1, limits_.maxLives));
  SetLives(newLives);
  if (limits_.maxLives > n + 1) StartCountdown(perLife - elapsed % perLife);
  NotifyFinish();
}

void LivesSystem::StartCountdown(int64_t seconds) {
  // The refill moment is stored before listeners are told, so it survives the game closing during
  // the countdown.
  SetTimeToNextLife(seconds);
  timeSpan_ = seconds;
  runningCountdown_ = true;
  accTime_ = 0;
  NotifyUpdate();
}

void LivesSystem::StopCountdown() {
  runningCountdown_ = false;
  NotifyFinish();
}

void LivesSystem::SetTimeToNextLife(int64_t seconds) {
  Store().SetString(PlainKeys::NextLifeTime, std::to_string(Now() + seconds));
}

void LivesSystem::Update(float deltaTime) {
  if (!runningCountdown_) return;
  accTime_ += deltaTime;
  // Sixty frames of 1/60 s sum to a hair under 1 in float; and the remainder is kept so the
  // countdown does not lose up to a frame every second.
  if (accTime_ + 1e-4f < 1.0f) return;
  // At most one second is taken per call; after a 2.5 s frame the remaining 1.5 s is worked off in
  // the following frames.
  accTime_ = std::max(0.0f, accTime_ - 1.0f);
  timeSpan_ -= 1;
  SetTimeToNextLife(timeSpan_);
  NotifyUpdate();
  // At or below zero: a countdown that started at 0 must still end.
  if (timeSpan_ <= 0) {
    // Stopping comes first: AddLife starts a new countdown only when none is running.
    StopCountdown();
    AddLife();
  }
}

void LivesSystem::AddLife(int count) {
  BV_ASSERT(count >= 0);  // callers grant lives; spending goes through RemoveLife
  int lives = Lives() + count;
  SetLives(lives);
  if (lives >= limits_.maxLives)
    StopCountdown();
  else if (!runningCountdown_)
    StartCountdown(TimeToNextLife());
  else
    NotifyUpdate();  // the count changed mid-countdown: shown now, not at the next tick
}

void LivesSystem::RemoveLife() {
  int lives = std::max(Lives() - 1, 0);
  SetLives(lives);
  // Going from 5 to 4 with a limit of 5 starts a refill; from 10 to 9 does not. A countdown
  // already running keeps its remaining time.
  if (lives < limits_.maxLives && !runningCountdown_)
    StartCountdown(TimeToNextLife());
  else if (runningCountdown_)
    NotifyUpdate();
}

void LivesSystem::RefillLives() {
  // Written before StopCountdown, whose finish callbacks read the count from the store.
  SetLives(limits_.maxLives);
  CoinsSystem::Instance().SpendCoins(limits_.livesRefillCost);
  StopCountdown();
}

int LivesSystem::Subscribe(UpdateCallback update, FinishCallback finish, std::weak_ptr<void> owner) {
  int token = nextToken_++;
  // An empty token means no owner (the caller unsubscribes); an expired one, an owner gone already.
  const std::weak_ptr<void> none;
  const bool owned = owner.owner_before(none) || none.owner_before(owner);
  if (owned && owner.expired()) return token;
  listeners_[token] = {update, finish, std::move(owner), owned};
  int lives = Lives();
  if (lives < limits_.maxLives) {
    if (update) update(timeSpan_, lives);
  } else if (finish) {
    finish(lives);
  }
  return token;
}

void LivesSystem::Unsubscribe(int token) { listeners_.erase(token); }

size_t LivesSystem::ListenerCount() const {
  return static_cast<size_t>(
      std::count_if(listeners_.begin(), listeners_.end(), [](const auto& entry) { return entry.second.Alive(); }));
}

void LivesSystem::ResetForTests() {
  // Runs before the other fields are cleared. The token counter is not reset, so a token from
  // before cannot match a later listener.
  Detach();
  listeners_.clear();
  limits_ = {};
  store_ = nullptr;
  timeSpan_ = 0;
  runningCountdown_ = false;
  accTime_ = 0;
}

}  // namespace Brightvale
