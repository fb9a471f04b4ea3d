// The clips the board plays by name through its ISoundManager. The app registers them with the
// core sound manager (framework/SoundManager.h: AddSounds(BoardSoundNames())) and hands the board
// an ISoundManager that forwards PlaySound to it.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "board/BoardInterfaces.h"

namespace Tilecraft::Game::Common {

inline const std::vector<std::string>& BoardSoundNames() {
  static const std::vector<std::string> names = {"CandyMatch",  "Honey",       "Syrup",
                                                 "Ice",         "Chocolate",   "ChocolateExpand",
                                                 "Marshmallow", "Collectable", "LineVerticalHorizontal",
                                                 "CandyWrap",   "ColorBomb",   "ComplimentText",
                                                 "Error",       "BoosterAward"};
  return names;
}

// Hands the board's sounds to a player the board cannot include. The app connects the core sound
// manager with one line:
//   ForwardingSoundManager sounds([](const std::string& n, bool loop) {
//     Tilecraft::Core::SoundManager::Instance().PlaySound(n, loop); });
class ForwardingSoundManager : public ISoundManager {
 public:
  using Player = std::function<void(const std::string& name, bool loop)>;
  explicit ForwardingSoundManager(Player player = {}) : player_(std::move(player)) {}
  void SetPlayer(Player player) { player_ = std::move(player); }
  void PlaySound(const std::string& name, bool loop = false) override {
    if (player_) player_(name, loop);
  }

 private:
  Player player_;
};

}  // namespace Tilecraft::Game::Common
