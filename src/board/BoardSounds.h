// The clips the board plays by name through its ISoundManager. The app registers them with the
// core sound manager (framework/SoundManager.h: AddSounds(BoardSoundNames())) and hands the board
// an ISoundManager that forwards PlaySound to it.
#pragma once

#include <string>
#include <vector>

namespace Tilecraft::Game::Common {

inline const std::vector<std::string>& BoardSoundNames() {
  static const std::vector<std::string> names = {
      "CandyMatch",  "Honey",     "Syrup",     "Ice",            "Chocolate", "ChocolateExpand", "Marshmallow",
      "Collectable", "LineVerticalHorizontal", "CandyWrap", "ColorBomb", "ComplimentText", "Error", "BoosterAward"};
  return names;
}

}  // namespace Tilecraft::Game::Common
