// The game scene's popups: the pause popup (ExitGamePopup) and the board's banners, which close
// themselves: "Popups/SpecialCandiesAwardPopup" (the end-of-level bonus, 1.5 s),
// "Popups/RegenLevelPopup" (a stuck board is reshuffled, 3 s, its dots counting every 0.4 s) and
// "Popups/NoMovesPopup" (the limit ran out: slides in, holds and slides out, 1.5 s in all). Their
// templates carry these components.
#pragma once

#include "engine/Sequence.h"
#include "flow/BaseScene.h"

namespace Engine {
class TemplateRegistry;
class Text;
}  // namespace Engine

namespace Tilecraft::Game::Scenes {

class ExitGamePopup : public Core::Popup {
 public:
  void Start() override;
  void OnQuit();
  void OnRetry();
};

// A banner that closes itself a fixed time after it opened.
class TimedBanner : public Core::Popup {
 public:
  double closeAfter = 1.5;
  void Start() override;

 protected:
  virtual Engine::Sequence Run();
};

class SpecialCandiesAwardPopup : public TimedBanner {
 public:
  void Start() override;
};

// "Bg/Text" reads "buy_moves_title"; "Bg" slides to y 0 in 0.5 s, waits 0.5 s, slides to y -1400
// in 0.5 s, then the popup closes.
class NoMovesPopup : public Core::Popup {
 public:
  static constexpr float kSlideSeconds = 0.5f;
  static constexpr float kHoldSeconds = 0.5f;
  static constexpr float kOutY = -1400;

  void Start() override;
};

// Tells the player the board has no move left after the reshuffles; the retry dialog follows.
class BoardStuckPopup : public TimedBanner {
 public:
  BoardStuckPopup() { closeAfter = 2; }
  void Start() override;
};

class RegenLevelPopup : public TimedBanner {
 public:
  RegenLevelPopup() { closeAfter = 3; }
  static constexpr double kDotSeconds = 0.4;

 protected:
  Engine::Sequence Run() override;
};

// Tells the autopilot the buttons of the game flow's screens (the game scene's popups, the
// level dialogs and shops, the reward dialogs, the map's top bar).
void RegisterFlowAutopilotButtons();

// Registers the game flow's template components (the popups above, SceneTransition).
void RegisterFlowComponents(Engine::TemplateRegistry& registry);

}  // namespace Tilecraft::Game::Scenes
