// What the desktop host shows on top of the game: the banner strip at the bottom, and one page
// at a time (interstitial, closable after 2 s; rewarded video with its countdown and a close
// button; the native redeem, detail and wheel pages). Drawn on its own canvas above every game
// layer; the page state lives in DesktopHost, this only reflects it each frame.
#pragma once

#include "engine/Node.h"
#include "engine/Weak.h"

namespace Engine {
class Runtime;
class Text;
class Button;
}  // namespace Engine

namespace Brightvale::Desktop {

class DesktopHostPages : public Engine::Behaviour {
 public:
  // Builds the pages under the runtime's persistent root (once; later calls answer the same).
  static DesktopHostPages* Create(Engine::Runtime& runtime);

  void Awake() override;
  void Update() override;

  // The texts shown now (tests, screenshots).
  std::string TitleText() const;
  std::string DetailText() const;
  bool PageVisible() const;
  bool BannerVisible() const;
  // Presses the page's close button.
  void PressClose();

 private:
  Engine::Weak<Engine::Node> banner_, page_, close_;
  Engine::Weak<Engine::Text> title_, detail_, closeLabel_;
  Engine::Weak<Engine::Button> closeButton_;
};

}  // namespace Brightvale::Desktop
