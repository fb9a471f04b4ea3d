#include "framework/CanvasLayer.h"

#include <algorithm>

#include "engine/Node.h"

namespace Common::GameCore {

bool CanvasLayer::Contains(const IView* view) const {
  return std::find(viewList.begin(), viewList.end(), view) != viewList.end();
}

void CanvasLayer::Erase(const IView* view) { std::erase(viewList, view); }

IView* CanvasLayer::ShowView(IView* view) {
  IView* last = GetLast();
  if (last == view) return view;
  if (last) {
    // Out of the list first, so the closing view's own Remove finds nothing left to do.
    Erase(last);
    last->Hide();
  }
  Erase(view);
  Add(view);
  return last;
}

IView* CanvasLayer::Add(IView* view) {
  if (m_limit > 0 && static_cast<int>(viewList.size()) >= m_limit) return nullptr;
  viewList.push_back(view);
  return view;
}

void CanvasLayer::Remove(IView* view) { Erase(view); }

void CanvasLayer::Clear(IView* view) { Erase(view); }

void CanvasLayer::Back() {
  if (IView* last = GetLast()) last->Back();
}

void CanvasLayer::Update() {
  auto views = viewList;  // a view's Update may open or close views
  for (IView* v : views)
    if (Contains(v) && v->NeedUpdate()) v->Update();
}

IView* OrderCanvasLayer::ShowView(IView* view) {
  IView* last = GetLast();
  // A view already in the list keeps its place: its order decides it, not the time of opening.
  if (last != view && !Contains(view)) Add(view);
  // Show() drew the view on top of its layer root; put every view back in list order.
  for (IView* v : viewList)
    if (Engine::Node* r = v->root(); r && r->Parent() == m_canvas.Get()) r->SetAsLastSibling();
  return last;
}

IView* OrderCanvasLayer::Add(IView* view) {
  auto it = std::find_if(viewList.begin(), viewList.end(), [&](IView* v) { return v->order() > view->order(); });
  if (it == viewList.end()) {
    viewList.push_back(view);
    return view;
  }
  Engine::Node* above = (*it)->root();
  Engine::Node* mine = view->root();
  if (above && mine && above->Parent() == mine->Parent()) {
    int index = above->GetSiblingIndex();
    if (mine->GetSiblingIndex() < index) --index;  // moving down past itself
    mine->SetSiblingIndex(index);
  }
  viewList.insert(it, view);
  return view;
}

IView* RecordCanvasLayer::ShowView(IView* view) {
  std::string cls = view->ClassName();
  if (m_recordStack.empty()) {
    view->SetOpenFromView("");
    m_recordStack.push_back(cls);
  } else if (m_recordStack.back() != cls) {
    view->SetOpenFromView(m_recordStack.back());
    view->SetBackFromView("");
    m_recordStack.push_back(cls);
  }
  return CanvasLayer::ShowView(view);
}

void RecordCanvasLayer::Remove(IView* view) {
  Erase(view);
  std::string cls = view->ClassName();
  if (m_recordStack.size() >= 2 && m_recordStack.back() == cls) {
    m_recordStack.pop_back();
    // The page below is re-opened through its own Open, found by class among the views that
    // were shown on this layer; the manager resolves the class.
    if (reopen) reopen(m_recordStack.back(), cls);
  }
}

IView* RecordCanvasLayer::ShowHome(IView* view) {
  // A home page re-opened by the history already knows the page it came back from; the top of
  // the history is then itself.
  if (!m_recordStack.empty() && m_recordStack.back() != view->ClassName()) view->SetBackFromView(m_recordStack.back());
  m_recordStack.clear();
  return ShowView(view);
}

}  // namespace Common::GameCore
