// The reward vocabulary shared by level chests, star rewards and reward boxes.
#pragma once

namespace Brightvale {

enum class BoxType : int {
  Lollipop = 0,
  Bomb = 1,
  Switch = 2,
  ColorBomb = 3,
  ReplaceWithSpecial = 4,
  ReplaceWithColorBomb = 5,
  AddMoves = 6,
  Coin = 7,
  Cash = 8
};

// One reward of a box or chest: what and how many.
struct StarReward {
  BoxType type = BoxType::Coin;
  int amount = 0;
};

}  // namespace Brightvale
