#include "flow/MapScrollRect.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/Graphic.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Template.h"
#include "engine/UI.h"

namespace Tilecraft::Game::Scenes {

using Engine::RectTransform;
using Engine::Vec2;

void MapScrollRect::ReadTemplate(const nlohmann::json& f) {
  using Engine::TemplateFields::Read;
  Read(f, "content", contentPath);
  Read(f, "vertical", vertical);
  Read(f, "decelerationRate", decelerationRate);
  Read(f, "wheelStep", wheelStep);
  Read(f, "dragThreshold", dragThreshold);
}

void MapScrollRect::Awake() {
  view_ = GetNode()->GetComponent<RectTransform>();
  Engine::Node* c = GetNode()->Find(contentPath);
  content_ = c ? c->GetComponent<RectTransform>() : nullptr;
  if (!content_)
    Engine::Log::Error("MapScrollRect: no content rect \"" + contentPath + "\" under " + GetNode()->Path());
}

float MapScrollRect::MaxY() const { return view_ ? -view_->Size().y / 2 : 0; }

float MapScrollRect::MinY() const {
  if (!view_ || !content_) return 0;
  return std::min(MaxY(), view_->Size().y / 2 - content_->Size().y);
}

float MapScrollRect::Position() const { return content_ ? content_->anchoredPosition.y : 0; }

void MapScrollRect::SetPosition(float y) {
  if (!content_) return;
  content_->anchoredPosition.y = std::clamp(y, MinY(), MaxY());
  velocity_ = 0;
  UpdateVisibleStrips();
}

void MapScrollRect::Move(float dy) {
  float before = content_->anchoredPosition.y;
  float after = std::clamp(before + dy, MinY(), MaxY());
  content_->anchoredPosition.y = after;
  if (after != before + dy) velocity_ = 0;  // an end stops the glide
}

bool MapScrollRect::PressIsOnMap(Vec2 screen) const {
  // Only a press that lands on the map itself (its strips or buttons), not on a bar, a popup or a
  // dialog drawn over it.
  if (!view_ || !view_->GetScreenRect().Contains(screen)) return false;
  Engine::Graphic* hit = Engine::UI::Raycast(screen);
  return hit && hit->GetNode()->IsDescendantOf(GetNode());
}

void MapScrollRect::Update() {
  if (!content_ || !view_) return;
  Engine::Runtime* rt = Engine::Runtime::Current();
  const Engine::Input& in = rt->GetInput();
  const float dt = static_cast<float>(rt->Time().unscaledDeltaTime);
  if (!vertical) {
    pressed_ = dragging_ = false;
    velocity_ = 0;
    return;
  }
  if (in.GetMouseButtonDown() && PressIsOnMap(in.MousePosition())) {
    pressed_ = true;
    dragging_ = false;
    pressAt_ = last_ = in.MousePosition();
    velocity_ = 0;
  }
  if (pressed_ && in.GetMouseButton()) {
    Vec2 p = in.MousePosition();
    if (!dragging_ && std::fabs(p.y - pressAt_.y) > dragThreshold) {
      dragging_ = true;
      last_ = p;
      // The press is now a drag: the button it began on must not fire on release.
      if (auto* es = Engine::EventSystem::Current()) es->CancelPress();
    }
    if (dragging_) {
      // Screen y grows downwards, canvas y upwards: dragging down pulls the map down.
      float dy = -(p.y - last_.y);
      Move(dy);
      if (dt > 0) {
        float v = dy / dt;
        velocity_ = velocity_ * 0.4f + v * 0.6f;  // smooth out uneven mouse events
      }
      last_ = p;
    }
  } else if (pressed_) {
    pressed_ = dragging_ = false;
  }
  if (float wheel = in.WheelDelta(); wheel != 0 && view_->GetScreenRect().Contains(in.MousePosition())) {
    // A notch turned away scrolls towards the top of the map. The push is sized so the glide
    // covers about wheelStep: a glide from v covers v / ln(1 / rate).
    velocity_ += -wheel * wheelStep * std::log(1 / std::max(0.01f, decelerationRate));
  }
  if (!dragging_ && velocity_ != 0 && dt > 0) {
    Move(velocity_ * dt);
    velocity_ *= std::pow(decelerationRate, dt);
    if (std::fabs(velocity_) < 1) velocity_ = 0;
  }
  UpdateVisibleStrips();
}

void MapScrollRect::UpdateVisibleStrips() {
  if (!content_ || !view_) return;
  // The view shows content y from -pos - h/2 to -pos + h/2 (content y from its foot). The strips'
  // pictures are always drawn (the mask clips them for free, and their textures stay made); the
  // buttons standing on a strip ("Stops<k>", drawn after every picture) more than half a screen
  // away are switched off.
  const float h = view_->Size().y;
  const float low = -Position() - h, high = -Position() + h;
  for (const auto& child : content_->GetNode()->Children()) {
    if (child->Name().rfind("Stops", 0) != 0) continue;
    auto* r = child->GetComponent<RectTransform>();
    if (!r) continue;
    float y0 = r->anchoredPosition.y, y1 = y0 + r->Size().y;
    bool on = y1 >= low && y0 <= high;
    for (const auto& item : child->Children())
      if (item->ActiveSelf() != on) item->SetActive(on);
  }
}

}  // namespace Tilecraft::Game::Scenes
