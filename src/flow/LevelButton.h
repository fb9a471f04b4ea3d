// One level node on the map: its picture (current, played or locked), its number, the stars won
// and the chest icon of the level. What it shows is read once, when it is created, from the
// stored progress; the map is rebuilt on every entry, so it never needs refreshing.
#pragma once

#include <array>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/Node.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine
namespace Brightvale {
class UIButton;
}

namespace Tilecraft::Game::Scenes {

class LevelButton : public Engine::Behaviour {
 public:
  enum class State { Current, Played, Locked };

  int numLevel = 0;
  // Pictures (content paths).
  std::string currentButtonSprite, playedButtonSprite, lockedButtonSprite, yellowStarSprite, gift, moneybag;
  // Parts, found under the node by name in Awake: "Button" (buttonImage), "NumBlue", "NumPink",
  // "Stars/Star1".."Star3", "Shine", "GiftIcon".
  Engine::Image* buttonImage = nullptr;
  Engine::Text* numLevelTextBlue = nullptr;
  Engine::Text* numLevelTextPink = nullptr;
  std::array<Engine::Image*, 3> stars{};
  Engine::Node* shineAnimation = nullptr;
  Engine::Image* giftIcon = nullptr;

  // Where the chest icon sits on the current and on a played button (canvas units from the centre).
  static constexpr Engine::Vec2 kCurrentChestOffset{60, -45};
  static constexpr Engine::Vec2 kPlayedChestOffset{75, -15};

  void ReadTemplate(const nlohmann::json& fields);
  void Awake() override;

  // Shows the button for `next`, the player's newest level ("next_level"), with the stored stars
  // ("level_stars_" + numLevel) and the chest type of the level (0 none, 1 chest, 2 cash chest).
  void Show(int next, int storedStars, int chestType);
  State GetState() const { return state_; }

  // The press: a locked button does nothing; otherwise, while the map exists, the level start
  // dialog with a life left, else the lives shop.
  void OnButtonPressed();

 private:
  State state_ = State::Locked;
};

}  // namespace Tilecraft::Game::Scenes
