// Keyboard play in the window. On the board the arrow keys move a cursor over the cells; Enter or
// Space picks the piece under it, and then an arrow swaps it toward that neighbour (Enter or
// Space again is a double tap, which fires a special). On the map, in dialogs, on a host page over
// a level and at the tutorial's gift step the arrows move a focus ring between the pressable
// buttons by their places on screen, and Enter or Space presses the focused one. Escape stays the back key the scenes
// already read.
//
// Every action goes in as the pointer events a touch makes (a drag, a tap, a press and release at
// a button's centre, a wheel notch to scroll the map), through the input layer: the rules,
// recordings and replays are those of touch play. The cursor shows after the first key press and
// hides again when the mouse is used; while a replay drives the game it does nothing.
#pragma once

#include <deque>
#include <vector>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Weak.h"

namespace Engine {
class Runtime;
}
namespace Tilecraft::Game::Common {
class GameBoard;
}

namespace App {

class KeyboardNav final : public Engine::Behaviour {
 public:
  enum class Mode { Hidden, Board, Buttons };

  void Awake() override;
  void Update() override;

  Mode CurrentMode() const { return mode_; }
  // The board cursor's cell index (x + y * width) and the picked one (-1: none).
  int CursorCell() const { return cursor_; }
  int PickedCell() const { return picked_; }
  // The button the ring is on; null when none.
  Engine::Node* Focused() const { return focused_.Get(); }
  // The buttons a player can press now, in reading order (rows top-down, then left to right).
  std::vector<Engine::Node*> Buttons() const;

  // A button's centre must be this far inside the screen, in logical pixels.
  static constexpr float kEdgeMargin = 4;

 private:
  void NoteMouse(const Engine::Input& in);
  void Hide();
  bool EnsureCursor(Tilecraft::Game::Common::GameBoard& board);
  void BoardKeys(const Engine::Input& in, Tilecraft::Game::Common::GameBoard& board);
  void ButtonKeys(const Engine::Input& in);
  Engine::Node* DefaultButton(const std::vector<Engine::Node*>& buttons) const;
  void Send(Engine::InputEvent e);
  void Tap(Engine::Vec2 p);
  void PlaceFrame();
  void ShowFrame(Engine::Rect screenRect, bool picked);

  Mode mode_ = Mode::Hidden;
  Engine::Weak<Engine::Node> frame_;
  Engine::Weak<Engine::Node> focused_;
  Engine::Weak<Tilecraft::Game::Common::GameBoard> board_;
  int cursor_ = -1, picked_ = -1;
  int refocusWait_ = 0;                    // frames until a lost focus is looked for again
  std::deque<Engine::InputEvent> outbox_;  // waiting to go in, one a frame
  std::deque<Engine::InputEvent> sent_;    // gone in, told apart from the mouse's when applied
};

// Adds the keyboard navigation under the runtime's persistent root, once; returns it.
KeyboardNav* StartKeyboardNav(Engine::Runtime& rt);

}  // namespace App
