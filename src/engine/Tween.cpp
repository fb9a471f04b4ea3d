/*
 * Runs timed changes of node properties and plain values, alone or chained into sequences.
 * TweenManager's factories hand out a Tween from the State lists, the setters shape it, and Tick
 * steps it through delay, start value, eased progress and completion. A sequence does not own its
 * tweens: it holds their ids and marks them, so that Tick steps them through the sequence instead
 * of on their own. Finishing or killing sets a flag, and entries leave the lists at the end of
 * Tick, which keeps pointers good while callbacks run. Finished Tween objects are reused, so hold
 * a handle, not a reference.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Runtime.h"

namespace Engine {

// Maps linear progress to eased progress. The Back curves leave 0..1 on the way: InBack gives
// about -0.088 at 0.5 and OutBack about 1.088, so code that takes the result must accept such
// values.
float Evaluate(Ease ease, float t) {
  // The ends are exact for every curve (InBack's formula gives 0.99999994 at 1).
  if (t <= 0) return 0;
  // LerpTo and the path code test for exactly 1 to land on the end value. Step's loop rounding can
  // also pass a progress slightly outside 0..1, which these two checks absorb.
  if (t >= 1) return 1;
  constexpr float kPi = 3.14159265358979f;
  constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    // The InOut curves join two halves at 0.5: InOutQuad reaches 2 * 0.25 = 0.5 there, and at 0.75
    // it gives 1 - 0.25 / 2 = 0.875.
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - std::pow(1 - t, 3.f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart:
      return 1 - std::pow(1 - t, 4.f);
    case Ease::InOutQuart:
      return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.f) / 2;
    case Ease::InBack:
      return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack:
      return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2 * t, 2.f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::OutBounce: {
      // Four arcs of one parabola that meet at height 1: n1 equals d1 squared, so the first arc
      // reaches 1 at t = 1 / d1. The second is centred on 1.5 / d1 with its low point at 0.75, and
      // at 2 / d1 it is back at 7.5625 * (0.5 / 2.75)^2 + 0.75 = 1.
      constexpr float n1 = 7.5625f, d1 = 2.75f;
      if (t < 1 / d1) return n1 * t * t;
      if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
      }
      if (t < 2.5 / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
      }
      t -= 2.625f / d1;
      return n1 * t * t + 0.984375f;
    }
  }
  return t;
}

// Lerps that land exactly on the end value: a + (b - a) * 1 is not b in float arithmetic
// (77.7 -> 0.07 ends at 0.0699997), and a finished move must sit where it was sent.
static Vec3 LerpTo(Vec3 a, Vec3 b, float t) { return t == 1 ? b : Vec3::Lerp(a, b, t); }
static float LerpTo(float a, float b, float t) { return t == 1 ? b : Lerp(a, b, t); }

// A sequence is a list of steps, each a group of tweens started together (Append starts a
// group, Join adds to the last one), an interval or a callback.
struct SequenceData {
  // Holds one of the three kinds. Tick looks at tweens first, then callback, and treats a step
  // with neither as an interval.
  struct Step {
    std::vector<uint64_t> tweens;
    float interval = 0;
    std::function<void()> callback;
  };
  uint64_t id;
  int64_t bornFrame = 0;
  std::string name;
  bool unscaled = false;
  bool killed = false;
  std::vector<Step> steps;
  // Index of the step being run; the steps before it are finished.
  size_t current = 0;
  // Used by interval steps alone: true once intervalLeft has been loaded from the step.
  bool stepStarted = false;
  float intervalLeft = 0;
  std::function<void()> onComplete;
  // NewSequence returns a reference to this member, so that reference is good until the Tick that
  // drops the finished or killed sequence.
  TweenSequence facade;
};

struct TweenManager::State {
  // Held by pointer so that a Tween stays at its address when a callback adds more and the vector
  // grows.
  std::vector<std::unique_ptr<Tween>> tweens;
  std::vector<std::unique_ptr<Tween>> spare;  // finished, cleared, for the next tweens
  std::vector<std::unique_ptr<SequenceData>> sequences;
  // Shared by tweens and sequences, so one id names one or the other and Kill can look it up in
  // both lists. Ids are not reused and 0 is not given out.
  uint64_t nextId = 1;
  // Also finds killed entries that the next Tick has yet to drop; callers check killed_
  // themselves.
  Tween* Find(uint64_t id) {
    for (auto& t : tweens)
      if (t->id_ == id) return t.get();
    return nullptr;
  }
  SequenceData* FindSeq(uint64_t id) {
    for (auto& s : sequences)
      if (s->id == id) return s.get();
    return nullptr;
  }
};

Tween& Tween::SetEase(Ease ease) {
  ease_ = ease;
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  delay_ = std::max(0.f, seconds);
  return *this;
}
Tween& Tween::SetId(std::string id) {
  name_ = std::move(id);
  return *this;
}
Tween& Tween::SetUnscaled(bool unscaled) {
  unscaled_ = unscaled;
  return *this;
}
// A count of 0 is taken as 1. A negative count never completes by itself and runs until it is
// killed or its target node goes.
Tween& Tween::SetLoops(int loops, bool yoyo) {
  loops_ = loops == 0 ? 1 : loops;
  yoyo_ = yoyo;
  return *this;
}
Tween& Tween::OnStart(std::function<void()> fn) {
  onStart_ = std::move(fn);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
  onUpdate_ = std::move(fn);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  onComplete_ = std::move(fn);
  return *this;
}
// The context is kept as a raw pointer, so it must stay valid until the tween has completed or
// been killed.
Tween& Tween::OnComplete(void (*fn)(void*, int64_t), void* context, int64_t data) {
  onComplete_ = nullptr;
  completeFn_ = fn;
  completeContext_ = context;
  completeData_ = data;
  return *this;
}
// The first point is the start of the path: the node's own position is not read, so it jumps there
// on the first step. Fewer than two points move nothing.
Tween& Tween::AddPathPoint(Vec3 point) {
  path_.push_back(point);
  return *this;
}
// The target decides how long the tween lives, not what it drives. hasTarget_ tells a tween made
// without a node, which runs on, from one whose node has gone, which Step ends.
Tween& Tween::SetTarget(Node* node) {
  target_ = Weak<Node>(node);
  hasTarget_ = node != nullptr;
  return *this;
}

// With no current runtime a handle counts as inactive, and Kill does nothing.
bool TweenHandle::IsActive() const {
  Runtime* rt = Runtime::Current();
  return rt && rt->Tweens().IsActive(*this);
}
void TweenHandle::Kill(bool complete) const {
  if (Runtime* rt = Runtime::Current()) rt->Tweens().Kill(*this, complete);
}

TweenManager::TweenManager() : state_(std::make_unique<State>()) {}
// Defined here because unique_ptr needs the complete State type to destroy it.
TweenManager::~TweenManager() = default;

// Takes a cleared tween from the spare list before allocating. The caller must still set the id,
// the duration and what is driven.
static Tween& Make(TweenManager::State& st, float duration, Node* target) {
  std::unique_ptr<Tween> t;
  if (!st.spare.empty()) {
    t = std::move(st.spare.back());
    st.spare.pop_back();
  } else {
    t = std::make_unique<Tween>();
  }
  Tween& ref = *t;
  ref.SetTarget(target);
  // Tick skips a tween until the frame count has passed this one, so a tween made earlier in the
  // same frame does not lose part of its duration.
  if (Runtime* rt = Runtime::Current()) ref.bornFrame_ = rt->Time().frameCount;
  st.tweens.push_back(std::move(t));
  (void)duration;
  return ref;
}

// A finished tween made as new for its next use: its closures (and what they hold) go now, as
// they did when finished tweens were freed; a path keeps its storage.
static void Clear(Tween& t) {
  // Taken out first because the assignment below replaces every field; clear() then drops the
  // points but keeps the capacity.
  std::vector<Vec3> points = std::move(t.path_);
  points.clear();
  t = Tween{};
  t.path_ = std::move(points);
}

// The node a node tween drives, or null once it is gone.
static Node* Driven(const Tween& t) { return t.driven_.Get(); }

// The eased progress e applied to what the tween drives.
static void Apply(Tween& t, float e) {
  switch (t.kind_) {
    case Tween::Kind::Custom:
      t.apply_(e);
      return;
    case Tween::Kind::Move:
      if (Node* n = Driven(t)) n->localPosition = LerpTo(t.from_, t.to_, e);
      return;
    case Tween::Kind::MoveWorld:
      if (Node* n = Driven(t)) n->SetWorldPosition(LerpTo(t.from_, t.to_, e));
      return;
    case Tween::Kind::Scale:
      if (Node* n = Driven(t)) n->localScale = LerpTo(t.from_, t.to_, e);
      return;
    case Tween::Kind::Path: {
      Node* n = Driven(t);
      const int legs = static_cast<int>(t.path_.size()) - 1;
      if (!n || legs < 1) return;
      // Each leg gets an equal share of the progress, whatever its length. With 4 points there are
      // 3 legs: e = 0.5 gives scaled = 1.5, so leg 1 at local 0.5 before its own ease.
      const float v = LerpTo(0.f, 1.f, e);
      const float scaled = v * static_cast<float>(legs);
      // At e = 1 scaled equals legs, which would index one leg too far without the min. The clamp
      // on the next line holds a Back ease on the whole path inside the first or last leg.
      const int leg = std::min(static_cast<int>(scaled), legs - 1);
      const float local = Evaluate(t.legEase_, std::clamp(scaled - static_cast<float>(leg), 0.f, 1.f));
      const size_t i = static_cast<size_t>(leg);
      n->localPosition = e == 1 ? t.path_.back() : Vec3::Lerp(t.path_[i], t.path_[i + 1], local);
      return;
    }
  }
}

// The start value taken when the tween first runs.
static void Begin(Tween& t) {
  switch (t.kind_) {
    case Tween::Kind::Custom:
      if (t.begin_) t.begin_();
      return;
    case Tween::Kind::Move:
      if (Node* n = Driven(t)) t.from_ = n->localPosition;
      return;
    case Tween::Kind::MoveWorld:
      if (Node* n = Driven(t)) t.from_ = n->WorldPosition();
      return;
    case Tween::Kind::Scale:
      if (Node* n = Driven(t)) t.from_ = n->localScale;
      return;
    // A path has its start in its first point, so there is nothing to read.
    case Tween::Kind::Path:
      return;
  }
}

static bool HasCompletion(const Tween& t) { return t.completeFn_ || t.onComplete_; }

// Runs the completion of a tween that has just finished (it runs once: the closure is moved out,
// so the tween may be cleared or reused while it runs).
static void Complete(Tween& t) {
  if (t.completeFn_) {
    t.completeFn_(t.completeContext_, t.completeData_);
  } else if (t.onComplete_) {
    auto fn = std::move(t.onComplete_);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly to
    // keep a second call from running it.
    t.onComplete_ = nullptr;
    fn();
  }
}

static Tween& MakeNodeTween(TweenManager::State& st, Tween::Kind kind, Node* node, Vec3 to, float duration) {
  Tween& t = Make(st, duration, node);
  t.id_ = st.nextId++;
  t.duration_ = duration;
  t.kind_ = kind;
  t.to_ = to;
  // Kept apart from the target: a later SetTarget changes whose life the tween follows, while this
  // node is still the one moved.
  t.driven_ = Weak<Node>(node);
  return t;
}

Tween& TweenManager::Move(Node* node, Vec3 to, float duration) {
  return MakeNodeTween(*state_, Tween::Kind::Move, node, to, duration);
}

Tween& TweenManager::MoveWorld(Node* node, Vec3 to, float duration) {
  return MakeNodeTween(*state_, Tween::Kind::MoveWorld, node, to, duration);
}

Tween& TweenManager::Scale(Node* node, Vec3 to, float duration) {
  return MakeNodeTween(*state_, Tween::Kind::Scale, node, to, duration);
}

Tween& TweenManager::Rotate(Node* node, float toDegrees, float duration) {
  Tween& t = Make(*state_, duration, node);
  t.id_ = state_->nextId++;
  t.duration_ = duration;
  // The two closures are separate objects, so they share the start value through the heap. Angles
  // are blended as plain numbers: 350 to 10 turns back through 340 degrees, not forward through
  // 20.
  auto from = std::make_shared<float>();
  Weak<Node> w(node);
  t.begin_ = [w, from] {
    if (Node* n = w.Get()) *from = n->localRotation;
  };
  t.apply_ = [w, from, toDegrees](float e) {
    if (Node* n = w.Get()) n->localRotation = LerpTo(*from, toDegrees, e);
  };
  return t;
}

// Fades the first component that offers an alpha target. With none it logs a warning and still
// returns a tween, which runs its time and completes without changing anything, so chained
// callbacks still fire.
Tween& TweenManager::Fade(Node* node, float to, float duration) {
  IAlphaTarget* target = nullptr;
  if (node)
    for (auto& c : node->Components())
      if ((target = c->AlphaTarget())) break;
  if (!target) Log::Warning("Fade: nothing to fade on " + (node ? node->Path() : std::string("(null)")));
  return Fade(target, node, to, duration);
}

// The target is a raw pointer. With an owner it is touched only while that node lives; without one
// the caller must keep it alive until the tween ends.
Tween& TweenManager::Fade(IAlphaTarget* target, Node* owner, float to, float duration) {
  Tween& t = Make(*state_, duration, owner);
  t.id_ = state_->nextId++;
  t.duration_ = duration;
  auto from = std::make_shared<float>(1.f);
  Weak<Node> w(owner);
  bool hasOwner = owner != nullptr;
  t.begin_ = [target, w, hasOwner, from] {
    if (target && (!hasOwner || w.Get())) *from = target->GetAlpha();
  };
  t.apply_ = [target, w, hasOwner, from, to](float e) {
    if (target && (!hasOwner || w.Get())) target->SetAlpha(LerpTo(*from, to, e));
  };
  return t;
}

Tween& TweenManager::Path(Node* node, float duration, Ease legEase) {
  Tween& t = Make(*state_, duration, node);
  t.id_ = state_->nextId++;
  t.duration_ = duration;
  t.kind_ = Tween::Kind::Path;
  t.driven_ = Weak<Node>(node);
  t.legEase_ = legEase;
  t.ease_ = Ease::Linear;
  return t;
}

// Has no target node, so nothing ends it early but a kill. The setter must not be empty, since
// calling an empty std::function throws.
Tween& TweenManager::Value(float from, float to, float duration, std::function<void(float)> setter) {
  Tween& t = Make(*state_, duration, nullptr);
  t.id_ = state_->nextId++;
  t.duration_ = duration;
  t.begin_ = [] {};
  t.apply_ = [from, to, setter = std::move(setter)](float e) { setter(LerpTo(from, to, e)); };
  return t;
}

// A tween of zero duration that drives nothing: the step that uses up the delay also completes it
// and runs fn. It follows scaled time unless SetUnscaled is called.
Tween& TweenManager::Delay(float seconds, std::function<void()> fn) {
  Tween& t = Make(*state_, 0, nullptr);
  t.id_ = state_->nextId++;
  t.duration_ = 0;
  t.delay_ = seconds;
  t.begin_ = [] {};
  t.apply_ = [](float) {};
  t.onComplete_ = std::move(fn);
  return t;
}

TweenSequence& TweenManager::NewSequence() {
  auto s = std::make_unique<SequenceData>();
  s->id = state_->nextId++;
  s->facade.id_ = s->id;
  s->facade.owner_ = this;
  if (Runtime* rt = Runtime::Current()) s->bornFrame = rt->Time().frameCount;
  state_->sequences.push_back(std::move(s));
  return state_->sequences.back()->facade;
}

static SequenceData* SeqOf(TweenManager::State& st, uint64_t id) { return st.FindSeq(id); }

TweenSequence& TweenSequence::Append(TweenHandle tween) {
  auto* st = owner_->state_.get();
  if (auto* s = SeqOf(*st, id_)) {
    // From here on Tick's first pass skips the tween; it waits in the list until its step comes
    // up.
    if (Tween* t = st->Find(tween.id)) t->inSequence_ = true;
    s->steps.push_back({{tween.id}, 0, {}});
  }
  return *this;
}
TweenSequence& TweenSequence::Join(TweenHandle tween) {
  auto* st = owner_->state_.get();
  if (auto* s = SeqOf(*st, id_)) {
    if (Tween* t = st->Find(tween.id)) t->inSequence_ = true;
    // Without a group as the last step, because the sequence is empty or ends in an interval or
    // callback, Join starts a new group as Append does.
    if (s->steps.empty() || s->steps.back().tweens.empty())
      s->steps.push_back({{tween.id}, 0, {}});
    else
      s->steps.back().tweens.push_back(tween.id);
  }
  return *this;
}
TweenSequence& TweenSequence::AppendInterval(float seconds) {
  if (auto* s = SeqOf(*owner_->state_, id_)) s->steps.push_back({{}, seconds, {}});
  return *this;
}
TweenSequence& TweenSequence::AppendCallback(std::function<void()> fn) {
  if (auto* s = SeqOf(*owner_->state_, id_)) s->steps.push_back({{}, 0, std::move(fn)});
  return *this;
}
TweenSequence& TweenSequence::SetId(std::string id) {
  if (auto* s = SeqOf(*owner_->state_, id_)) s->name = std::move(id);
  return *this;
}
TweenSequence& TweenSequence::SetUnscaled(bool unscaled) {
  if (auto* s = SeqOf(*owner_->state_, id_)) s->unscaled = unscaled;
  return *this;
}
TweenSequence& TweenSequence::OnComplete(std::function<void()> fn) {
  if (auto* s = SeqOf(*owner_->state_, id_)) s->onComplete = std::move(fn);
  return *this;
}

static void Finish(Tween& t, bool applyEnd) {
  if (applyEnd) {
    // A tween completed by Kill before its first step has no start value yet, and a yoyo with an
    // even loop count ends on that value.
    if (!t.started_) Begin(t);
    // With yoyo every second loop runs back, so 2 loops end at progress 0 and 3 loops at progress
    // 1.
    bool backwards = t.yoyo_ && t.loops_ > 0 && t.loops_ % 2 == 0;
    Apply(t, Evaluate(t.ease_, backwards ? 0.f : 1.f));
  }
}

// With complete, a tween skips its remaining delay and loops, jumps to its end value and runs its
// completion. The flag is set first, so a Kill of the same handle from those callbacks returns at
// once.
void TweenManager::Kill(TweenHandle handle, bool complete) {
  if (Tween* t = state_->Find(handle.id)) {
    if (t->killed_) return;
    t->killed_ = true;
    if (complete) {
      Finish(*t, true);
      Complete(*t);
    }
    return;
  }
  if (SequenceData* s = state_->FindSeq(handle.id)) {
    if (s->killed) return;
    s->killed = true;
    // Works from the current step on, in step order. With complete, each later tween takes its
    // start value after the earlier ones have landed, and pending callbacks run in their place; a
    // plain kill drops them.
    for (size_t i = s->current; i < s->steps.size(); ++i) {
      auto& step = s->steps[i];
      for (uint64_t id : step.tweens) Kill({id}, complete);
      if (complete && step.callback && (i > s->current || !s->stepStarted)) step.callback();
    }
    if (complete && s->onComplete) s->onComplete();
  }
}

int TweenManager::KillById(const std::string& id, bool complete) {
  // Ids are collected first because completions run by Kill may create tweens and grow the lists
  // being walked.
  std::vector<uint64_t> ids;
  for (auto& t : state_->tweens)
    if (!t->killed_ && t->name_ == id) ids.push_back(t->id_);
  for (auto& s : state_->sequences)
    if (!s->killed && s->name == id) ids.push_back(s->id);
  for (uint64_t i : ids) Kill({i}, complete);
  return static_cast<int>(ids.size());
}

// Sequences are not matched themselves; one that loses a tween here treats it as done and goes on.
// A null node matches tweens whose node has gone, not those made without a target.
int TweenManager::KillTarget(const Node* node, bool complete) {
  std::vector<uint64_t> ids;
  for (auto& t : state_->tweens)
    if (!t->killed_ && t->hasTarget_ && t->target_.Get() == node) ids.push_back(t->id_);
  for (uint64_t i : ids) Kill({i}, complete);
  return static_cast<int>(ids.size());
}

bool TweenManager::IsActive(TweenHandle handle) const {
  if (Tween* t = state_->Find(handle.id)) return !t->killed_;
  if (SequenceData* s = state_->FindSeq(handle.id)) return !s->killed;
  return false;
}

size_t TweenManager::ActiveCount() const {
  size_t n = 0;
  for (auto& t : state_->tweens) n += !t->killed_;
  for (auto& s : state_->sequences) n += !s->killed;
  return n;
}

// Seconds of real time until Tick has work: 0 while something runs, infinity when nothing is
// waiting. A delay of 1 s at a time scale of 0.5 is due in 2 s.
double TweenManager::NextDue(const FrameTime& time) const {
  // Tween time runs at the time scale unless unscaled; a paused scale never brings a delay due.
  auto clockSeconds = [&time](float left, bool unscaled) {
    if (unscaled) return static_cast<double>(std::max(0.f, left));
    if (time.timeScale <= 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(std::max(0.f, left)) / time.timeScale;
  };
  double best = std::numeric_limits<double>::infinity();
  for (auto& t : state_->tweens) {
    // A tween in a sequence is accounted for by the sequence's current step below.
    if (t->killed_ || t->inSequence_) continue;
    if (t->started_ || t->delay_ <= 1e-6f) return 0;
    best = std::min(best, clockSeconds(t->delay_, t->unscaled_));
  }
  for (auto& s : state_->sequences) {
    if (s->killed) continue;
    // A sequence past its last step, or one without steps, still needs a Tick to run its
    // completion.
    if (s->current >= s->steps.size()) return 0;
    const auto& step = s->steps[s->current];
    if (!step.tweens.empty() || step.callback) return 0;
    best = std::min(best, clockSeconds(s->stepStarted ? s->intervalLeft : step.interval, s->unscaled));
  }
  return best;
}

// Advances one tween by dt; returns true when it has just completed.
static bool Step(Tween& t, float dt) {
  if (t.killed_) return false;
  if (t.hasTarget_ && !t.target_.Get()) {
    t.killed_ = true;  // its node is gone: end silently
    return false;
  }
  if (t.delay_ > 0) {
    t.delay_ -= dt;
    if (t.delay_ > 1e-6f) return false;
    // The part of the frame after the delay counts as play time: 0.25 s left and a dt of 0.375
    // leave 0.125 s to play.
    dt = -t.delay_;
    t.delay_ = 0;
  }
  if (!t.started_) {
    t.started_ = true;
    Begin(t);
    if (t.onStart_) t.onStart_();
  }
  t.elapsed_ += dt;
  float d = t.duration_;
  int loop = 0;
  float local = t.elapsed_;
  if (d > 0) {
    // With d = 0.5 and 0.75 elapsed, loop is 1 and local 0.25, so p is 0.5. The small addition
    // counts a loop as finished when float sums stop just short of its end.
    loop = static_cast<int>(std::floor(t.elapsed_ / d + 1e-6f));
    local = t.elapsed_ - loop * d;
  }
  // A zero duration completes in its first step if the loop count is finite.
  bool done = t.loops_ > 0 && (d <= 0 || t.elapsed_ + 1e-6f >= d * t.loops_);
  if (done) {
    Finish(t, true);
  } else {
    float p = d > 0 ? local / d : 1.f;
    bool backwards = t.yoyo_ && (loop % 2 == 1);
    Apply(t, Evaluate(t.ease_, backwards ? 1 - p : p));
  }
  if (t.onUpdate_) t.onUpdate_();
  // Set after the last onUpdate_, which still sees the tween as active; the completion, run by the
  // caller after this returns, sees it as finished.
  if (done) t.killed_ = true;
  return done;
}

void TweenManager::Tick(const FrameTime& time) {
  State& st = *state_;
  // Free-standing tweens (new ones created during the tick start next frame).
  size_t count = st.tweens.size();
  // The count is fixed before the loop, as callbacks may add tweens. Nothing is removed until the
  // end of Tick, so the indexes stay right.
  for (size_t i = 0; i < count; ++i) {
    Tween& t = *st.tweens[i];
    if (t.inSequence_ || t.killed_) continue;
    float dt = t.unscaled_ ? time.unscaledDeltaTime : time.deltaTime;
    if (t.bornFrame_ >= time.frameCount) continue;
    if (Step(t, dt) && HasCompletion(t)) Complete(t);
  }
  // Sequences.
  size_t seqCount = st.sequences.size();
  for (size_t i = 0; i < seqCount; ++i) {
    SequenceData* s = st.sequences[i].get();
    if (s->killed || s->bornFrame >= time.frameCount) continue;
    // The sequence's own clock choice drives all its tweens; their unscaled_ flags are not read
    // here.
    float dt = s->unscaled ? time.unscaledDeltaTime : time.deltaTime;
    // Several steps can pass in one frame: callbacks and finished intervals move straight on,
    // until a group or interval still has time to run.
    while (!s->killed && s->current < s->steps.size() && dt >= 0) {
      auto& step = s->steps[s->current];
      if (!step.tweens.empty()) {
        bool allDone = true;
        for (uint64_t id : step.tweens) {
          Tween* t = st.Find(id);
          // A tween that finished in an earlier frame has been dropped from the list, so a missing
          // one counts as done. The group ends with its slowest member.
          if (!t || t->killed_) continue;
          if (Step(*t, dt)) {
            Complete(*t);
          } else if (!t->killed_) {
            allDone = false;
          }
        }
        if (!allDone) break;
        dt = 0;  // the leftover of this frame is not carried into the next step
        ++s->current;
        continue;
      }
      if (step.callback) {
        // Copied, and the index moved on, before the call: the callback may add steps, which can
        // reallocate the list, and a Kill with complete from inside it will not run it again.
        auto fn = step.callback;
        ++s->current;
        fn();
        continue;
      }
      if (!s->stepStarted) {
        s->stepStarted = true;
        s->intervalLeft = step.interval;
      }
      s->intervalLeft -= dt;
      if (s->intervalLeft > 1e-6f) break;
      // Time beyond the interval goes to the next step: 0.25 s left and a dt of 0.375 pass on
      // 0.125 s.
      dt = -s->intervalLeft;
      s->stepStarted = false;
      ++s->current;
    }
    if (!s->killed && s->current >= s->steps.size()) {
      // Marked before onComplete, so the callback sees the sequence as inactive and a Kill from
      // inside it does nothing.
      s->killed = true;
      if (s->onComplete) {
        auto fn = s->onComplete;
        fn();
      }
    }
  }
  // Drop finished entries.
  size_t kept = 0;
  // Packs the live tweens to the front in their old order, so they keep running in the order they
  // were made. Finished ones go to the spare list for Make.
  for (size_t i = 0; i < st.tweens.size(); ++i) {
    if (st.tweens[i]->killed_) {
      Clear(*st.tweens[i]);
      st.spare.push_back(std::move(st.tweens[i]));
    } else {
      if (kept != i) st.tweens[kept] = std::move(st.tweens[i]);
      ++kept;
    }
  }
  // The slots past kept hold pointers that were moved away.
  st.tweens.resize(kept);
  st.sequences.erase(std::remove_if(st.sequences.begin(), st.sequences.end(), [](auto& s) { return s->killed; }),
                     st.sequences.end());
}

}  // namespace Engine
