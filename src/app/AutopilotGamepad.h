// The autopilot's gamepad hand: it presses what the autopilot chose with synthetic gamepad
// buttons, the way a player with a controller would. To press a button it walks the focus ring
// there with the d-pad and presses A; to make a move it walks the board cursor to the piece,
// picks it with A and pushes the d-pad toward its neighbour (or A again for a double tap). Every
// press goes through the backend's gamepad road (SDL's event queue in the window), then the
// keyboard navigation, then the input layer. A target the ring or cursor cannot reach within a
// bounded number of steps is pressed by touch instead, and counted.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "board/LevelBot.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Weak.h"

namespace Engine {
class Node;
class Runtime;
}  // namespace Engine

namespace App {

class KeyboardNav;

class AutopilotGamepad {
 public:
  explicit AutopilotGamepad(KeyboardNav& nav) : nav_(nav) {}

  void PressButton(Engine::Node& target);
  void PlayMove(const LevelCheck::BotMove& move);
  // True while a press or a move is under way.
  bool Busy() const { return button_.Get() != nullptr || move_.has_value() || !touch_.empty(); }
  // One step every kStepSeconds: a d-pad press, A, or one event of a touch fallback.
  void Step(Engine::Runtime& rt);
  // Targets that had to be touched because the ring or the cursor did not reach them.
  int Fallbacks() const { return fallbacks_; }
  // Gamepad buttons pushed so far.
  int Pushed() const { return pushed_; }

  // Time between two presses: the navigation reads one a frame and sends its taps over frames.
  static constexpr double kStepSeconds = 0.12;
  static constexpr int kMaxSteps = 40;

 private:
  void Push(Engine::Runtime& rt, Engine::PadButton b);
  void StepButton(Engine::Runtime& rt);
  void StepMove(Engine::Runtime& rt);
  void TouchInstead(const std::string& what, Engine::Vec2 from, std::optional<Engine::Vec2> to);

  KeyboardNav& nav_;
  Engine::Weak<Engine::Node> button_;
  std::optional<LevelCheck::BotMove> move_;
  std::deque<Engine::InputEvent> touch_;
  Engine::Node* lastFocus_ = nullptr;
  bool otherAxis_ = false;
  int steps_ = 0;
  int fallbacks_ = 0;
  int pushed_ = 0;
  double nextStep_ = 0;
};

}  // namespace App
