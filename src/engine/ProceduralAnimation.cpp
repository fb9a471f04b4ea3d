/*
 * Poses a node's scale, rotation and opacity from named functions of time. Play looks a name up,
 * first among the component's own clips and then in a table shared by all components, copies the
 * clip and sets the pose for time 0. Update then passes the frame's delta to Advance, which poses
 * the node again until the duration is reached or, for a loop, until something else stops it.
 * Clips write through SetScale, SetRotation and SetAlpha. Awake has to run before the first Play,
 * since scales are multiples of the baseScale it records.
 */
#include "engine/ProceduralAnimation.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"

namespace Engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Built on first use; later registrations overwrite entries by name. std::less<> lets find take a
// string_view without building a string.
std::map<std::string, AnimationClip, std::less<>>& Globals() {
  static std::map<std::string, AnimationClip, std::less<>> clips = [] {
    std::map<std::string, AnimationClip, std::less<>> m;
    // A short pop tells the eye which piece goes, then it shrinks away as it fades.
    m["Kill"] = {0.35f, false, [](ProceduralAnimation& a, float t) {
                   if (t < 0.08f) {
                     float s = Lerp(1.f, 1.2f, Evaluate(Ease::OutQuad, t / 0.08f));
                     a.SetScale(s, s);
                     a.SetAlpha(1);
                   } else {
                     // The end is answered with exactly 1, because rounding in the division could
                     // leave a trace of scale and opacity in the last pose. Halfway through the
                     // fade, t = 0.215 gives u = 0.5 and opacity 0.5.
                     float u = t >= 0.35f ? 1.f : Clamp01((t - 0.08f) / 0.27f);
                     float s = 1.2f * (1 - Evaluate(Ease::InQuad, u));
                     a.SetScale(s, s);
                     a.SetAlpha(1 - u);
                   }
                 }};
    m["Pressed"] = {0.1f, false, [](ProceduralAnimation& a, float t) {
                      // Starting from StartFactor instead of 1 avoids a jump when a press
                      // interrupts another animation: a node at 0.9 grows from 0.9 to 1.15.
                      float s = Lerp(a.StartFactor(), 1.15f, Evaluate(Ease::OutQuad, t / 0.1f));
                      a.SetScale(s, s);
                    }};
    m["Unpressed"] = {0.1f, false, [](ProceduralAnimation& a, float t) {
                        float s = Lerp(a.StartFactor(), 1.f, Evaluate(Ease::OutQuad, t / 0.1f));
                        a.SetScale(s, s);
                      }};
    // Landing: squashed wide and low at once, then springing back to round.
    m["Falling"] = {0.3f, false, [](ProceduralAnimation& a, float t) {
                      if (t < 0.06f) {
                        float u = t / 0.06f;
                        // Ends at width 1.14 and height 0.86, the values from which the second
                        // branch starts, so the two halves join without a step.
                        a.SetScale(1 + 0.14f * u, 1 - 0.14f * u);
                      } else {
                        float u = Evaluate(Ease::OutBack, Clamp01((t - 0.06f) / 0.24f));
                        a.SetScale(1.14f - 0.14f * u, 0.86f + 0.14f * u);
                      }
                    }};
    // The hint: a pulse big enough to catch the eye across the board (18 %), with a wiggle in its
    // first half, repeated until something else plays.
    m["SuggestedMatch"] = {1.2f, true, [](ProceduralAnimation& a, float t) {
                             float phase = t / 1.2f;
                             // The cosine starts and ends the cycle at scale 1 and peaks at 1.18
                             // for phase 0.5, so the loop has no seam.
                             float s = 1 + 0.18f * (0.5f - 0.5f * std::cos(2 * kPi * phase));
                             a.SetScale(s, s);
                             // Two full swings of 9 degrees to each side fit into the first half:
                             // the sine's argument reaches 4 pi at phase 0.5, where the tilt is
                             // back at zero and can be dropped without a jump.
                             a.SetRotation(phase < 0.5f ? 9.f * std::sin(4 * kPi * phase * 2) : 0.f);
                           }};
    // The hinted piece that moves: the same pulse, leaning along the swap's axis (H: sideways,
    // V: up and down) in two quick stretches, so the eye reads which way it goes.
    auto lean = [](bool horizontal) {
      return AnimationClip{1.2f, true, [horizontal](ProceduralAnimation& a, float t) {
                             float phase = t / 1.2f;
                             float s = 1 + 0.18f * (0.5f - 0.5f * std::cos(2 * kPi * phase));
                             // abs turns one sine period into two stretches, peaking at phases
                             // 0.125 and 0.375. At the first, t = 0.15, s is about 1.026, so along
                             // is about 1.186 and across about 0.946.
                             float stretch = phase < 0.5f ? 0.16f * std::abs(std::sin(4 * kPi * phase)) : 0.f;
                             float along = s + stretch, across = s - stretch * 0.5f;
                             if (horizontal)
                               a.SetScale(along, across);
                             else
                               a.SetScale(across, along);
                             a.SetRotation(0);
                           }};
    };
    m["SuggestedMoveH"] = lean(true);
    m["SuggestedMoveV"] = lean(false);
    // Interface moments: a badge or star appearing, a goal ticked, an avatar cheering, a popup leaving.
    m["Pop"] = {0.35f, false, [](ProceduralAnimation& a, float t) {
                  float s = t < 0.2f ? 1.25f * Evaluate(Ease::OutQuad, t / 0.2f)
                                     : Lerp(1.25f, 1.f, Evaluate(Ease::InOutQuad, Clamp01((t - 0.2f) / 0.15f)));
                  a.SetScale(s, s);
                  a.SetAlpha(1);
                }};
    m["GoalAchieved"] = {0.4f, false, [](ProceduralAnimation& a, float t) {
                           float s = 1 + 0.3f * std::sin(kPi * Clamp01(t / 0.4f));
                           a.SetScale(s, s);
                         }};
    m["Happy"] = {0.8f, false, [](ProceduralAnimation& a, float t) {
                    float u = Clamp01(t / 0.8f);
                    // The factor (1 - u) damps the bounce, and below it the tilt, down to the rest
                    // pose. At t = 0.1, u is 0.125 and bounce is 0.12 * 0.875 = 0.105, giving
                    // width 0.9475 and height 1.105.
                    float bounce = 0.12f * std::sin(4 * kPi * u) * (1 - u);
                    a.SetScale(1 - bounce * 0.5f, 1 + bounce);
                    a.SetRotation(6 * std::sin(2 * kPi * u) * (1 - u));
                  }};
    m["Close"] = {0.3f, false, [](ProceduralAnimation& a, float t) {
                    float s = t < 0.08f
                                  ? Lerp(1.f, 1.1f, t / 0.08f)
                                  : 1.1f * (1 - Evaluate(Ease::InQuad, t >= 0.3f ? 1.f : Clamp01((t - 0.08f) / 0.22f)));
                    a.SetScale(s, s);
                    // Before 0.08 s the clamp holds the fraction at 0, so the swell stays fully
                    // opaque.
                    a.SetAlpha(t >= 0.3f ? 0.f : 1 - Clamp01((t - 0.08f) / 0.22f));
                  }};
    // With duration 0, Play finishes this clip itself through Advance(0), so OnFinished is called
    // before Play returns.
    m["Reset"] = {0, false, [](ProceduralAnimation& a, float) {
                    a.SetScale(1, 1);
                    a.SetRotation(0);
                    a.SetAlpha(1);
                  }};
    return m;
  }();
  return clips;
}

// Each target gets the same value; nothing is multiplied down the tree.
void SetSubtreeAlpha(Node& n, float alpha) {
  for (auto& c : n.Components())
    if (auto* t = c->AlphaTarget()) t->SetAlpha(alpha);
  for (auto& ch : n.Children()) SetSubtreeAlpha(*ch, alpha);
}

}  // namespace

// Rescaling the node afterwards does not change baseScale: the next scale pose puts the recorded
// size back.
void ProceduralAnimation::Awake() { baseScale = GetNode()->localScale; }

// Replacing a clip does not disturb components already playing it, since they run on their own
// copy.
void ProceduralAnimation::RegisterGlobal(std::string name, AnimationClip clip) {
  Globals()[std::move(name)] = std::move(clip);
}

void ProceduralAnimation::Register(std::string name, AnimationClip clip) { own_[std::move(name)] = std::move(clip); }

const AnimationClip* ProceduralAnimation::Find(std::string_view name) const {
  if (auto it = own_.find(name); it != own_.end()) return &it->second;
  auto& g = Globals();
  if (auto it = g.find(name); it != g.end()) return &it->second;
  return nullptr;
}

bool ProceduralAnimation::Has(std::string_view name) const { return Find(name) != nullptr; }

float ProceduralAnimation::StartFactor() const { return startFactor_; }

void ProceduralAnimation::Play(std::string_view name, float speed) {
  const AnimationClip* clip = Find(name);
  if (!clip) {
    Log::Warning("ProceduralAnimation: no animation \"" + std::string(name) + "\" on " + GetNode()->Path());
    return;
  }
  // Leaving a loop mid-wiggle would keep its tilt.
  if (playing_ && clip_.loop) SetRotation(0);
  clip_ = *clip;
  current_ = std::string(name);
  // Zero and negative speeds fall back to 1.
  speed_ = speed > 0 ? speed : 1;
  time_ = 0;
  // Read before the first pose overwrites the node's scale. Only x is looked at, and a zero base
  // width gives 1 instead of a division by zero.
  startFactor_ = baseScale.x != 0 ? GetNode()->localScale.x / baseScale.x : 1;
  playing_ = true;
  if (clip_.apply) clip_.apply(*this, 0);
  if (clip_.duration <= 0) Advance(0);
}

void ProceduralAnimation::Stop() { playing_ = false; }

void ProceduralAnimation::Advance(float dt) {
  if (!playing_) return;
  time_ += dt * speed_;
  if (clip_.loop && clip_.duration > 0) {
    // time_ keeps growing and is only wrapped here: with a duration of 1.2, a time of 1.5 shows
    // the pose at 0.3.
    if (clip_.apply) clip_.apply(*this, std::fmod(time_, clip_.duration));
    return;
  }
  // The small tolerance ends the clip now when summed float steps fall just short of the duration.
  // The last pose is taken at the duration itself, however far the step overshot.
  if (time_ + 1e-6f >= clip_.duration) {
    if (clip_.apply) clip_.apply(*this, clip_.duration);
    // Cleared before the callback, so that OnFinished may call Play for a follow-up clip. The name
    // is copied because that Play overwrites current_.
    playing_ = false;
    std::string name = current_;
    if (OnFinished) OnFinished(name);
    return;
  }
  if (clip_.apply) clip_.apply(*this, time_);
}

void ProceduralAnimation::Update() { Advance(Runtime::Current() ? Runtime::Current()->Time().deltaTime : 0); }

void ProceduralAnimation::SetScale(float sx, float sy) {
  GetNode()->localScale = {baseScale.x * sx, baseScale.y * sy, baseScale.z};
}

void ProceduralAnimation::SetRotation(float degrees) { GetNode()->localRotation = degrees; }

void ProceduralAnimation::SetAlpha(float alpha) { SetSubtreeAlpha(*GetNode(), alpha); }

}  // namespace Engine
