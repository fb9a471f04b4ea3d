// Timed operations that views and controls start but that must outlive the view's own tree: they
// run on one persistent host node of the framework ("ViewTimers"), so closing a view does not
// end them. Each returns a handle that can stop it.
#pragma once

#include <functional>

#include "engine/Node.h"
#include "engine/Sequence.h"

namespace Common::GameCore {

// The persistent host node of the current runtime (made on first use).
Engine::Node* TimerHost();
// Runs action at the end of the current frame.
Engine::SequenceHandle WaitForFrame(std::function<void()> action);
// Runs action after that many seconds of scaled time.
Engine::SequenceHandle WaitForSeconds(double seconds, std::function<void()> action);
// Starts a frame-driven timed sequence on the host; Stop() on the handle ends it.
Engine::SequenceHandle StartTimedSequence(Engine::Sequence sequence);
void StopTimedSequence(Engine::SequenceHandle handle);

}  // namespace Common::GameCore
