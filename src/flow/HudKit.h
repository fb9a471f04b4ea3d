// The play scene's look: the UI kit's colours, styled labels and images, and the pure parts of
// the HUD (which picture and count a goal shows, how far the star bar is filled), kept apart so
// they can be tested without a screen.
#pragma once

#include <array>
#include <string>

#include "engine/Math.h"
#include "engine/Text.h"

namespace Engine {
class Node;
class Image;
}  // namespace Engine
namespace Tilecraft::Game::Common {
struct Goal;
struct GameState;
}  // namespace Tilecraft::Game::Common

namespace Tilecraft::Game::Scenes::Hud {

// Kit outline shades (docs/ui-art.md): text over art is white with one of these outlines.
inline constexpr Engine::Color kPlum{0x5A / 255.f, 0x21 / 255.f, 0x40 / 255.f, 1};
inline constexpr Engine::Color kPinkOutline{0x9A / 255.f, 0x23 / 255.f, 0x56 / 255.f, 1};
inline constexpr Engine::Color kBlueOutline{0x17 / 255.f, 0x3F / 255.f, 0x8C / 255.f, 1};
inline constexpr Engine::Color kGreenOutline{0x1C / 255.f, 0x6A / 255.f, 0x2A / 255.f, 1};
inline constexpr Engine::Color kGoldOutline{0xA3 / 255.f, 0x5A / 255.f, 0x00 / 255.f, 1};
inline constexpr Engine::Color kRedOutline{0x8A / 255.f, 0x11 / 255.f, 0x28 / 255.f, 1};
// Text straight on a cream body.
inline constexpr Engine::Color kBrown{0x7A / 255.f, 0x3B / 255.f, 0x1E / 255.f, 1};

// A white label with an outline, in a box placed by its anchor corner (the pivot follows it).
Engine::Text* AddText(Engine::Node& parent, const char* name, Engine::Vec2 anchor, Engine::Vec2 size, Engine::Vec2 pos,
                      int fontSize, Engine::Color outline = kPlum,
                      Engine::TextAnchor align = Engine::TextAnchor::MiddleCenter);
// Turns a label into brown text without an outline, for the cream body of a panel.
Engine::Text* OnCream(Engine::Text* text);
// A decorative image (takes no touches); sliced for the kit's 9-slice panels.
Engine::Image* AddImage(Engine::Node& parent, const char* name, const std::string& sprite, Engine::Vec2 anchor,
                        Engine::Vec2 size, Engine::Vec2 pos, bool sliced = false);
// Centres a box on its anchor point (SetAnchoredBox puts the pivot on the anchor).
void CentreOnAnchor(Engine::Node& node);

// The goal's picture: the candy, element, block or collectable itself; a star for a score goal.
std::string GoalIconSprite(const Common::Goal& goal);
// What stands under the picture: how many are still to collect (never below 0), the target of a
// score goal, nothing for the chocolate goal (its picture says it all).
std::string GoalCountText(const Common::Goal& goal, const Common::GameState& state);
// Whether the goal shows its check mark. The chocolate goal counts as done once none is left, even
// before the judge has marked it.
bool GoalShownComplete(const Common::Goal& goal, const Common::GameState& state, bool noChocolateLeft);

// The score bar against the level's three star scores: fill 0..1 (1 at the third star), each
// marker's place along the bar (0..1) and whether it is lit. A threshold <= 0 counts as reached.
struct StarBar {
  float fill = 0;
  std::array<float, 3> marker{};
  std::array<bool, 3> lit{};
};
StarBar ComputeStarBar(int score, const std::array<int, 3>& starScores);

}  // namespace Tilecraft::Game::Scenes::Hud
