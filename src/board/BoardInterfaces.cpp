/*
 * Hands out one shared instance per interface, built on the first call and kept until the program
 * ends; they hold no state, so several boards can share them.
 */
#include "board/BoardInterfaces.h"

namespace Tilecraft::Game::Common {

IGameScene& NullGameScene() {
  static IGameScene none;
  return none;
}
IGameUi& NullGameUi() {
  static IGameUi none;
  return none;
}
IBoosterBar& NullBoosterBar() {
  static IBoosterBar none;
  return none;
}
IGiftButton& NullGiftButton() {
  static IGiftButton none;
  return none;
}
IGuideControl& AllowAllGuideControl() {
  static IGuideControl all;
  return all;
}
ISoundManager& SilentSoundManager() {
  static ISoundManager none;
  return none;
}

}  // namespace Tilecraft::Game::Common
