// The rectangle of a UI node, placed inside its parent's rectangle by anchors, in canvas units
// (the canvas's reference pixels) with y up and the origin at the canvas's lower-left corner.
//
//   anchorMin / anchorMax   corners of the anchor box, as fractions of the parent's rectangle
//   pivot                   the rect's own origin, as a fraction of its size
//   sizeDelta               size beyond the anchor box (the size itself when the anchors meet)
//   anchoredPosition        pivot's offset from the anchor reference point
//
// The node's localPosition is added on top of anchoredPosition (so a move tween slides a panel
// from its laid-out place and back to 0), and localScale / localRotation turn and scale the rect
// about its pivot. Layout is computed on demand from the current values, so it works headless and
// needs no layout pass. A node without a RectTransform inside a UI tree keeps its parent's rect.
#pragma once

#include "engine/Math.h"
#include "engine/Node.h"

namespace Engine {

class Canvas;

class RectTransform : public Component {
 public:
  enum class Axis { Horizontal, Vertical };

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  Vec2 anchoredPosition;

  // Edges relative to the anchor box corners (offsetMin = lower-left, offsetMax = upper-right).
  Vec2 OffsetMin() const;
  Vec2 OffsetMax() const;
  void SetOffsetMin(Vec2 offset);
  void SetOffsetMax(Vec2 offset);
  // Anchors to the parent's whole rect with the given insets (0 = same rect as the parent).
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
  // Sets the size along one axis keeping the anchors (sizeDelta adjusted).
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Fixed-size rect anchored at one point of the parent (anchors and pivot both at it).
  void SetAnchoredBox(Vec2 anchor, Vec2 size, Vec2 position = {});

  // The rect in its own local space, pivot at the origin (Unity's rect).
  Rect GetRect() const;
  Vec2 Size() const {
    Rect r = GetRect();
    return {r.w, r.h};
  }
  // Parent's rect in the parent's local space (the canvas size for a canvas's direct child).
  Rect ParentRect() const;
  // Local space -> canvas space (anchors, offsets, the nodes' scale and rotation up to the canvas).
  Affine LocalToCanvas() const;
  // Axis-aligned bounds of the rect in canvas units.
  Rect GetWorldRect() const;
  // The four corners in canvas units: lower-left, upper-left, upper-right, lower-right.
  void GetWorldCorners(Vec2 out[4]) const;
  // True when the canvas point lies inside the (possibly turned) rect.
  bool ContainsCanvasPoint(Vec2 canvasPoint) const;
  // Rect bounds in logical screen pixels (origin top-left, y down).
  Rect GetScreenRect() const;
  // The canvas this rect belongs to (its own or the nearest above); null outside a UI tree.
  Canvas* GetCanvas() const;

  // Layout of any node inside a UI tree: its local rect and its map to canvas space.
  static Rect NodeRect(const Node* node);
  static Affine NodeToCanvas(const Node* node);
  // The local transform of a UI node inside a parent rect (what NodeToCanvas chains).
  static Affine LocalLayout(const Node* node, const Rect& parentRect);
};

}  // namespace Engine
