#include "engine/Sequence.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Runtime.h"

namespace Engine {
namespace {
// The scheduler whose sequence is running now; awaitables read the clock through it.
SequenceScheduler* g_active = nullptr;

// Restores the previous scheduler instead of null, because a running sequence can start another
// one and still needs the clock afterwards.
struct ActiveScope {
  SequenceScheduler* prev;
  explicit ActiveScope(SequenceScheduler* s) : prev(g_active) { g_active = s; }
  ~ActiveScope() { g_active = prev; }
};

const FrameTime& ActiveTime() {
  static FrameTime none;
  return g_active ? g_active->Time() : none;
}

// Deadlines are absolute: a 2 second wait set at time 12.5 is stored as 14.5. The frame number is
// stored too, so that Ready can refuse to end the wait in the same frame.
void SetWait(Sequence::Handle h, WaitKind kind, double until, std::function<bool()> pred = {}) {
  h.promise().wait = WaitState{kind, until, std::move(pred), ActiveTime().frameCount};
}
}  // namespace

void Sequence::promise_type::unhandled_exception() {
  // Failures are values in this code base; an exception escaping a sequence is a programming error.
  Log::Error("an exception escaped a timed sequence");
  std::abort();
}

// Destroys the frame held so far, then empties the source so that only one object destroys the
// frame taken over.
Sequence& Sequence::operator=(Sequence&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Sequence::~Sequence() {
  if (h_) h_.destroy();
}

void WaitSeconds::await_suspend(Sequence::Handle h) { SetWait(h, WaitKind::ScaledUntil, ActiveTime().time + seconds); }
void WaitRealSeconds::await_suspend(Sequence::Handle h) {
  SetWait(h, WaitKind::RealUntil, ActiveTime().unscaledTime + seconds);
}
void WaitUntil::await_suspend(Sequence::Handle h) { SetWait(h, WaitKind::Until, 0, std::move(predicate)); }
void WaitWhile::await_suspend(Sequence::Handle h) { SetWait(h, WaitKind::While, 0, std::move(predicate)); }
void NextFrame::await_suspend(Sequence::Handle h) { SetWait(h, WaitKind::NextFrame, 0); }
void EndOfFrame::await_suspend(Sequence::Handle h) { SetWait(h, WaitKind::EndOfFrame, 0); }

bool SequenceHandle::IsRunning() const {
  Runtime* rt = Runtime::Current();
  return rt && rt->Sequences().IsRunning(*this);
}
void SequenceHandle::Stop() const {
  if (Runtime* rt = Runtime::Current()) rt->Sequences().Stop(*this);
}

SequenceScheduler::~SequenceScheduler() {
  for (auto& e : entries_)
    if (e.top) e.top.destroy();
}

// A parent awaiting a child cannot go on before it, so the deepest child holds the wait that
// counts for the whole chain.
Sequence::Handle SequenceScheduler::Leaf(Sequence::Handle top) {
  Sequence::Handle h = top;
  while (h.promise().child) h = h.promise().child;
  return h;
}

SequenceHandle SequenceScheduler::Start(Node* host, Sequence sequence) {
  Sequence::Handle h = sequence.Release();
  if (!h) return {};
  // hasHost tells a sequence started without a host from one whose host has since gone; the weak
  // pointer alone is null in both cases.
  entries_.push_back(Entry{nextId_++, h, Weak<Node>(host), host != nullptr});
  uint64_t id = entries_.back().id;
  {
    // Run to the first wait now, as callers expect (state set before the first wait is visible at once).
    ActiveScope scope(this);
    entries_.back().running = true;
    h.resume();
    // The body may have started or stopped sequences and so moved the entries, hence the search by
    // id rather than a kept reference.
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](auto& e) { return e.id == id; });
    if (it != entries_.end()) it->running = false;
  }
  Sweep();
  // A sequence that ended or was stopped before its first wait yields an empty handle.
  return IsRunning(SequenceHandle{id}) ? SequenceHandle{id} : SequenceHandle{};
}

void SequenceScheduler::Stop(SequenceHandle handle) {
  for (auto& e : entries_)
    if (e.id == handle.id) e.stopped = true;
  Sweep();
}

void SequenceScheduler::StopAll(const Node* host) {
  // Without the hasHost test, a null host would also match sequences started with no host.
  for (auto& e : entries_)
    if (e.hasHost && e.host.Get() == host) e.stopped = true;
  Sweep();
}

bool SequenceScheduler::IsRunning(SequenceHandle handle) const {
  if (!handle) return false;
  for (auto& e : entries_)
    if (e.id == handle.id) return !e.stopped && !e.top.done();
  return false;
}

bool SequenceScheduler::Ready(const WaitState& w, bool endOfFrame) const {
  if (endOfFrame) return w.kind == WaitKind::EndOfFrame;
  if (w.kind == WaitKind::EndOfFrame) return false;
  // A wait never ends in the frame it was set in (as a one-frame yield at least).
  if (w.setOnFrame >= time_.frameCount && w.kind != WaitKind::None) return false;
  switch (w.kind) {
    case WaitKind::None:
      return true;
    case WaitKind::ScaledUntil:
      return time_.time + kEpsilon >= w.until;
    case WaitKind::RealUntil:
      return time_.unscaledTime + kEpsilon >= w.until;
    case WaitKind::Until:
      return w.predicate && w.predicate();
    case WaitKind::While:
      return !w.predicate || !w.predicate();
    case WaitKind::NextFrame:
      return true;
    case WaitKind::EndOfFrame:
      return false;
  }
  return true;
}

void SequenceScheduler::RunEntry(Entry& e) {
  uint64_t id = e.id;
  Sequence::Handle leaf = Leaf(e.top);
  // Drops the finished wait before resuming, so the coroutine does not carry it past this point.
  leaf.promise().wait = {};
  // Keeps a Sweep called from inside the sequence from destroying the frame being executed.
  e.running = true;
  leaf.resume();  // may start or stop other sequences: e may move; look it up again
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](auto& x) { return x.id == id; });
  if (it != entries_.end()) it->running = false;
}

template <class F>
void SequenceScheduler::ForEachLive(F&& visit) {
  // Only sequences present at the start of the tick run in it; one that an earlier one stopped or
  // finished is passed over.
  std::vector<uint64_t> ids;
  ids.swap(spareIds_);
  ids.clear();
  for (auto& e : entries_) ids.push_back(e.id);
  for (uint64_t id : ids) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](auto& e) { return e.id == id; });
    if (it == entries_.end() || it->stopped || it->top.done()) continue;
    visit(*it);
  }
  spareIds_.swap(ids);
}

void SequenceScheduler::Tick() {
  ActiveScope scope(this);
  ForEachLive([this](Entry& e) {
    if (e.hasHost) {
      Node* host = e.host.Get();
      bool doomed = false;  // the host or a node above it waits to be destroyed
      for (const Node* n = host; n && !doomed; n = n->Parent()) doomed = n->IsDestroyPending();
      if (!host || doomed || !host->ActiveInHierarchy()) {
        e.stopped = true;
        return;
      }
    }
    if (Ready(Leaf(e.top).promise().wait, false)) RunEntry(e);
  });
  Sweep();
}

void SequenceScheduler::TickEndOfFrame() {
  ActiveScope scope(this);
  // Most frames no sequence waits for the frame's end: then none runs, and nothing changes.
  const bool anyWaits = std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) {
    return !e.stopped && !e.top.done() && Leaf(e.top).promise().wait.kind == WaitKind::EndOfFrame;
  });
  if (anyWaits)
    ForEachLive([this](Entry& e) {
      if (Ready(Leaf(e.top).promise().wait, true)) RunEntry(e);
    });
  Sweep();
}

void SequenceScheduler::Sweep() {
  // Frames are destroyed outside their own resumption (a sequence may stop itself).
  for (size_t i = 0; i < entries_.size();) {
    Entry& e = entries_[i];
    if (!e.running && (e.stopped || e.top.done())) {
      Sequence::Handle h = e.top;
      // The entry leaves the list before its frame is destroyed, so destructors that call back
      // into the scheduler no longer find it.
      entries_.erase(entries_.begin() + static_cast<long>(i));
      h.destroy();  // may run destructors that stop others: restart the scan
      i = 0;
      continue;
    }
    ++i;
  }
}

// Infinity means that no live sequence waits on scaled time.
double SequenceScheduler::NextScaledDue() const {
  double best = std::numeric_limits<double>::infinity();
  for (auto& e : entries_) {
    if (e.stopped || e.top.done()) continue;
    auto& w = Leaf(e.top).promise().wait;
    if (w.kind == WaitKind::ScaledUntil) best = std::min(best, w.until);
  }
  return best;
}

double SequenceScheduler::NextRealDue() const {
  double best = std::numeric_limits<double>::infinity();
  for (auto& e : entries_) {
    if (e.stopped || e.top.done()) continue;
    auto& w = Leaf(e.top).promise().wait;
    if (w.kind == WaitKind::RealUntil) best = std::min(best, w.until);
  }
  return best;
}

// Timed and end-of-frame waits do not count here; predicates do, since they have no due time and
// must be tested on each tick.
bool SequenceScheduler::HasFrameWaits() const {
  for (auto& e : entries_) {
    if (e.stopped || e.top.done()) continue;
    auto k = Leaf(e.top).promise().wait.kind;
    if (k == WaitKind::Until || k == WaitKind::While || k == WaitKind::NextFrame || k == WaitKind::None) return true;
  }
  return false;
}

SequenceHandle StartSequence(Node* host, Sequence sequence) {
  Runtime* rt = Runtime::Current();
  if (!rt) {
    Log::Error("StartSequence without a running runtime");
    return {};
  }
  return rt->Sequences().Start(host, std::move(sequence));
}

}  // namespace Engine
