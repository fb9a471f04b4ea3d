// World hit tests: a TouchArea is a box on a node (size and offset in the node's local units,
// turned with the node); Physics2D::OverlapPoint finds what lies under a world point.
#pragma once

#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Node.h"

namespace Engine {

class TouchArea : public Component {
 public:
  TouchArea() = default;
  TouchArea(Vec2 size_, Vec2 offset_ = {}) : size(size_), offset(offset_) {}
  ~TouchArea() override;
  Vec2 size{1, 1};  // local units
  Vec2 offset;      // centre of the box from the node's origin, local units

  // True when the world point lies inside the box.
  bool OverlapPoint(Vec2 world) const;

  // The areas that are active and enabled now (hit tests look only at these).
  static const std::vector<TouchArea*>& Live();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // Place in the live list (-1: not in it), so leaving it costs no search: pieces come and go
  // with every explosion and refill.
  int liveIndex_ = -1;
};

namespace Physics2D {

// The top-most node whose active TouchArea contains the world point: highest sorting order of the
// node's SpriteRenderer (its own, else the highest below it), then the later one in node order.
// With a tag, only nodes with that tag count. Searches the active scene and the persistent nodes.
// nullptr when nothing is hit.
Node* OverlapPoint(Vec2 world, std::string_view tag = "");
// Every node hit, top-most first.
std::vector<Node*> OverlapPointAll(Vec2 world, std::string_view tag = "");

}  // namespace Physics2D

}  // namespace Engine
