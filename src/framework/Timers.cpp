/*
 * Runs callbacks and sequences on one shared node that is not tied to a view. The Wait functions
 * wrap their action in a small coroutine and start it there.
 */
#include "framework/Timers.h"

#include "engine/Runtime.h"

namespace Common::GameCore {
namespace {
Engine::Weak<Engine::Node> g_host;

// The action is taken by value so that the coroutine keeps its own copy while suspended; a
// reference could dangle by then.
Engine::Sequence AfterFrame(std::function<void()> action) {
  co_await Engine::EndOfFrame();
  if (action) action();
}

Engine::Sequence AfterSeconds(double seconds, std::function<void()> action) {
  co_await Engine::WaitSeconds(seconds);
  if (action) action();
}
}  // namespace

Engine::Node* TimerHost() {
  // The weak reference yields null once the node is gone, and a new host is then made.
  if (Engine::Node* n = g_host.Get()) return n;
  Engine::Runtime* rt = Engine::Runtime::Current();
  if (!rt) return nullptr;
  Engine::Node* n = rt->CreateNode("ViewTimers");
  n->DontDestroyOnLoad();
  g_host = n;
  return n;
}

Engine::SequenceHandle WaitForFrame(std::function<void()> action) {
  return Engine::StartSequence(TimerHost(), AfterFrame(std::move(action)));
}

Engine::SequenceHandle WaitForSeconds(double seconds, std::function<void()> action) {
  return Engine::StartSequence(TimerHost(), AfterSeconds(seconds, std::move(action)));
}

Engine::SequenceHandle StartTimedSequence(Engine::Sequence sequence) {
  return Engine::StartSequence(TimerHost(), std::move(sequence));
}

void StopTimedSequence(Engine::SequenceHandle handle) { handle.Stop(); }

}  // namespace Common::GameCore
