/*
 * Brings views up, closes them and tears them down, with scale animations for dialogs. Open loads
 * the tree when there is none and then goes through the virtual Show, which activates the root,
 * tells the UIMgr and ends in OnShow. CloseNow deactivates the root, tells the UIMgr and calls
 * OnClose; a dialog normally plays a shrink tween before it gets there. The root's active flag
 * marks a view as open, and the two tween handles tell which animation a dialog is in.
 */
#include "framework/BaseView.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/Device.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "framework/AppFace.h"
#include "framework/Timers.h"
#include "framework/UIMgr.h"

namespace Common::GameCore {

const char* ViewTypeName(EViewType type) {
  // Indexed by the enum's number, so the names must stay in the order of EViewType.
  static const char* names[] = {"Ground", "InGame",     "Main",  "SubDialog", "Dialog",
                                "Guide",  "Transition", "Other", "Toast"};
  int i = static_cast<int>(type);
  return i >= 0 && i < kViewTypeCount ? names[i] : "Main";
}

std::string FullTypeName(const std::type_info& type) {
  int status = 0;
  char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = (status == 0 && d) ? d : type.name();
  // The demangler allocates its result with malloc, so it is freed here once copied; freeing null
  // after a failure does nothing.
  std::free(d);
  return out;
}

// "A::Box<B::C>" is cut to "A::Box" and gives "Box"; a search in the full name would give "C>".
std::string ShortTypeName(const std::type_info& type) {
  std::string full = FullTypeName(type);
  // Strip template arguments before looking for the last scope.
  std::string base = full.substr(0, full.find('<'));
  size_t colon = base.rfind("::");
  return colon == std::string::npos ? base : base.substr(colon + 2);
}

void LogMissingNode(const std::string& path, bool typed) {
  if (typed)
    Engine::Log::Error("找不到改控件! " + path);
  else
    Engine::Log::Error("找不到该控件! " + path);
}

void LogMissingComponent(const std::string& typeName) { Engine::Log::Error("没有组件! <" + typeName + ">"); }

// ---- BaseView ----

BaseView::~BaseView() = default;

void BaseView::Open() {
  if (!root()) {
    UIMgr* mgr = UIMgr::Instance();
    if (!mgr) return;
    Engine::Node* tree = mgr->LoadView(this);
    if (!tree) return;  // logged by LoadView; a packaging error
    // Set before the hooks, because AdjustSafeArea and Init look up their nodes through root().
    root_ = tree;
    AdjustSafeArea();
    Init();
    OnLanguage();
  }
  Show();
}

void BaseView::ActivateOnTop() {
  Engine::Node* r = root();
  r->SetActive(true);
  r->SetAsLastSibling();
}

void BaseView::Show() {
  if (!root()) {
    Engine::Log::Error("请使用Open()");
    return;
  }
  // Must precede ShowView: an ordered layer restores its drawing order there, and moving to the
  // top afterwards would undo it.
  ActivateOnTop();
  if (UIMgr* mgr = UIMgr::Instance()) mgr->ShowView(this);
  OnShow();
}

void BaseView::CloseNow() {
  Engine::Node* r = root();
  // Closing a view that is already closed would run OnClose and the close sound twice.
  if (!r || !r->ActiveSelf()) return;
  // Deactivated first, so a Close called again from CloseView or OnClose stops at the check above.
  r->SetActive(false);
  if (UIMgr* mgr = UIMgr::Existing()) mgr->CloseView(this);
  OnClose();
}

void BaseView::Close() { CloseNow(); }

void BaseView::Destroy() {
  // Runs while the tree still exists, so the hook can reach its nodes.
  OnDestroy();
  if (Engine::Node* r = root()) {
    r->SetActive(false);
    r->Destroy();
  }
  // Open tests root(), so an emptied handle makes the next Open load a new tree.
  root_.Reset();
}

void BaseView::AdjustSafeArea() {
  Engine::Node* r = root();
  if (!r || ViewType() != EViewType::Main || r->ChildCount() == 0) return;
  if (auto* rect = r->Child(0)->GetComponent<Engine::RectTransform>()) AdjustSafeArea(rect);
}

void BaseView::AdjustSafeArea(Engine::RectTransform* rect) {
  if (!rect) return;
  Engine::Vec2 screen = Engine::Device::ScreenSize();
  Engine::Rect safe = Engine::Device::SafeArea();  // pixels, origin top-left
  UIMgr* mgr = UIMgr::Existing();
  float k = 1.f / (mgr ? mgr->CanvasScaleFactor() : 1.f);
  // In canvas terms (origin lower-left): min corner = (left, bottom), max corner = (right, top).
  float minX = safe.x, minY = screen.y - (safe.y + safe.h);
  float maxX = safe.x + safe.w, maxY = screen.y - safe.y;
  // Offsets are relative to stretched anchors. On a 1000x2000 screen with a safe area at y 100,
  // 1850 high and full width, the corners are (0, 50) and (1000, 1900); at scale factor 2 the
  // offsets become (0, 25) and (0, -50).
  rect->SetOffsetMin(Engine::Vec2{minX, minY} * k);
  rect->SetOffsetMax(Engine::Vec2{maxX - screen.x, maxY - screen.y} * k);
}

Engine::Node* BaseView::Find(const std::string& path) const { return Find(root(), path); }

Engine::Node* BaseView::Find(const Engine::Node* node, const std::string& path) {
  Engine::Node* n = node ? node->Find(path) : nullptr;
  if (!n) LogMissingNode(path, false);
  return n;
}

Engine::SequenceHandle BaseView::WaitForFrame(std::function<void()> action) {
  // The token is only observed, so a waiting action does not keep the view alive and may use it
  // without its own check.
  auto life = LifeToken();
  return Common::GameCore::WaitForFrame([life, action = std::move(action)] {
    if (!life.expired() && action) action();
  });
}

Engine::SequenceHandle BaseView::WaitForSeconds(double seconds, std::function<void()> action) {
  auto life = LifeToken();
  return Common::GameCore::WaitForSeconds(seconds, [life, action = std::move(action)] {
    if (!life.expired() && action) action();
  });
}

// The sequence is passed on with no life check, so one that uses the view after a wait has to test
// a token itself.
Engine::SequenceHandle BaseView::StartTimedSequence(Engine::Sequence sequence) {
  return Common::GameCore::StartTimedSequence(std::move(sequence));
}

// ---- Dialog ----

Dialog::~Dialog() { KillTweens(); }

void Dialog::FindParts() {
  Engine::Node* r = root();
  if (!r) return;
  // The tree is [mask, frame, blank]: the resource's single top child sits between the two.
  if (!m_Frame) {
    m_Frame = r->Child(1);
    if (!m_Frame) Engine::Log::Error(ClassName() + ": the dialog has no frame (child 1 of " + Path() + ")");
  }
  if (!m_Blank) {
    m_Blank = r->Child(2);
    if (!m_Blank) Engine::Log::Error(ClassName() + ": the dialog has no blank (child 2 of " + Path() + ")");
  }
}

void Dialog::KillTweens() {
  // The destructor also comes through here, possibly after the runtime has gone; then only the
  // handles are cleared.
  if (Engine::Runtime::Current()) {
    if (openTween_) Engine::Tweens().Kill(openTween_);
    if (closeTween_) Engine::Tweens().Kill(closeTween_);
  }
  openTween_ = {};
  closeTween_ = {};
}

bool Dialog::IsClosing() const { return closeTween_ && closeTween_.IsActive(); }

void Dialog::Show() {
  if (!root()) {
    Engine::Log::Error("请使用Open()");
    return;
  }
  // A pending close would otherwise close the dialog that is being shown again.
  KillTweens();
  ActivateOnTop();
  UIMgr* mgr = UIMgr::Instance();
  IView* prev = mgr ? mgr->ShowView(this) : nullptr;
  FindParts();
  // Scale zero takes the blank out of the way, and Back reads it as "not closing".
  if (Engine::Node* blank = m_Blank.Get()) blank->localScale = {0, 0, 0};
  if (Engine::Node* frame = m_Frame.Get()) {
    frame->localScale = {0.001f, 0.001f, 0.001f};
    // After a previous top view the opening waits half a second more, longer than the 0.25 s (0.05
    // + 0.2) shrink of a closing dialog.
    float delay = prev ? OpenDelay() + 0.5f : std::max(0.f, OpenDelay());
    auto& tw = Engine::Tweens();
    auto& seq = tw.NewSequence();
    if (delay > 0) seq.AppendInterval(delay);
    seq.Append(tw.Scale(frame, 1.1f, 0.2f).SetEase(Engine::Ease::OutQuad).Handle());
    seq.Append(tw.Scale(frame, 1.0f, 0.05f).SetEase(Engine::Ease::OutQuad).Handle());
    auto life = LifeToken();
    seq.OnComplete([this, life] {
      if (life.expired()) return;
      // Cleared before the hook, so a Close called from AfterOpenTween does not kill the sequence
      // that is just completing.
      openTween_ = {};
      AfterOpenTween();
    });
    openTween_ = seq.Handle();
  }
  // Runs as the animation starts, not when it ends; without a frame it still runs, but
  // AfterOpenTween does not.
  OnShow();
}

void Dialog::Close() {
  Engine::Node* r = root();
  if (!r || !r->ActiveSelf() || IsClosing()) return;
  FindParts();
  Engine::Node* frame = m_Frame.Get();
  if (Engine::Node* blank = m_Blank.Get()) blank->localScale = {1, 1, 1};
  // With nothing to animate, or no runtime to drive it, the close finishes at once.
  if (!frame || !Engine::Runtime::Current()) {
    AfterClose();
    return;
  }
  // Otherwise the opening and closing sequences would both scale the frame.
  if (openTween_) Engine::Tweens().Kill(openTween_);
  openTween_ = {};
  auto& tw = Engine::Tweens();
  auto& seq = tw.NewSequence();
  seq.Append(tw.Scale(frame, 1.1f, 0.05f).SetEase(Engine::Ease::InQuart).Handle());
  seq.Append(tw.Scale(frame, 0.f, 0.2f).SetEase(Engine::Ease::InQuart).Handle());
  auto life = LifeToken();
  seq.OnComplete([this, life] {
    if (life.expired()) return;
    // Cleared first, so IsClosing is already false inside AfterClose.
    closeTween_ = {};
    AfterClose();
  });
  closeTween_ = seq.Handle();
}

// Skips AfterClose, so whatever a subclass does there does not happen.
void Dialog::CloseImmediately() {
  KillTweens();
  CloseNow();
}

void Dialog::Back() {
  Engine::Node* blank = m_Blank.Get();
  // A closing dialog (blank grown to swallow input) ignores the back key.
  if (blank && (blank->localScale.x != 0 || blank->localScale.y != 0)) return;
  OnBack();
}

void Dialog::Destroy() {
  // The tweens scale the frame, so they end before its tree is destroyed.
  KillTweens();
  BaseView::Destroy();
  m_Frame.Reset();
  m_Blank.Reset();
}

// ---- FullView ----

void FullView::Show() {
  if (!root()) {
    Engine::Log::Error("请使用Open()");
    return;
  }
  ActivateOnTop();
  if (UIMgr* mgr = UIMgr::Instance()) {
    if (IsHome())
      mgr->ShowHome(this);
    else
      mgr->ShowView(this);
    // Called with false too, so a page without a banner also reports itself.
    if (mgr->BannerHandler) mgr->BannerHandler(ShowBanner());
  }
  OnShow();
}

}  // namespace Common::GameCore
