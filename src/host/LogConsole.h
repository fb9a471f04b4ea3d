// The on-screen log console the host can switch on ("GameLog" > 0): the last log lines in a
// translucent strip at the top of the screen, above the game, letting every press through.
#pragma once

#include "engine/Node.h"
#include "engine/Weak.h"

namespace Engine {
class Runtime;
class Text;
}  // namespace Engine

namespace Brightvale {

class LogConsole : public Engine::Behaviour {
 public:
  static constexpr size_t kShownLines = 14;
  // Shows the console on the runtime (made once under its persistent root) or hides it.
  static void Show(Engine::Runtime& runtime, bool show);
  static bool IsShown(Engine::Runtime& runtime);

  void Awake() override;
  void Update() override;
  std::string ShownText() const;

 private:
  Engine::Weak<Engine::Text> text_;
};

}  // namespace Brightvale
