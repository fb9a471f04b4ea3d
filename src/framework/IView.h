// What a view is to the view manager and its layers. A view is a plain object (not a node) that
// owns one instantiated UI tree. BaseView (BaseView.h) implements it; UIMgr.h manages views.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

#include "engine/Weak.h"

namespace Engine {
class Node;
}

namespace Common::GameCore {

// Layer of a view, in drawing order (later layers draw on top).
enum class EViewType : int {
  Ground = 0,
  InGame = 1,
  Main = 2,
  SubDialog = 3,
  Dialog = 4,
  Guide = 5,
  Transition = 6,
  Other = 7,
  Toast = 8
};
constexpr int kViewTypeCount = 9;
const char* ViewTypeName(EViewType type);

enum class EViewState : int { None = 0, Open = 1, Close = 2 };

class IView {
 public:
  virtual ~IView() = default;

  virtual std::string Path() const = 0;
  virtual EViewType ViewType() const = 0;
  virtual bool NeedUpdate() const = 0;
  virtual bool ShowBanner() const = 0;
  virtual int order() const = 0;
  // The view's UI tree root; null before the first Open and after Destroy.
  virtual Engine::Node* root() const = 0;
  // The view class (short name) the user came back from, and the one that was on top of the Main
  // history when this view opened; "" = none.
  virtual const std::string& BackFromView() const = 0;
  virtual void SetBackFromView(std::string viewClass) = 0;
  virtual const std::string& OpenFromView() const = 0;
  virtual void SetOpenFromView(std::string viewClass) = 0;

  virtual void Init() = 0;
  virtual void OnShow() = 0;
  virtual void OnLanguage() = 0;
  virtual void UpdateData(int code) = 0;
  virtual void Update() = 0;
  virtual void OnBack() = 0;
  virtual void OnClose() = 0;
  virtual void OnDestroy() = 0;
  virtual void Open() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Close() = 0;
  virtual void Back() = 0;
  virtual void Destroy() = 0;

  // The class's short name ("ReadyDialog"): the view's registry key and analytics entrance.
  virtual std::string ClassName() const = 0;

  // Weak references (models, notices, timed callbacks) see the view's end through this.
  std::weak_ptr<void> LifeToken() const { return life_.Token(); }

 private:
  Engine::Lifetime life_;
};

// The short class name of a type ("Brightvale::Toast" -> "Toast").
std::string ShortTypeName(const std::type_info& type);
std::string FullTypeName(const std::type_info& type);

}  // namespace Common::GameCore
