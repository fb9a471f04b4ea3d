// The view manager: creates each view class once, loads its UI tree on first open under one of
// nine layer roots, keeps the per-layer stacks that decide which view is visible and which one
// gets the back key, and reports every view shown.
//
// UIMgr is a behaviour on a persistent node "UIMgr" with a child "UICanvas" (the root canvas)
// holding the nine layer roots in drawing order. UIMgr::Instance() makes it on the current
// runtime when none exists, so a scene needs no set-up; it survives scene changes.
//
// Every frame: when the back key went down, the layers from Other down to InGame are asked for
// their top view and the first one found gets Back(); then every layer runs its views' Update.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/Node.h"
#include "engine/Weak.h"
#include "framework/CanvasLayer.h"
#include "framework/IView.h"

namespace Engine {
class Canvas;
class Graphic;
class Camera;
}  // namespace Engine

namespace Common::GameCore {

class UIMgr : public Engine::Behaviour {
 public:
  // The manager of the current runtime, made when missing; null only when no runtime exists.
  static UIMgr* Instance();
  // The manager if one exists (no creation).
  static UIMgr* Existing();

  // The one view of class T (made on first call, registered by its short name). Loads nothing.
  template <class T>
  T& GetView() {
    std::string name = ShortTypeName(typeid(T));
    if (IView* v = FindView(name)) {
      if (auto* t = dynamic_cast<T*>(v)) return *t;
    }
    auto made = std::make_unique<T>();
    T& ref = *made;
    m_AllViewDict[name] = std::move(made);
    return ref;
  }
  // The same by class name for view types registered with RegisterViewType; null when unknown.
  IView* GetView(const std::string& className);
  template <class T>
  static void RegisterViewType() {
    ViewFactories()[ShortTypeName(typeid(T))] = [] { return std::unique_ptr<IView>(new T()); };
  }

  template <class T>
  void DelView() {
    DelView(ShortTypeName(typeid(T)));
  }
  void DelView(const std::string& className);
  template <class T>
  EViewState GetState() const {
    return GetState(ShortTypeName(typeid(T)));
  }
  EViewState GetState(const std::string& className) const;
  // A registered view by class name, or null.
  IView* FindView(const std::string& className) const;

  // The top view of a layer, or null.
  IView* GetLast(EViewType type) const;

  // Used by the view classes only.
  IView* ShowView(IView* view);
  IView* ShowHome(IView* view);
  void CloseView(IView* view);
  Engine::Node* LoadView(IView* view);

  // Layer roots.
  Engine::Node* GetCanvas(IView* view) const { return GetCanvasTrans(view->ViewType()); }
  Engine::Node* GetCanvasTrans(EViewType type) const;
  Engine::Canvas* GetCanvas(EViewType type) const;
  void SetCanvas(EViewType type, Engine::Node* canvas);
  CanvasLayer* GetLayer(EViewType type) const;
  Engine::Node* UICanvas() const { return uiCanvas_.Get(); }

  void SetCamera(Engine::Camera* camera, float distance);
  Engine::Camera* GetCamera() const { return camera_.Get(); }
  float CanvasScaleFactor() const;

  // The disabled look of a graphic, and back.
  static void SetToGrey(Engine::Graphic* graphic);
  static void ResetGraphic(Engine::Graphic* graphic);

  // Called with every view shown (ShowView) and after every close (CloseView).
  std::function<void(IView*)> ShowHandler;
  std::function<void(IView*)> CloseHandler;
  // What a full view's banner wish does; default: the framework host interface's ShowBanner.
  std::function<void(bool)> BannerHandler;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static std::map<std::string, std::function<std::unique_ptr<IView>()>>& ViewFactories();
  static EViewType Clamp(EViewType type);
  void Build();
  void ReportShown(IView* view);

  Engine::Weak<Engine::Node> uiCanvas_;
  std::array<Engine::Weak<Engine::Node>, kViewTypeCount> layerRoots_;
  std::map<EViewType, std::unique_ptr<CanvasLayer>> m_CurrentViewDict;
  std::map<std::string, std::unique_ptr<IView>> m_AllViewDict;
  Engine::Weak<Engine::Camera> camera_;
  float m_scaleFactor = 1;
};

}  // namespace Common::GameCore
