// The base of everything drawn in a UI tree (Image, Text, invisible hit areas): a colour, an
// opacity that groups multiply, a switch for hit-testing, and a greyed look for disabled controls.
// A graphic needs a RectTransform on its node; one is added on Awake when missing.
#pragma once

#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Tween.h"

namespace Engine {

class RectTransform;
class UiMesh;

class Graphic : public Component, public IAlphaTarget {
 public:
  Graphic() { alphaTarget_ = this; }
  Color color = Color::White();
  bool raycastTarget = true;  // takes part in UI::Raycast
  // Extra tint multiplied at draw time, owned by controls (a pressed button darkens it).
  Color stateTint = Color::White();
  // Seldom changes (a panel, a title): the SDL backend pre-draws it with the world's still layer
  // in frames where nothing that changes is drawn under it, instead of drawing it every frame.
  bool still = false;

  // Desaturated drawing (the disabled look); the colour stays as it is.
  void SetGrey(bool grey) { grey_ = grey; }
  bool IsGrey() const { return grey_; }

  RectTransform* GetRectTransform() const;
  // True when the canvas point hits this graphic (inside its rect by default).
  virtual bool HitTest(Vec2 canvasPoint) const;
  // Writes the graphic's geometry in its local space; drawing reads state and never changes it.
  virtual void Populate(UiMesh& mesh) const { (void)mesh; }

  float GetAlpha() const override { return color.a; }
  void SetAlpha(float alpha) override { color.a = alpha; }

 protected:
  void Awake() override;

 private:
  bool grey_ = false;
};

// A graphic that draws nothing but catches pointer hits (input blockers).
class RaycastArea : public Graphic {};

}  // namespace Engine
