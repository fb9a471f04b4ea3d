#include "engine/FramePacer.h"

#include <algorithm>

namespace Engine {

FramePacer::Wait FramePacer::After(double now, const Frame& frame) {
  if (frame.input) lastInput_ = now;
  framesSinceDraw_ = frame.drew ? 0 : framesSinceDraw_ + 1;
  const double period = 1.0 / std::max(1, frame.targetFps);
  const bool active = frame.playback || now - lastInput_ < kActiveAfterInput || framesSinceDraw_ <= kSettleFrames;
  if (active && !frame.minimised) {
    next_ += period;
    // Far behind (a long frame, a stall): start the beat again instead of running to catch up.
    if (now - next_ > period * 4) next_ = now;
    // Never further than a period ahead (out of an idle wait that ended early).
    next_ = std::min(next_, now + period);
    return {next_, false};
  }
  double wait = kIdlePeriod;
  if (frame.minimised)
    wait = kMinimisedPeriod;
  else if (frame.nextDue > 0)
    wait = std::min(frame.nextDue, kLongestIdle);
  next_ = now + wait;
  return {next_, true};
}

void FramePacer::Woken(double now) {
  next_ = now;
  lastInput_ = now;
}

}  // namespace Engine
