// Group switches for a UI subtree: alpha multiplies into every graphic below, interactable turns
// controls off, blocksRaycasts false lets hits pass through. ignoreParentGroups stops the
// groups above from counting.
#pragma once

#include "engine/Node.h"
#include "engine/Tween.h"

namespace Engine {

class CanvasGroup : public Component, public IAlphaTarget {
 public:
  CanvasGroup() { alphaTarget_ = this; }
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  float GetAlpha() const override { return alpha; }
  void SetAlpha(float a) override { alpha = a; }

  // Product of the alphas of the enabled groups on the node and above it.
  static float GroupAlpha(const Node* node);
  // False when an enabled group on the node or above says not interactable.
  static bool GroupAllowsInteraction(const Node* node);
  // False when an enabled group on the node or above lets hits through.
  static bool GroupBlocksRaycasts(const Node* node);
};

}  // namespace Engine
