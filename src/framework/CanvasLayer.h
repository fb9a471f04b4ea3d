// The layers of the view manager. Each layer keeps its views in a list (last = top) under one
// layer root node:
//   CanvasLayer        plain: with limit 1 a new view closes the previous top view;
//   OrderCanvasLayer   ordered: views stay open together, drawn and stacked by ascending order();
//   RecordCanvasLayer  the Main layer: plain, plus a history of view classes so closing a page
//                      re-opens the page it was opened from.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Weak.h"
#include "framework/IView.h"

namespace Common::GameCore {

class CanvasLayer {
 public:
  CanvasLayer(Engine::Node* canvas, int limit) : m_limit(limit), m_canvas(canvas) {}
  virtual ~CanvasLayer() = default;

  // Makes the view the layer's top; returns the previous top (the view itself when it already
  // was on top) or null.
  virtual IView* ShowView(IView* view);
  // Appends the view; null when the limit is reached.
  virtual IView* Add(IView* view);
  virtual void Remove(IView* view);
  virtual void Clear(IView* view);
  IView* GetLast() const { return viewList.empty() ? nullptr : viewList.back(); }
  void Back();
  // Per-frame hook of the views that want one.
  void Update();

  bool Contains(const IView* view) const;
  Engine::Node* Canvas() const { return m_canvas.Get(); }
  void SetCanvas(Engine::Node* canvas) { m_canvas = canvas; }

  std::vector<IView*> viewList;

 protected:
  void Erase(const IView* view);
  int m_limit;  // 0 = unlimited
  Engine::Weak<Engine::Node> m_canvas;
};

class OrderCanvasLayer : public CanvasLayer {
 public:
  using CanvasLayer::CanvasLayer;
  IView* ShowView(IView* view) override;
  IView* Add(IView* view) override;
};

class RecordCanvasLayer : public CanvasLayer {
 public:
  using CanvasLayer::CanvasLayer;
  IView* ShowView(IView* view) override;
  void Remove(IView* view) override;
  // Makes the home view the only entry of the history.
  IView* ShowHome(IView* view);

  const std::vector<std::string>& RecordStack() const { return m_recordStack; }
  // Re-opens the page of a class after the page above it closed (set by the manager):
  // (class to re-open, class that closed).
  std::function<void(const std::string&, const std::string&)> reopen;

 private:
  // View class names, top last.
  std::vector<std::string> m_recordStack;
};

}  // namespace Common::GameCore
