// Small null-safe setters the level dialogs share: a missing node (already logged by the lookup)
// is skipped.
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Text.h"
#include "framework/BaseView.h"
#include "framework/UIButton.h"

namespace Brightvale::Game {

inline void SetNodeText(Engine::Node* node, const std::string& text) {
  if (!node) return;
  if (auto* t = node->GetComponent<Engine::Text>()) t->text = text;
}
// The text at path below parent.
inline void SetChildText(Engine::Node* parent, const std::string& path, const std::string& text) {
  if (auto* t = Common::GameCore::BaseView::Find<Engine::Text>(parent, path)) t->text = text;
}
inline void SetShown(Engine::Node* node, bool shown) {
  if (node) node->SetActive(shown);
}
inline void SetShown(UIButton* button, bool shown) {
  if (button) button->GetNode()->SetActive(shown);
}
inline bool IsShown(const Engine::Node* node) { return node && node->ActiveSelf(); }

}  // namespace Brightvale::Game
