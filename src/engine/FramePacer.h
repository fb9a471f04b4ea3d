// When a window's loop runs its next frame. Full rate while the player acts (input in the last
// kActiveAfterInput seconds) or while the picture keeps changing (a frame drew within the last
// kSettleFrames frames); otherwise the loop waits for input, at most until the next sample:
// kIdlePeriod while something runs every frame (nothing says when its picture changes next), the
// runtime's next due time (at most kLongestIdle) when nothing does, kMinimisedPeriod minimised.
// A recording played in the window never idles: one recorded frame per frame, as it was made.
//
// A slow drift (the map avatar's bob crosses a pixel a few times a second) draws once per sample
// and goes back to sleep after kSettleFrames frames; an animation that changes the picture at
// least every kSettleFrames frames is caught by its first drawn frame and runs at the full rate.
// Pure arithmetic on the caller's clock, so every rule is tested without sleeping.
#pragma once

#include <cstdint>

namespace Engine {

class FramePacer {
 public:
  static constexpr double kActiveAfterInput = 0.5;
  static constexpr int kSettleFrames = 4;
  static constexpr double kIdlePeriod = 0.1;
  // At most a long frame's worth (FrameTime::maximumDeltaTime): a longer sleep would lose game time.
  static constexpr double kLongestIdle = 0.25;
  static constexpr double kMinimisedPeriod = 0.25;

  // What the frame that just ran did.
  struct Frame {
    bool input = false;      // input was applied
    bool drew = false;       // something was drawn and presented
    bool minimised = false;  // nobody can see the window
    bool playback = false;   // a recording plays: its frames come at the full rate, still or not
    double nextDue = 0;      // Runtime::NextDue(): 0 when something runs every frame
    int targetFps = 60;
  };
  struct Wait {
    double until = 0;   // when the next frame starts, on the caller's clock
    bool idle = false;  // an idle wait: input should end it early (Woken)
  };

  explicit FramePacer(double now) : next_(now), lastInput_(now) {}
  // After each frame, at `now`: when the next one starts.
  Wait After(double now, const Frame& frame);
  // Input ended an idle wait at `now`: the next frame runs at once, at the full rate again.
  void Woken(double now);

 private:
  double next_;
  double lastInput_;
  int64_t framesSinceDraw_ = 0;
};

}  // namespace Engine
