// What a player faces: the open screens from the top down (views above the scene's popups, the
// popups, the lower views, the scene itself) and whether a button can be pressed. Shared by the
// autopilot and the keyboard navigation, so both see the same screens.
#pragma once

#include <string>
#include <vector>

namespace Engine {
class Node;
class Runtime;
}  // namespace Engine

namespace App {

struct Screen {
  std::string name;  // the AutopilotButtons name: view class, popup root or scene
  Engine::Node* root = nullptr;
  bool blocking = false;  // covers what lies below it (a dialog or popup)
};

std::vector<Screen> VisibleScreens(Engine::Runtime& rt);

// Active, interactable, and not a greyed kit button.
bool Pressable(Engine::Node* node);

}  // namespace App
