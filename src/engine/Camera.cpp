/*
 * Maps between world units and screen pixels around the camera node's position, and picks the main
 * camera. Every camera adds itself to a shared registry when constructed and leaves it when
 * destroyed, so Main sees only live ones, in construction order.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/Runtime.h"

namespace Engine {
namespace {
std::vector<Camera*>& Registry() {
  static std::vector<Camera*> cameras;
  return cameras;
}
}  // namespace

Camera::Camera() { Registry().push_back(this); }
Camera::~Camera() { std::erase(Registry(), this); }

Camera* Camera::Main() {
  Camera* first = nullptr;
  for (Camera* c : Registry()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (c->GetNode()->CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

Vec2 Camera::ScreenSize() const {
  if (Runtime* rt = Runtime::Current()) return rt->ScreenSize();
  return {720, 1280};
}

float Camera::PixelsPerUnit() const {
  // A zero or negative size is replaced by a tiny one to keep the division valid. At size 5 on a
  // 1280 pixel high screen the result is 128.
  float half = orthographicSize > 0 ? orthographicSize : 1e-3f;
  return ScreenSize().y * 0.5f / half;
}

Vec2 Camera::WorldToScreen(Vec2 world) const {
  Vec2 screen = ScreenSize();
  Vec2 c = GetNode() ? GetNode()->WorldPosition().xy() : Vec2{};
  float ppu = PixelsPerUnit();
  return {screen.x * 0.5f + (world.x - c.x) * ppu, screen.y * 0.5f - (world.y - c.y) * ppu};
}

Vec3 Camera::ScreenToWorld(Vec2 p) const {
  Vec2 screen = ScreenSize();
  Vec2 c = GetNode() ? GetNode()->WorldPosition().xy() : Vec2{};
  float ppu = PixelsPerUnit();
  return {c.x + (p.x - screen.x * 0.5f) / ppu, c.y - (p.y - screen.y * 0.5f) / ppu, 0};
}

Rect Camera::WorldViewRect() const {
  Vec2 screen = ScreenSize();
  float ppu = PixelsPerUnit();
  Vec2 c = GetNode() ? GetNode()->WorldPosition().xy() : Vec2{};
  float w = screen.x / ppu, h = screen.y / ppu;
  // World y points up, so the rect's y is its bottom edge.
  return {c.x - w / 2, c.y - h / 2, w, h};
}

}  // namespace Engine
