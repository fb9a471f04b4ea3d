/*
 * Counts down in a coroutine on the host node, while the stored handle lets a new start or a stop
 * end it. The coroutine tests a life token after each wait before it touches the clocker.
 */
#include "framework/Clocker.h"

#include "engine/Log.h"

namespace Common::GameCore {

Engine::Sequence Clocker::Run(Clocker* self, std::shared_ptr<char> alive, std::function<void(int)> onClock, int second,
                              bool invokeStart, float delay) {
  std::weak_ptr<char> life = alive;
  // Holding the strong reference would keep the token from ever expiring.
  alive.reset();
  if (delay > 0) co_await Engine::WaitSeconds(delay);
  if (life.expired()) co_return;
  if (invokeStart && onClock) onClock(second);
  while (second > 0) {
    co_await Engine::WaitSeconds(ONESECOND);
    if (life.expired()) co_return;  // the clocker went away with its owner
    --second;
    // Cleared before the last callback, so onClock(0) sees the clocker idle and can start another
    // countdown.
    if (second <= 0) self->m_clocking = false;
    if (onClock) onClock(second);
    // The callback itself may have destroyed the clocker.
    if (life.expired()) co_return;
  }
}

void Clocker::StartClocker(std::function<void(int)> onClock, int second, bool invokeStart, float delay) {
  // A new countdown replaces a running one, so two never tick the same label.
  if (m_clocker.IsRunning()) m_clocker.Stop();
  Engine::Node* host = m_behaviour.Get();
  if (!host) {
    Engine::Log::Warning("Clocker: its host node is gone; the countdown does not start");
    return;
  }
  m_clocking = true;
  started_ = true;
  m_clocker = Engine::StartSequence(host, Run(this, alive_, std::move(onClock), second, invokeStart, delay));
}

void Clocker::StopClocker() {
  if (m_clocking && started_) {
    m_clocker.Stop();
    m_clocking = false;
  }
}

}  // namespace Common::GameCore
