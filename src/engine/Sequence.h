// Timed sequences as C++20 coroutines. A sequence is written as the rule it implements:
//
//   Engine::Sequence Blink(Engine::Node* lamp) {
//     lamp->SetActive(false);
//     co_await Engine::WaitSeconds(0.5);
//     lamp->SetActive(true);
//   }
//   auto handle = Engine::StartSequence(host, Blink(lamp));
//
// A started sequence runs at once up to its first wait, then resumes in the sequence phase of
// later frames (after every Update). It belongs to a host node and ends when the host is
// destroyed or deactivated; Stop() ends it early. A sequence may co_await another Sequence,
// which then runs inside it (stopping the outer one stops both).
//
// Pitfalls: pass state as parameters (a capturing lambda used as a coroutine dangles), and
// compare times with the epsilon the scheduler uses (90 frames of 1/60 s sum to 1.4999999999999996).
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Time.h"
#include "engine/Weak.h"

namespace Engine {

class Node;
class SequenceScheduler;

enum class WaitKind { None, ScaledUntil, RealUntil, Until, While, NextFrame, EndOfFrame };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0;
  std::function<bool()> predicate;
  int64_t setOnFrame = 0;
};

class Sequence {
 public:
  struct promise_type {
    WaitState wait;
    std::coroutine_handle<promise_type> continuation;  // the sequence awaiting this one
    std::coroutine_handle<promise_type> child;         // the sequence this one awaits
    bool done = false;

    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto& p = h.promise();
        p.done = true;
        if (p.continuation) {
          p.continuation.promise().child = {};
          return p.continuation;
        }
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Sequence& operator=(Sequence&& o) noexcept;
  Sequence(const Sequence&) = delete;
  ~Sequence();

  // Awaiting a sequence runs it inside the awaiting one.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept {
    h_.promise().continuation = parent;
    parent.promise().child = h_;
    return h_;
  }
  void await_resume() noexcept {}

  Handle Release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  Handle h_;
};

// Awaitables. Times are measured from the frame the wait starts in.
struct WaitSeconds {
  explicit WaitSeconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h);
  void await_resume() const noexcept {}
};
struct WaitRealSeconds {
  explicit WaitRealSeconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h);
  void await_resume() const noexcept {}
};
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(Sequence::Handle h);
  void await_resume() const noexcept {}
};
struct WaitWhile {
  explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return !predicate(); }
  void await_suspend(Sequence::Handle h);
  void await_resume() const noexcept {}
};
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h);
  void await_resume() const noexcept {}
};
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h);
  void await_resume() const noexcept {}
};

// Identifies a started sequence; default-constructed handles refer to nothing.
struct SequenceHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const SequenceHandle&) const = default;
  // True while the sequence has not finished or been stopped.
  bool IsRunning() const;
  // Ends the sequence (safe on a finished one, and from inside the sequence itself).
  void Stop() const;
};

class SequenceScheduler {
 public:
  static constexpr double kEpsilon = 1e-6;

  explicit SequenceScheduler(const FrameTime& time) : time_(time) {}
  ~SequenceScheduler();

  SequenceHandle Start(Node* host, Sequence sequence);
  void Stop(SequenceHandle handle);
  void StopAll(const Node* host);
  bool IsRunning(SequenceHandle handle) const;

  // Resumes every sequence whose wait is over (phase Update) or that waits for the end of the frame.
  void Tick();
  void TickEndOfFrame();

  size_t Count() const { return entries_.size(); }
  // Earliest scaled / real time at which a time wait ends (infinity when none): lets the headless
  // runner skip idle time.
  double NextScaledDue() const;
  double NextRealDue() const;
  // True when some sequence waits on a predicate or a frame (cannot be skipped over).
  bool HasFrameWaits() const;

  const FrameTime& Time() const { return time_; }

 private:
  struct Entry {
    uint64_t id;
    Sequence::Handle top;
    Weak<Node> host;
    bool hasHost;
    bool stopped = false;
    bool running = false;
  };
  static Sequence::Handle Leaf(Sequence::Handle top);
  bool Ready(const WaitState& w, bool endOfFrame) const;
  void RunEntry(Entry& e);
  // Visits each entry present when it starts that is neither stopped nor done when its turn comes.
  template <class F>
  void ForEachLive(F&& visit);
  void Sweep();

  const FrameTime& time_;
  std::vector<Entry> entries_;
  // A tick's list of the sequences present at its start, kept from tick to tick (a tick inside
  // a tick makes its own).
  std::vector<uint64_t> spareIds_;
  uint64_t nextId_ = 1;
};

// Starts a sequence on the current runtime's scheduler.
SequenceHandle StartSequence(Node* host, Sequence sequence);

}  // namespace Engine
