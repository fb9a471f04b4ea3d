// Tweens: moves, scales, fades and plain values over a duration with an easing curve, delays,
// sequences, completion callbacks, and ids to kill them by. Ticked once a frame after the timed
// sequences, on scaled time unless SetUnscaled() is asked for.
//
//   Tweens().Move(node, {1, 2, 0}, 0.15f).SetEase(Ease::OutQuad).OnComplete([] { ... });
//   Tweens().KillById("hint");
//
// A tween whose target node is destroyed ends silently (no completion callback).
//
// Moves, scales and paths keep their values in the tween itself and finished tweens are kept for
// the next ones, so a tween with a plain-function completion allocates nothing once warm (a
// board moves dozens of pieces a pass).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Time.h"
#include "engine/Weak.h"

namespace Engine {

class Node;

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InBack,
  OutBack,
  InOutBack,
  InSine,
  OutSine,
  InOutSine,
  OutBounce
};

// The curve's value at t in [0, 1] (0 -> 0, 1 -> 1; Back overshoots in between).
float Evaluate(Ease ease, float t);

// Something whose opacity can be tweened (images, texts, sprites, groups).
class IAlphaTarget {
 public:
  virtual ~IAlphaTarget() = default;
  virtual float GetAlpha() const = 0;
  virtual void SetAlpha(float alpha) = 0;
};

class TweenManager;

struct TweenHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  // True until the tween completed or was killed.
  bool IsActive() const;
  // Ends it; with complete the end value is applied and the completion callback runs.
  void Kill(bool complete = false) const;
};

class Tween {
 public:
  Tween& SetEase(Ease ease);
  Tween& SetDelay(float seconds);
  Tween& SetId(std::string id);
  Tween& SetUnscaled(bool unscaled = true);
  // loops < 0 repeats for ever; yoyo plays every second loop backwards.
  Tween& SetLoops(int loops, bool yoyo = false);
  Tween& OnStart(std::function<void()> fn);
  Tween& OnUpdate(std::function<void()> fn);
  Tween& OnComplete(std::function<void()> fn);
  // A completion without a closure: fn(context, data) (in place of the one above).
  Tween& OnComplete(void (*fn)(void* context, int64_t data), void* context, int64_t data = 0);
  // Appends a point to a path tween (TweenManager::Path); the first is where it starts.
  Tween& AddPathPoint(Vec3 point);
  // The node whose destruction ends the tween (set by the node tweens; optional for values).
  Tween& SetTarget(Node* node);
  TweenHandle Handle() const { return {id_}; }
  float Duration() const { return duration_; }

  struct Impl;  // the manager's bookkeeping

  // What the tween drives: a closure of its own, or a node's position or scale held here.
  enum class Kind : uint8_t { Custom, Move, MoveWorld, Scale, Path };

 public:  // bookkeeping of the manager; not for callers
  Kind kind_ = Kind::Custom;
  Ease legEase_ = Ease::Linear;  // a path's ease within each leg
  Vec3 from_{}, to_{};           // Move, MoveWorld, Scale
  Weak<Node> driven_;            // the node a Move, MoveWorld, Scale or Path drives
  std::vector<Vec3> path_;       // Path (its storage is kept when the tween is reused)
  void (*completeFn_)(void*, int64_t) = nullptr;
  void* completeContext_ = nullptr;
  int64_t completeData_ = 0;
  uint64_t id_ = 0;
  float duration_ = 0;
  float delay_ = 0;
  float elapsed_ = 0;
  Ease ease_ = Ease::OutQuad;
  int loops_ = 1;
  bool yoyo_ = false;
  bool unscaled_ = false;
  bool started_ = false;
  bool killed_ = false;
  bool inSequence_ = false;
  bool hasTarget_ = false;
  int64_t bornFrame_ = 0;  // a tween first moves in the frame after it was made
  std::string name_;
  Weak<Node> target_;
  std::function<void()> begin_;       // captures the start value when the tween starts
  std::function<void(float)> apply_;  // eased progress -> target
  std::function<void()> onStart_, onUpdate_, onComplete_;
};

// Tweens played one after another (Append), or together with the previous one (Join), with
// intervals and callbacks between them.
class TweenSequence {
 public:
  TweenSequence& Append(TweenHandle tween);
  TweenSequence& Join(TweenHandle tween);
  TweenSequence& AppendInterval(float seconds);
  TweenSequence& AppendCallback(std::function<void()> fn);
  TweenSequence& SetId(std::string id);
  TweenSequence& SetUnscaled(bool unscaled = true);
  TweenSequence& OnComplete(std::function<void()> fn);
  TweenHandle Handle() const { return {id_}; }

 private:
  friend class TweenManager;
  uint64_t id_ = 0;
  TweenManager* owner_ = nullptr;
};

class TweenManager {
 public:
  TweenManager();
  ~TweenManager();

  // Local position / scale / rotation of a node to the given end value.
  Tween& Move(Node* node, Vec3 to, float duration);
  Tween& MoveWorld(Node* node, Vec3 to, float duration);
  Tween& Scale(Node* node, Vec3 to, float duration);
  Tween& Scale(Node* node, float to, float duration) { return Scale(node, Vec3{to, to, to}, duration); }
  Tween& Rotate(Node* node, float toDegrees, float duration);
  // Opacity of the node's first IAlphaTarget component (logged miss when it has none).
  Tween& Fade(Node* node, float to, float duration);
  Tween& Fade(IAlphaTarget* target, Node* owner, float to, float duration);
  // A node's local position along a path of points (Tween::AddPathPoint, the first where it
  // starts): each leg takes duration / legs with its own ease, so a long path takes as long as a
  // short one; the whole path runs linearly unless SetEase says otherwise. Lands exactly on the
  // last point.
  Tween& Path(Node* node, float duration, Ease legEase);
  // A float from one value to another, handed to the setter every frame.
  Tween& Value(float from, float to, float duration, std::function<void(float)> setter);
  // Calls fn after a delay (a tween of nothing).
  Tween& Delay(float seconds, std::function<void()> fn);
  TweenSequence& NewSequence();

  void Kill(TweenHandle handle, bool complete = false);
  // Kills every tween and sequence with this id; returns how many.
  int KillById(const std::string& id, bool complete = false);
  int KillTarget(const Node* node, bool complete = false);
  bool IsActive(TweenHandle handle) const;
  size_t ActiveCount() const;
  // Clock seconds from now until some tween next changes anything (a delay or a sequence's
  // interval running out): 0 while one is moving, infinity when none waits.
  double NextDue(const FrameTime& time) const;

  void Tick(const FrameTime& time);

  struct State;

 private:
  friend class TweenSequence;
  std::unique_ptr<State> state_;
};

}  // namespace Engine
