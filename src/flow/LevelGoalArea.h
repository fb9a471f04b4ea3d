// The goal area the level dialogs share (level start, retry, out of moves): one pooled goal icon
// per goal that is not a score goal, or the target score alone, on a panel sized for the case.
//
// The nodes, relative to the dialog's root at the given base path: "score_bg" (the panel),
// "score_bg/score_items" (shown with icons) holding "items_trans" (the icons' row) and
// "score_item" (the small score target beside the icons, with "num"), and "score_bg/score_text"
// (shown for a score-only level) holding "score".
#pragma once

#include <string>

#include "engine/Math.h"

namespace Engine {
class Node;
}
namespace Tilecraft::Game::Common {
struct Goal;
struct Level;
}  // namespace Tilecraft::Game::Common

namespace Brightvale::Game {

// The pooled goal icon: "Image" (the picture) and "amount" (the count or "ready_all").
inline constexpr const char* kGoalElementPath = "GoalElement";
// The goal panel sizes: with goal icons, and with the target score alone.
inline constexpr Engine::Vec2 kGoalPanelWithIcons{815.6f, 392.4f};
inline constexpr Engine::Vec2 kGoalPanelScoreOnly{692.2f, 392.4f};

// The goal's picture: the candy, element, block or collectable itself ("Sprites/Game/...").
std::string GoalPicture(const Tilecraft::Game::Common::Goal& goal);
// Fills one goal icon: picture, and the amount (collect goals) or "ready_all" (chocolate) in a
// font of amountSize.
void FillGoalIcon(Engine::Node& icon, const Tilecraft::Game::Common::Goal& goal, int amountSize);

class LevelGoalArea {
 public:
  // Finds the nodes under root + base ("Panel/center/"); misses are logged.
  void Bind(Engine::Node* root, const std::string& base);
  // Hands the old icons back to their pool and lays out the level's goals.
  void Load(const Tilecraft::Game::Common::Level& level);

  Engine::Node* scoreBg = nullptr;
  Engine::Node* scoreItems = nullptr;
  Engine::Node* itemsTrans = nullptr;
  Engine::Node* scoreItem = nullptr;
  Engine::Node* scoreText = nullptr;
  Engine::Node* score = nullptr;
};

}  // namespace Brightvale::Game
