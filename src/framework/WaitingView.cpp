/*
 * Shows the busy overlay and keeps its spinner turning from OnShow until OnClose or OnDestroy.
 */
#include "framework/WaitingView.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace Brightvale {

void WaitingView::Init() {
  // Optional part: no logged miss when a template has no spinner.
  if (Engine::Node* r = root()) spinner_ = r->Find("Panel/Spinner");
}

void WaitingView::OnShow() {
  Engine::Log::Info("WaitingView Show");
  IsShowing = true;
  // A repeated show keeps the running turn instead of starting a second one.
  if (Engine::Node* s = spinner_.Get(); s && !spin_.IsActive()) {
    s->localRotation = 0;
    // A full linear turn ends where it began, so the loop has no visible jump.
    spin_ = Engine::Tweens().Rotate(s, -360.f, 1.2f).SetEase(Engine::Ease::Linear).SetLoops(-1).SetUnscaled().Handle();
  }
}

void WaitingView::OnClose() {
  Engine::Log::Info("WaitingView Close");
  IsShowing = false;
  if (spin_ && Engine::Runtime::Current()) Engine::Tweens().Kill(spin_);
  spin_ = {};
}

void WaitingView::OnDestroy() {
  // Covers a view destroyed while still shown.
  if (spin_ && Engine::Runtime::Current()) Engine::Tweens().Kill(spin_);
  spin_ = {};
}

}  // namespace Brightvale
