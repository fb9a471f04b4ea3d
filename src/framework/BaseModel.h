// Models and controls: lazily created singletons, one per class.
//
// A model pushes change codes (ENotice values) to the views registered with it. Views are held
// weakly: a view destroyed without unregistering is skipped and dropped, never called. One
// view's failure (an exception in UpdateData) is logged and does not stop the others.
//
//   class UserModel : public BaseModel<UserModel> { ... DataUpdate(int(ENotice::CoinCount)); };
//   class StarsRewardControl : public BaseControl<StarsRewardControl> { void Init() override; };
#pragma once

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Sequence.h"
#include "engine/Weak.h"
#include "framework/IView.h"
#include "framework/Notice.h"
#include "framework/Timers.h"

namespace Brightvale {

template <class T>
class BaseModel {
 public:
  static T& Instance() {
    static T instance;
    return instance;
  }

  // Adds the view unless it is null or already registered.
  void RegisterDataUpdate(Common::GameCore::IView* view) {
    if (!view || IsRegistered(view)) return;
    m_DataUpdateViews.emplace_back(view);
  }
  void UnRegisterDataUpdate(Common::GameCore::IView* view) {
    std::erase_if(m_DataUpdateViews,
                  [&](const Engine::Weak<Common::GameCore::IView>& w) { return w.Get() == view || !w; });
  }
  bool IsRegistered(const Common::GameCore::IView* view) const {
    return std::any_of(m_DataUpdateViews.begin(), m_DataUpdateViews.end(),
                       [&](const Engine::Weak<Common::GameCore::IView>& w) { return w.Get() == view; });
  }
  // Live registered views.
  size_t RegisteredCount() const {
    return static_cast<size_t>(std::count_if(m_DataUpdateViews.begin(), m_DataUpdateViews.end(),
                                             [](const Engine::Weak<Common::GameCore::IView>& w) { return bool(w); }));
  }

  void DataUpdate(ENotice code) { DataUpdate(static_cast<int>(code)); }
  // Hands the code to every registered view in registration order.
  void DataUpdate(int code) {
    std::erase_if(m_DataUpdateViews, [](const Engine::Weak<Common::GameCore::IView>& w) { return !w; });
    auto views = m_DataUpdateViews;
    for (auto& w : views) {
      Common::GameCore::IView* v = w.Get();
      if (!v) continue;  // destroyed by an earlier view's update
      try {
        v->UpdateData(code);
      } catch (const std::exception& e) {
        Engine::Log::Error(v->ClassName() + ".UpdateData(" + std::to_string(code) + "): " + e.what());
      } catch (...) {
        Engine::Log::Error(v->ClassName() + ".UpdateData(" + std::to_string(code) + "): unknown error");
      }
    }
  }

 protected:
  BaseModel() = default;
  std::vector<Engine::Weak<Common::GameCore::IView>> m_DataUpdateViews;
};

template <class T>
class BaseControl {
 public:
  // Made on first use; Init() runs once, right after construction.
  static T& Instance() {
    static T* instance = [] {
      static T made;
      static_cast<BaseControl&>(made).Init();
      return &made;
    }();
    return *instance;
  }
  virtual ~BaseControl() = default;

  // Timed operations on the framework's persistent host (they outlive any view).
  Engine::SequenceHandle WaitForFrame(std::function<void()> action) {
    return Common::GameCore::WaitForFrame(std::move(action));
  }
  Engine::SequenceHandle WaitForSeconds(double seconds, std::function<void()> action) {
    return Common::GameCore::WaitForSeconds(seconds, std::move(action));
  }
  Engine::SequenceHandle StartTimedSequence(Engine::Sequence sequence) {
    return Common::GameCore::StartTimedSequence(std::move(sequence));
  }
  void StopTimedSequence(Engine::SequenceHandle handle) { handle.Stop(); }

 protected:
  BaseControl() = default;
  virtual void Init() {}
};

}  // namespace Brightvale
