/*
 * Builds the UI canvas with its nine layers and routes views into them. Instance or Awake triggers
 * Build, which fills layerRoots_ and m_CurrentViewDict in step. From then on GetView makes a view,
 * LoadView gives it a tree, and ShowView, ShowHome and CloseView pass it to the CanvasLayer that
 * its ViewType selects. m_AllViewDict owns the view objects and callers get plain pointers, so
 * DelView takes a view out of its layer before erasing it.
 */
#include "framework/UIMgr.h"

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "framework/AppFace.h"
#include "framework/BaseView.h"
#include "framework/ResMgr.h"

namespace Common::GameCore {
namespace {
Engine::Weak<UIMgr> g_instance;

// Indexed by the numeric value of EViewType, so this order must follow the enum. Build also looks
// for existing layer nodes under these names before it creates them.
const char* kLayerRootNames[kViewTypeCount] = {"GroundCanvas",     "InGameCanvas", "MainCanvas",
                                               "SubDialogCanvas",  "DialogCanvas", "GuideCanvas",
                                               "TransitionCanvas", "OtherCanvas",  "ToastCanvas"};

Engine::Node* MakeStretched(Engine::Node* parent, const std::string& name) {
  Engine::Node* n = parent->CreateChild(name);
  auto* rt = n->GetComponent<Engine::RectTransform>();
  if (!rt) rt = n->AddComponent<Engine::RectTransform>();
  rt->Stretch();
  return n;
}
}  // namespace

UIMgr* UIMgr::Existing() { return g_instance.Get(); }

UIMgr* UIMgr::Instance() {
  if (UIMgr* m = g_instance.Get()) return m;
  Engine::Runtime* rt = Engine::Runtime::Current();
  if (!rt) return nullptr;
  Engine::Node* node = rt->CreateNode("UIMgr");
  node->DontDestroyOnLoad();
  UIMgr* m = node->AddComponent<UIMgr>();
  // Awake may already have built the canvas while the component was being added, so Build runs
  // here only when it has not.
  if (!m->uiCanvas_) m->Build();
  g_instance = m;
  return m;
}

std::map<std::string, std::function<std::unique_ptr<IView>()>>& UIMgr::ViewFactories() {
  // A local static is constructed on first use, so RegisterViewType works even from another file's
  // static initialiser, before main.
  static std::map<std::string, std::function<std::unique_ptr<IView>()>> factories;
  return factories;
}

void UIMgr::Awake() {
  // The first manager to wake keeps the role; a later one still builds its own canvas but does not
  // replace it.
  if (!g_instance) g_instance = this;
  if (!uiCanvas_) Build();
}

void UIMgr::Build() {
  Engine::Node* node = GetNode();
  Engine::Node* ui = node->Find("UICanvas");
  if (!ui) {
    ui = node->CreateChild("UICanvas");
    ui->AddComponent<Engine::RectTransform>();
    auto* canvas = ui->AddComponent<Engine::Canvas>();
    // Above the world and the scenes' own canvases (HUD at 0).
    canvas->sortingOrder = 10;
    canvas->matchWidthOrHeight = 0.5f;
  }
  uiCanvas_ = ui;
  if (auto* canvas = ui->GetComponent<Engine::Canvas>()) m_scaleFactor = canvas->ScaleFactor();
  for (int i = 0; i < kViewTypeCount; ++i) {
    Engine::Node* layer = ui->Find(kLayerRootNames[i]);
    if (!layer) layer = MakeStretched(ui, kLayerRootNames[i]);
    layerRoots_[static_cast<size_t>(i)] = layer;
    auto type = static_cast<EViewType>(i);
    std::unique_ptr<CanvasLayer> l;
    switch (type) {
      case EViewType::Ground:
      case EViewType::InGame:
      case EViewType::Other:
        l = std::make_unique<OrderCanvasLayer>(layer, 0);
        break;
      case EViewType::Main: {
        auto record = std::make_unique<RecordCanvasLayer>(layer, 1);
        // Looks the view up without creating it, so a view deleted since it was recorded is
        // skipped. The closed view's name is set before Open so that the opening view can already
        // use it.
        record->reopen = [this](const std::string& cls, const std::string& closed) {
          IView* v = FindView(cls);
          if (!v) return;
          v->SetBackFromView(closed);
          v->Open();
        };
        l = std::move(record);
        break;
      }
      default:
        l = std::make_unique<CanvasLayer>(layer, 1);
        break;
    }
    m_CurrentViewDict[type] = std::move(l);
  }
  if (!BannerHandler) BannerHandler = [](bool show) { Common::AppFace::Instance().ShowBanner(show); };
}

void UIMgr::OnDestroy() {
  // Views go with the manager; their trees go with the layer roots.
  m_AllViewDict.clear();
  // Another manager may hold the role, and destroying this one must not clear it.
  if (g_instance.Get() == this) g_instance.Reset();
}

// Values outside 0 to kViewTypeCount - 1 fall back to Main, which keeps the index into layerRoots_
// in bounds.
EViewType UIMgr::Clamp(EViewType type) {
  int i = static_cast<int>(type);
  return i >= 0 && i < kViewTypeCount ? type : EViewType::Main;
}

IView* UIMgr::FindView(const std::string& className) const {
  auto it = m_AllViewDict.find(className);
  return it == m_AllViewDict.end() ? nullptr : it->second.get();
}

// Strips the namespace first: in "Brightvale::Toast" the last "::" is at 10, so the name starts at
// 12 and becomes "Toast", the key used in both maps. The factory is asked only when no such view
// exists yet.
IView* UIMgr::GetView(const std::string& className) {
  // Accept a full name too ("Brightvale::Toast").
  std::string shortName = className.substr(className.rfind("::") == std::string::npos ? 0 : className.rfind("::") + 2);
  if (IView* v = FindView(shortName)) return v;
  auto f = ViewFactories().find(shortName);
  if (f == ViewFactories().end()) {
    Engine::Log::Error("UIMgr.GetView: unknown view class " + className);
    return nullptr;
  }
  auto made = f->second();
  IView* raw = made.get();
  m_AllViewDict[shortName] = std::move(made);
  return raw;
}

// None means either no such view or one without a loaded tree. Open follows the root's own active
// flag, not that of its parents.
EViewState UIMgr::GetState(const std::string& className) const {
  IView* v = FindView(className);
  if (!v || !v->root()) return EViewState::None;
  return v->root()->ActiveSelf() ? EViewState::Open : EViewState::Close;
}

// Expects the short name, since FindView matches exactly. An open view is hidden and gets OnClose
// first, then it leaves its layer, then it gets Destroy; erase comes last because it deletes the
// object v points to. A view without a loaded tree stays registered.
void UIMgr::DelView(const std::string& className) {
  EViewState state = GetState(className);
  if (state == EViewState::None) return;
  IView* v = FindView(className);
  if (state == EViewState::Open) {
    v->root()->SetActive(false);
    v->OnClose();
  }
  if (CanvasLayer* layer = GetLayer(v->ViewType())) layer->Clear(v);
  v->Destroy();
  m_AllViewDict.erase(className);
}

IView* UIMgr::GetLast(EViewType type) const {
  CanvasLayer* l = GetLayer(type);
  return l ? l->GetLast() : nullptr;
}

CanvasLayer* UIMgr::GetLayer(EViewType type) const {
  auto it = m_CurrentViewDict.find(Clamp(type));
  return it == m_CurrentViewDict.end() ? nullptr : it->second.get();
}

void UIMgr::ReportShown(IView* view) {
  Common::AppFace::Instance().Upload("all_interface_show", view->ClassName(), "", "");
}

IView* UIMgr::ShowView(IView* view) {
  ReportShown(view);
  if (ShowHandler) ShowHandler(view);
  CanvasLayer* l = GetLayer(view->ViewType());
  return l ? l->ShowView(view) : nullptr;
}

IView* UIMgr::ShowHome(IView* view) {
  ReportShown(view);
  CanvasLayer* l = GetLayer(view->ViewType());
  if (auto* record = dynamic_cast<RecordCanvasLayer*>(l)) return record->ShowHome(view);
  if (ShowHandler) ShowHandler(view);
  return l ? l->ShowView(view) : nullptr;
}

void UIMgr::CloseView(IView* view) {
  if (CanvasLayer* l = GetLayer(view->ViewType())) l->Remove(view);
  if (CloseHandler) CloseHandler(view);
}

Engine::Node* UIMgr::LoadView(IView* view) {
  Engine::Node* parent = GetCanvasTrans(view->ViewType());
  Engine::Node* tree = ResMgr::Instance().LoadUI(view->Path(), parent);
  if (!tree) {
    Engine::Log::Error(view->ClassName() + " cannot open: no UI template at " + view->Path());
    return nullptr;
  }
  // The indices below hold when the template brings exactly one child, the frame: [frame] becomes
  // [mask, frame], then [mask, frame, blank]. If a part fails to load, an empty stretched node
  // keeps its place.
  if (dynamic_cast<Dialog*>(view)) {
    // [mask, frame, blank]: the dialog code finds the frame at child 1 and the blank at child 2.
    Engine::Node* mask = ResMgr::Instance().LoadTemplate("Common/UI/Mask", tree);
    if (!mask) mask = MakeStretched(tree, "Mask");
    mask->SetAsFirstSibling();
    Engine::Node* blank = ResMgr::Instance().LoadTemplate("Common/UI/Blank", tree);
    if (!blank) blank = MakeStretched(tree, "Blank");
    blank->SetAsLastSibling();
  }
  return tree;
}

Engine::Node* UIMgr::GetCanvasTrans(EViewType type) const {
  return layerRoots_[static_cast<size_t>(Clamp(type))].Get();
}

Engine::Canvas* UIMgr::GetCanvas(EViewType type) const {
  Engine::Node* n = GetCanvasTrans(type);
  return n ? n->GetComponentInParent<Engine::Canvas>() : nullptr;
}

// LoadView parents trees through layerRoots_ while the layer is told its root separately, so both
// must change together.
void UIMgr::SetCanvas(EViewType type, Engine::Node* canvas) {
  layerRoots_[static_cast<size_t>(Clamp(type))] = canvas;
  if (CanvasLayer* l = GetLayer(type)) l->SetCanvas(canvas);
}

void UIMgr::SetCamera(Engine::Camera* camera, float distance) {
  (void)distance;  // screen-space canvases: the plane distance has no meaning here
  camera_ = camera;
}

float UIMgr::CanvasScaleFactor() const {
  if (Engine::Node* ui = uiCanvas_.Get())
    if (auto* c = ui->GetComponent<Engine::Canvas>()) return c->ScaleFactor();
  return m_scaleFactor;
}

void UIMgr::SetToGrey(Engine::Graphic* graphic) {
  if (graphic) graphic->SetGrey(true);
}

void UIMgr::ResetGraphic(Engine::Graphic* graphic) {
  if (graphic) graphic->SetGrey(false);
}

void UIMgr::Update() {
  Engine::Runtime* rt = Engine::Runtime::Current();
  if (rt && rt->GetInput().BackPressed()) {
    // The search stops at the first layer that has a top view, so one press of the back key
    // reaches a single layer.
    for (int i = static_cast<int>(EViewType::Other); i >= static_cast<int>(EViewType::InGame); --i) {
      CanvasLayer* l = GetLayer(static_cast<EViewType>(i));
      if (l && l->GetLast()) {
        l->Back();
        break;
      }
    }
  }
  for (auto& [type, layer] : m_CurrentViewDict) layer->Update();
}

}  // namespace Common::GameCore
