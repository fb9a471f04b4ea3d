// A per-second countdown for labels that show remaining time. It runs as a timed sequence on its
// host node (so it ends with the host) and waits scaled seconds.
//
//   clocker.StartClocker([&](int left) { label->text = Format(left); }, 60, true, 0);
//
// onClock gets second-1, second-2, ..., 0 at one-second steps (and `second` at once first when
// invokeStart). A countdown of 0 calls onClock at most once and stays "clocking".
#pragma once

#include <functional>

#include "engine/Node.h"
#include "engine/Sequence.h"
#include "engine/Weak.h"

namespace Common::GameCore {

class Clocker {
 public:
  explicit Clocker(Engine::Node* host) : m_behaviour(host) {}
  ~Clocker() { StopClocker(); }
  Clocker(const Clocker&) = delete;
  Clocker& operator=(const Clocker&) = delete;

  void StartClocker(std::function<void(int)> onClock, int second, bool invokeStart, float delay);
  void StopClocker();
  bool IsClocking() const { return m_clocking; }

  static constexpr double ONESECOND = 1.0;

 private:
  static Engine::Sequence Run(Clocker* self, std::shared_ptr<char> alive, std::function<void(int)> onClock, int second,
                              bool invokeStart, float delay);
  Engine::Weak<Engine::Node> m_behaviour;
  Engine::SequenceHandle m_clocker;
  bool m_clocking = false;
  bool started_ = false;  // a countdown was started (it may have finished at once)
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace Common::GameCore
