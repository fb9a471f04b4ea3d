// A sprite drawn in world space at its node's transform. Its size in world units is the sprite's
// pixel size / pixels per unit (times the node's world scale); the sprite's pivot sits at the
// node's position. World sprites are drawn by sorting order, then in node order (depth first),
// through the main camera.
#pragma once

#include <memory>

#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Tween.h"

namespace Engine {

class SpriteRenderer final : public Component, public IAlphaTarget {
 public:
  SpriteRenderer() { alphaTarget_ = this; }
  explicit SpriteRenderer(std::shared_ptr<Sprite> s) : sprite(std::move(s)) { alphaTarget_ = this; }

  std::shared_ptr<Sprite> sprite;  // null draws nothing
  Color color = Color::White();    // tint; alpha is the opacity
  int sortingOrder = 0;            // higher draws on top
  bool flipX = false, flipY = false;
  // When both are > 0, the drawn size in world units instead of the sprite's own.
  Vec2 size;

  // Loads the sprite by content path (a logged miss leaves it null).
  void SetSprite(std::string_view path) { sprite = LoadSprite(path); }
  // Size in the node's local units (before the node's scale); zero without a sprite.
  Vec2 LocalSize() const;
  // Rectangle in the node's local units, pivot at the origin.
  Rect LocalRect() const;
  // Axis-aligned bounds in world units after the node's world transform.
  Rect WorldBounds() const;

  float GetAlpha() const override { return color.a; }
  void SetAlpha(float alpha) override { color.a = alpha; }
};

}  // namespace Engine
