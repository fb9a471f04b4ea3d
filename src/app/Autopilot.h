// --autopilot: plays the whole game through its real scenes as a player would. On the board it
// drags and double-taps through the input layer with the level checker's bot choosing the move;
// on every popup, dialog and scene it presses the button the screen registered with
// Framework::AutopilotButtons, also through the input layer (a press at the button's centre).
// Headless it runs on the virtual clock as fast as the machine allows; in the window it plays
// visibly. It never calls the board or a button handler itself. With the gamepad hand it presses
// the same choices with synthetic gamepad buttons instead (AutopilotGamepad.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Engine {
class Runtime;
}

namespace App {

struct AutopilotFigures {
  int levelsStarted = 0;
  int wins = 0;
  int losses = 0;
  int moves = 0;
  int presses = 0;
  int stuckBacks = 0;        // back key pressed on a screen with nothing to press
  int gamepadButtons = 0;    // synthetic gamepad presses (the gamepad hand)
  int gamepadFallbacks = 0;  // targets the gamepad did not reach, touched instead
  std::map<std::string, int> pressesByScreen;
  std::map<std::string, int> backsByScreen;  // the screens it left by the back key
};

// Registers the app's own screens (the game scene, the host's pages) and the game flow's, and starts the
// driver on the runtime's persistent root. seed: the bot's own random generator.
// How the autopilot presses: touches (pointer events) or a gamepad's buttons.
enum class AutopilotHand { Touch, Gamepad };
void StartAutopilot(Engine::Runtime& rt, uint64_t seed, AutopilotHand hand = AutopilotHand::Touch);
// What the driver did so far (zeros when it was not started).
const AutopilotFigures& GetAutopilotFigures();
// The figures as one JSON line.
std::string AutopilotSummary(double seconds);

}  // namespace App
