// The view base classes: BaseView (any screen or pop-up), Dialog (the animated pop-up with its
// mask and input-blocking blank) and FullView (a full-screen page of the Main layer).
//
// Life cycle: Open() loads the UI tree on first use (then AdjustSafeArea, Init, OnLanguage, once
// per tree) and shows it; OnShow runs on every show, OnClose on every close; closing keeps the
// tree, inactive. A subclass names its resource (Path) and its hooks:
//
//   class WinDialog : public SubDialogBase {
//     std::string Path() const override { return "UI/WinDialog"; }
//     void Init() override { next_ = Find<UIButton>("Panel/btn_next"); ... }
//     ...
//   };
#pragma once

#include <functional>
#include <string>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sequence.h"
#include "engine/Tween.h"
#include "framework/IView.h"

namespace Engine {
class RectTransform;
}

namespace Common::GameCore {

class BaseView : public IView {
 public:
  ~BaseView() override;

  Engine::Node* root() const override { return root_.Get(); }
  const std::string& BackFromView() const override { return backFromView_; }
  void SetBackFromView(std::string viewClass) override { backFromView_ = std::move(viewClass); }
  const std::string& OpenFromView() const override { return openFromView_; }
  void SetOpenFromView(std::string viewClass) override { openFromView_ = std::move(viewClass); }

  // The one way to bring a view up.
  void Open() override;
  // Tears the tree down: OnDestroy, then the tree is destroyed.
  void Destroy() override;

  bool NeedUpdate() const override { return false; }
  bool ShowBanner() const override { return false; }
  int order() const override { return 0; }
  void OnLanguage() override {}
  void Update() override {}
  void OnBack() override {}

  // Fits the view's first rect to the screen safe area (Main views only).
  virtual void AdjustSafeArea();
  static void AdjustSafeArea(Engine::RectTransform* rect);

  void Show() override;
  void Hide() override { Close(); }
  void Close() override;
  // Button-handler form of Close().
  void Close(Engine::Node* sender) {
    (void)sender;
    Close();
  }
  void Back() override { OnBack(); }

  std::string ClassName() const override { return ShortTypeName(typeid(*this)); }

  // A node under the view's root by relative path; null with a logged error when missing.
  Engine::Node* Find(const std::string& path) const;
  template <class T>
  T* Find(const std::string& path) const {
    return Find<T>(root(), path);
  }
  static Engine::Node* Find(const Engine::Node* node, const std::string& path);
  template <class T>
  static T* Find(const Engine::Node* node, const std::string& path);

  // Timed operations hosted by the framework (they keep running after the view closes); the
  // action is skipped when the view itself is gone by then.
  Engine::SequenceHandle WaitForFrame(std::function<void()> action);
  Engine::SequenceHandle WaitForSeconds(double seconds, std::function<void()> action);
  Engine::SequenceHandle StartTimedSequence(Engine::Sequence sequence);
  void StopTimedSequence(Engine::SequenceHandle handle) { handle.Stop(); }

 protected:
  friend class UIMgr;
  // BaseView's own close (no animation).
  void CloseNow();
  // Activates the tree and draws it on top of its layer.
  void ActivateOnTop();

  Engine::Weak<Engine::Node> root_;
  std::string backFromView_;
  std::string openFromView_;
};

// Logs the Find<T> misses with the type name (shared by BaseView and Utils).
void LogMissingComponent(const std::string& typeName);
void LogMissingNode(const std::string& path, bool typed);

template <class T>
T* BaseView::Find(const Engine::Node* node, const std::string& path) {
  Engine::Node* n = node ? node->Find(path) : nullptr;
  if (!n) {
    LogMissingNode(path, true);
    return nullptr;
  }
  T* c = n->GetComponent<T>();
  if (!c) LogMissingComponent(ShortTypeName(typeid(T)));
  return c;
}

class Dialog : public BaseView {
 public:
  ~Dialog() override;
  EViewType ViewType() const override { return EViewType::Dialog; }
  // Extra seconds before the open animation.
  virtual float OpenDelay() const { return 0; }
  virtual void AfterOpenTween() {}
  // What the end of the close animation does: the plain close.
  virtual void AfterClose() { CloseNow(); }
  virtual void CloseImmediately();

  void Show() override;
  void Close() override;
  void Back() override;
  void Destroy() override;

  // True while the close animation runs.
  bool IsClosing() const;
  Engine::Node* Frame() const { return m_Frame.Get(); }
  Engine::Node* Blank() const { return m_Blank.Get(); }

 protected:
  void FindParts();
  void KillTweens();
  Engine::Weak<Engine::Node> m_Frame;
  Engine::Weak<Engine::Node> m_Blank;
  Engine::TweenHandle openTween_;
  Engine::TweenHandle closeTween_;
};

// A Dialog drawn on the SubDialog layer (the level flow dialogs).
class SubDialogBase : public Dialog {
 public:
  EViewType ViewType() const override { return EViewType::SubDialog; }
};

class FullView : public BaseView {
 public:
  EViewType ViewType() const override { return EViewType::Main; }
  virtual bool IsHome() const { return false; }
  void Show() override;
};

}  // namespace Common::GameCore
