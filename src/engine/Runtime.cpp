/*
 * Drives a game's frames and decides when work queued during a frame takes effect. Scene loads,
 * node destroys and posted actions are only recorded when requested; Frame() drains them at fixed
 * points, so a tree is not swapped while its behaviours are being walked. Behaviour lists are
 * cached against the tree's version and shared by the update passes and NextDue(). Times come from
 * an injected clock, while cost statistics read the system clocks directly. Runtimes can nest:
 * each remembers the one it displaced as current.
 */
#include "engine/Runtime.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <ctime>
#include <limits>

#include "engine/HeadlessBackend.h"
#include "engine/Log.h"

namespace Engine {
namespace {
Runtime* g_current = nullptr;
constexpr size_t kStatFrames = 600;

// Separate from the runtime's own clock, so frame costs are real milliseconds even when game time
// is virtual. A steady clock does not jump when the system time is set.
double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// CPU time of the calling thread or of the whole process, in milliseconds.
double CpuMs(clockid_t clock) {
  timespec ts{};
  if (clock_gettime(clock, &ts) != 0) return 0;
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Takes a copy because nth_element reorders it. An even count gives the upper middle value: {1, 2,
// 3, 4} yields 3.
double Median(std::vector<float> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}
}  // namespace

Runtime* Runtime::Current() { return g_current; }

Runtime::Runtime(RuntimeOptions options)
    : backend_(std::move(options.backend)), clock_(std::move(options.clock)), fixedStep_(options.fixedStep) {
  if (!backend_) backend_ = std::make_unique<HeadlessBackend>();
  if (!clock_) clock_ = std::make_unique<VirtualClock>();
  // Stays null for any other kind of clock; Frame() and RestartClock() use that to tell whether
  // they may move time themselves.
  virtual_ = dynamic_cast<VirtualClock*>(clock_.get());
  // The first frame measures its step from here, so a clock that does not start at zero causes no
  // leap.
  lastClock_ = clock_->Now();
  sequences_ = std::make_unique<SequenceScheduler>(time_);
  tweens_ = std::make_unique<TweenManager>();
  sceneRoot_ = std::make_unique<Node>("SceneRoot");
  persistentRoot_ = std::make_unique<Node>("DontDestroyOnLoad");
  previous_ = g_current;
  g_current = this;
}

Runtime::~Runtime() {
  // Behaviours may still reach the runtime from OnDestroy.
  sceneRoot_->SendDestroy();
  persistentRoot_->SendDestroy();
  for (auto& [load, root] : asyncBuilt_) root->SendDestroy();
  asyncBuilt_.clear();
  // Sequences go before the node trees, tweens after them. Code run while the nodes are torn down
  // can still use Tweens(), but Sequences() would dereference null by then.
  sequences_.reset();
  sceneRoot_.reset();
  persistentRoot_.reset();
  tweens_.reset();
  if (g_current == this) g_current = previous_;
}

Node* Runtime::CreateNode(std::string name) { return sceneRoot_->CreateChild(std::move(name)); }

Node* Runtime::FindNode(std::string_view path) const {
  if (Node* n = sceneRoot_->Find(path)) return n;
  return persistentRoot_->Find(path);
}

void Runtime::RegisterScene(const std::string& name, SceneBuilder builder) { scenes_[name] = std::move(builder); }

void Runtime::LoadScene(const std::string& name) {
  if (!HasScene(name)) {
    Log::Error("LoadScene: no scene named \"" + name + "\"");
    return;
  }
  // Only the name is kept, so the last call in a frame wins, and the builder is looked up at the
  // swap: registering the name again before then changes what gets built.
  pendingScene_ = name;
}

AsyncSceneLoad* Runtime::LoadSceneAsync(const std::string& name) {
  auto load = std::make_unique<AsyncSceneLoad>();
  load->name = name;
  AsyncSceneLoad* raw = load.get();
  asyncLoads_.push_back(std::move(load));
  if (!HasScene(name)) {
    Log::Error("LoadSceneAsync: no scene named \"" + name + "\"");
    // Reported as finished so that a caller waiting on isDone does not wait forever.
    raw->isDone = true;
    raw->progress = 1;
    return raw;
  }
  // Built hidden at once; activation waits for the flag.
  auto root = std::make_unique<Node>("SceneRoot");
  root->SetActive(false);
  scenes_[name](*root);
  raw->progress = 0.9f;
  asyncBuilt_[raw] = std::move(root);
  return raw;
}

int Runtime::AddSceneLoadedListener(std::function<void(const std::string&)> fn) {
  // One counter serves scene listeners, focus listeners and pollers, so an id is not repeated
  // between them.
  int id = nextListenerId_++;
  sceneListeners_[id] = std::move(fn);
  return id;
}
void Runtime::RemoveSceneLoadedListener(int id) { sceneListeners_.erase(id); }

void Runtime::Post(std::function<void()> action) { posted_.push_back(std::move(action)); }
void Runtime::AtEndOfFrame(std::function<void()> action) { endOfFrame_.push_back(std::move(action)); }
int Runtime::AddFramePoller(std::function<void()> poller) {
  int id = nextListenerId_++;
  pollers_[id] = std::move(poller);
  return id;
}
void Runtime::RemoveFramePoller(int id) { pollers_.erase(id); }

int Runtime::AddFocusListener(std::function<void(bool)> fn) {
  int id = nextListenerId_++;
  focusListeners_[id] = std::move(fn);
  return id;
}
void Runtime::RemoveFocusListener(int id) { focusListeners_.erase(id); }
void Runtime::NotifyFocus(bool focused) {
  // Repeats are dropped: a window that loses focus and is then minimised reports false twice, but
  // listeners hear it once.
  if (focused == focused_) return;
  focused_ = focused;
  // Iterating over a copy lets a listener add or remove listeners. One removed by an earlier
  // callback still runs in this round, and one added waits for the next change.
  auto listeners = focusListeners_;
  for (auto& [id, fn] : listeners) fn(focused);
}

// Held weakly: a node that is gone before the end of the frame leaves an empty entry, which
// RunEndOfFrame() skips.
void Runtime::QueueDestroy(Node* node) { destroyQueue_.emplace_back(node); }

void Runtime::MakePersistent(Node* node) {
  if (!node || node->IsDescendantOf(persistentRoot_.get())) return;
  if (node->Parent() != sceneRoot_.get()) {
    Log::Warning("DontDestroyOnLoad only works for top-level nodes: " + node->Path());
    return;
  }
  node->SetParent(persistentRoot_.get());
}

// The old tree is gone before a direct load builds the new one. A null builtRoot means the builder
// runs now; otherwise the tree was built earlier and only needs activating. Listeners run last,
// when the new root and name are in place.
void Runtime::SwapScene(const std::string& name, std::unique_ptr<Node> builtRoot) {
  std::unique_ptr<Node> old = std::move(sceneRoot_);
  old->SendDestroy();
  old.reset();
  if (builtRoot) {
    sceneRoot_ = std::move(builtRoot);
    sceneRoot_->SetActive(true);
  } else {
    sceneRoot_ = std::make_unique<Node>("SceneRoot");
    scenes_[name](*sceneRoot_);
  }
  activeScene_ = name;
  auto listeners = sceneListeners_;
  for (auto& [id, fn] : listeners) fn(name);
}

// Parents come before their children, and an inactive node cuts off its whole subtree. Behaviours
// not yet started are kept even without per-frame calls, since Start() still has to run.
void Runtime::CollectBehaviours(Node& n, std::vector<Weak<Behaviour>>& out) {
  if (!n.ActiveSelf()) return;
  for (auto& c : n.Components())
    if (c->isBehaviour_ && c->IsEnabled()) {
      auto* b = static_cast<Behaviour*>(c.get());
      // Started and with nothing to do per frame: nothing left to call.
      if (b->started_ && b->frameCalls_ == 0) continue;
      out.emplace_back(b);
    }
  for (size_t i = 0; i < n.ChildCount(); ++i) CollectBehaviours(*n.Child(i), out);
}

// A node whose ancestor is about to be destroyed is as good as destroyed: it gets no more updates.
static bool InDestroyedSubtree(const Node* n) {
  for (; n; n = n->Parent())
    if (n->IsDestroyPending()) return true;
  return false;
}

Runtime::BehaviourCache& Runtime::BehavioursOf(Node& root) {
  // Persistent and scene roots have separate slots, so alternating between them within a frame
  // does not force a rebuild.
  BehaviourCache& cache = &root == persistentRoot_.get() ? behaviourCache_[0] : behaviourCache_[1];
  if (cache.root != &root || cache.version != Node::TreeVersion()) {
    cache.list.clear();
    CollectBehaviours(root, cache.list);
    cache.raw.clear();
    for (auto& w : cache.list) cache.raw.push_back(w.Get());
    cache.root = &root;
    cache.version = Node::TreeVersion();
  }
  return cache;
}

void Runtime::UpdateBehaviours(Node& root, bool late) {
  // The cache is rebuilt only here, so it stays as it is through the loop even when behaviours
  // change the tree; while the tree is unchanged every entry is known alive, active and enabled.
  const BehaviourCache& cache = BehavioursOf(root);
  const uint64_t version = cache.version;
  for (size_t i = 0; i < cache.list.size(); ++i) {
    Behaviour* b = cache.raw[i];
    // Once the tree has changed, the raw pointer may dangle, so the weak entry at the same index
    // decides whether the behaviour still exists.
    if (Node::TreeVersion() != version) {
      b = cache.list[i].Get();
      if (!b || !b->IsActiveAndEnabled()) continue;
    }
    if (!destroyQueue_.empty() && InDestroyedSubtree(b->GetNode())) continue;
    if (!late) {
      if (!b->started_) {
        b->started_ = true;
        b->Start();
        // Start() may have destroyed or disabled its own behaviour; the weak entry is tested
        // before b is touched.
        if (Node::TreeVersion() != version && (!cache.list[i].Get() || !b->IsActiveAndEnabled())) continue;
      }
      if (b->frameCalls_ & Behaviour::kUpdateCall) b->Update();
    } else if (b->started_ && (b->frameCalls_ & Behaviour::kLateUpdateCall)) {
      b->LateUpdate();
    }
  }
}

void Runtime::RunEndOfFrame() {
  sequences_->TickEndOfFrame();
  // Indexed with the size read anew each round: an action queued by another action runs in this
  // same frame. Each is moved out first because such a push may reallocate the vector.
  for (size_t i = 0; i < endOfFrame_.size(); ++i) {
    auto fn = std::move(endOfFrame_[i]);
    fn();
  }
  endOfFrame_.clear();
  // Deferred destroys (a destroyed node's OnDestroy may queue more).
  while (!destroyQueue_.empty()) {
    auto queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& w : queue) {
      Node* n = w.Get();
      if (!n) continue;
      sequences_->StopAll(n);
      n->DestroyImmediate();
    }
  }
  // Scene changes: a direct load wins over a pending activation in the same frame.
  if (!pendingScene_.empty()) {
    // Taken out and cleared before the swap, so a LoadScene() call from the builder or a listener
    // stays pending until the next frame's end.
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    SwapScene(name, nullptr);
  } else {
    // At most one scene is activated per frame; others that are allowed wait. Listeners run inside
    // SwapScene(), so they still see isDone false and progress 0.9.
    for (auto it = asyncBuilt_.begin(); it != asyncBuilt_.end(); ++it) {
      if (!it->first->allowSceneActivation) continue;
      AsyncSceneLoad* load = it->first;
      std::unique_ptr<Node> root = std::move(it->second);
      asyncBuilt_.erase(it);
      SwapScene(load->name, std::move(root));
      load->progress = 1;
      load->isDone = true;
      break;
    }
  }
}

void Runtime::Frame(double step) {
  Runtime* prev = g_current;
  g_current = this;
  // Read once, so switching statistics on or off during the frame cannot pair an end reading with
  // a missing start.
  const bool stats = frameStatsKept_;
  const double workStart = stats ? NowMs() : 0;
  const double threadCpuStart = stats ? CpuMs(CLOCK_THREAD_CPUTIME_ID) : 0;
  const double processCpuStart = stats ? CpuMs(CLOCK_PROCESS_CPUTIME_ID) : 0;

  if (virtual_) virtual_->Advance(step < 0 ? fixedStep_ : step);
  double now = clock_->Now();
  double real = std::max(0.0, now - lastClock_);
  lastClock_ = now;
  time_.clockStep = real;
  // Sums are kept in double so that a virtual clock's fixed steps add up exactly.
  double dt = std::min<double>(real, time_.maximumDeltaTime);
  time_.unscaledDeltaTime = static_cast<float>(dt);
  // Only the step is capped, not the unscaled total. With maximumDeltaTime 0.1, timeScale 0.5 and
  // a gap of 0.25 s, unscaledTime grows by 0.25, unscaledDeltaTime is 0.1, and time advances by
  // 0.05.
  time_.unscaledTime += real;
  time_.deltaTime = static_cast<float>(dt * time_.timeScale);
  time_.time += dt * time_.timeScale;
  time_.frameCount++;

  backend_->PollEvents(*this);
  input_.BeginFrame();
  if (!posted_.empty()) {
    // Moved out first, so an action that posts another leaves it for the next frame rather than
    // extending this loop.
    auto posted = std::move(posted_);
    posted_.clear();
    for (auto& fn : posted) fn();
  }

  UpdateBehaviours(*persistentRoot_, false);
  UpdateBehaviours(*sceneRoot_, false);
  sequences_->Tick();
  UpdateBehaviours(*persistentRoot_, true);
  UpdateBehaviours(*sceneRoot_, true);
  tweens_->Tick(time_);
  if (!pollers_.empty()) {
    auto pollers = pollers_;
    for (auto& [id, fn] : pollers) fn();
  }
  RunEndOfFrame();

  backend_->Render(*this);

  if (!stats) {
    g_current = prev ? prev : this;
    return;
  }
  double work = NowMs() - workStart;
  const PresentCost present = backend_->LastPresentCost();
  auto keep = [](std::vector<float>& v, double x) {
    if (v.size() >= kStatFrames) v.erase(v.begin());
    v.push_back(static_cast<float>(x));
  };
  // Work is the frame's own time: waiting inside present is not work.
  keep(frameWork_, std::max(0.0, work - present.presentMs));
  keep(frameCpu_, std::max(0.0, CpuMs(CLOCK_THREAD_CPUTIME_ID) - threadCpuStart - present.presentCpuMs));
  keep(framePresent_, present.presentMs);
  keep(frameProcessCpu_, CpuMs(CLOCK_PROCESS_CPUTIME_ID) - processCpuStart);
  keep(frameScreens_, present.screens);
  if (frameStarts_.size() >= kStatFrames) frameStarts_.erase(frameStarts_.begin());
  // Game clock time, not NowMs(): on a virtual clock the reported rate follows the virtual steps.
  frameStarts_.push_back(now);
  g_current = prev ? prev : this;
}

double Runtime::NextDue() {
  if (!posted_.empty() || !endOfFrame_.empty() || !destroyQueue_.empty() || !pendingScene_.empty()) return 0;
  for (auto& [load, root] : asyncBuilt_)
    if (load->allowSceneActivation) return 0;
  // The kept lists may still hold behaviours that turned out to have nothing to do per frame.
  for (Node* root : {persistentRoot_.get(), sceneRoot_.get()})
    for (auto& w : BehavioursOf(*root).list)
      if (Behaviour* b = w.Get(); b && b->IsActiveAndEnabled() && (!b->started_ || b->frameCalls_ != 0)) return 0;
  if (sequences_->HasFrameWaits()) return 0;
  double due = tweens_->NextDue(time_);
  due = std::min(due, std::max(0.0, sequences_->NextRealDue() - time_.unscaledTime));
  // Scaled waits are converted to clock seconds: 2 s away at timeScale 0.5 is due in 4 s. At
  // timeScale 0 they cannot come due, so they are left out, which also avoids dividing by zero.
  const double scaled = sequences_->NextScaledDue() - time_.time;
  if (time_.timeScale > 0 && scaled < std::numeric_limits<double>::infinity())
    due = std::min(due, std::max(0.0, scaled) / time_.timeScale);
  return due;
}

bool Runtime::RestartClock() {
  if (!virtual_ || sequences_->Count() > 0 || tweens_->ActiveCount() > 0) return false;
  virtual_->Set(0);
  // Reset together with the clock, or the next frame would measure its step from the old time.
  lastClock_ = 0;
  FrameTime fresh;
  fresh.timeScale = time_.timeScale;
  fresh.maximumDeltaTime = time_.maximumDeltaTime;
  fresh.targetFrameRate = time_.targetFrameRate;
  time_ = fresh;
  for (auto* v : {&frameWork_, &frameCpu_, &framePresent_, &frameProcessCpu_, &frameScreens_}) v->clear();
  frameStarts_.clear();
  return true;
}

// The predicate is tested before each frame and once after the last, so one that already holds
// runs no frame.
bool Runtime::RunUntil(const std::function<bool()>& done, int maxFrames, double step) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Frame(step);
  }
  return done();
}

void Runtime::RunFor(double seconds, double step) {
  double s = step < 0 ? fixedStep_ : step;
  // Rounded to the nearest whole frame, so a quotient just under 60 still gives 60 frames; 0.02 s
  // at a step of 1/60 gives 1.
  int frames = static_cast<int>(seconds / s + 0.5);
  for (int i = 0; i < frames; ++i) Frame(s);
}

Runtime::FrameStats Runtime::Stats() const {
  FrameStats st;
  st.frames = time_.frameCount;
  if (frameStarts_.size() >= 2) {
    double span = frameStarts_.back() - frameStarts_.front();
    // n starts enclose n - 1 intervals: 61 starts spanning one second make 60 fps.
    if (span > 0) st.fps = static_cast<double>(frameStarts_.size() - 1) / span;
    std::vector<double> intervals;
    for (size_t i = 1; i < frameStarts_.size(); ++i)
      intervals.push_back((frameStarts_[i] - frameStarts_[i - 1]) * 1000);
    std::sort(intervals.begin(), intervals.end());
    auto pct = [&](double p) {
      // With 10 sorted intervals, p50 reads index 5 and p95 index 9, the longest; the min keeps
      // the index inside the list.
      return intervals[std::min(intervals.size() - 1, static_cast<size_t>(p * intervals.size()))];
    };
    st.p50Ms = pct(0.50);
    st.p95Ms = pct(0.95);
    st.p99Ms = pct(0.99);
    st.maxMs = intervals.back();
  }
  st.cpuMs = Median(frameCpu_);
  st.presentMs = Median(framePresent_);
  st.processCpuMs = Median(frameProcessCpu_);
  st.screens = Median(frameScreens_);
  std::vector<float> drawn;
  for (float s : frameScreens_)
    if (s > 0) drawn.push_back(s);
  st.drawnFrames = static_cast<int64_t>(drawn.size());
  st.screensWhenDrawn = Median(std::move(drawn));
  return st;
}

}  // namespace Engine

namespace Engine {
// Hands the press straight to the input state; the SDL backend instead queues events that come
// back through PollEvents().
void IBackend::PushGamepad(Runtime& rt, PadButton button) { rt.GetInput().Gamepad(button); }
}  // namespace Engine
