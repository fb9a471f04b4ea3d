// Named animations played on a node's transform and opacity, made in code rather than authored:
//   "Kill"           quick pop up, then shrink to nothing and fade out
//   "Pressed"        scale up to 1.15
//   "Unpressed"      back to scale 1
//   "Falling"        a landing squash that settles
//   "SuggestedMatch" a gentle pulse and wiggle that loops until another animation is played
//   "Reset"          scale 1, opacity 1, rotation 0 at once
// and for interface pieces: "Pop" (grows in from nothing with an overshoot), "GoalAchieved" (a
// swell), "Happy" (a squashy bounce with a wiggle), "Close" (a small swell, then shrinks away fading).
// Scales are relative to the node's scale when the component was added (baseScale). Opacity is
// applied to every IAlphaTarget on the node and below it. Runs on scaled time.
//
//   node->AddComponent<ProceduralAnimation>()->Play("Kill", 1.5f);
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/Math.h"
#include "engine/Node.h"

namespace Engine {

class ProceduralAnimation;

// A custom animation: apply(animation, t) sets the pose at t seconds (0 .. duration).
struct AnimationClip {
  float duration = 0.25f;
  bool loop = false;
  std::function<void(ProceduralAnimation&, float t)> apply;
};

class ProceduralAnimation final : public Behaviour {
 public:
  Vec3 baseScale{1, 1, 1};  // the scale "1" of the animations; taken from the node when added

  // Plays a named animation from its start; speed multiplies time. Unknown names are a logged miss.
  void Play(std::string_view name, float speed = 1);
  // Ends the current animation where it is (no OnFinished).
  void Stop();
  // True while an animation runs (a looping one until another is played or Stop()).
  bool IsPlaying() const { return playing_; }
  const std::string& Current() const { return current_; }
  // Called when a non-looping animation reaches its end.
  std::function<void(const std::string& name)> OnFinished;

  // Adds or replaces an animation on this component.
  void Register(std::string name, AnimationClip clip);
  // Adds or replaces an animation for every component.
  static void RegisterGlobal(std::string name, AnimationClip clip);
  bool Has(std::string_view name) const;

  // Pose helpers for clips: scale relative to baseScale, rotation in degrees, opacity of the subtree.
  void SetScale(float sx, float sy);
  void SetRotation(float degrees);
  void SetAlpha(float alpha);
  // The node's scale factor (relative to baseScale) when the current animation began.
  float StartFactor() const;

  // Advances by dt scaled seconds (Update does this with the frame's delta).
  void Advance(float dt);

  void Awake() override;
  void Update() override;

 private:
  const AnimationClip* Find(std::string_view name) const;
  std::map<std::string, AnimationClip, std::less<>> own_;
  AnimationClip clip_;
  std::string current_;
  float time_ = 0, speed_ = 1, startFactor_ = 1;
  bool playing_ = false;
};

}  // namespace Engine
