// What the desktop host shows on top of the game: the banner strip at the bottom, and one page
// at a time (interstitial, closable after 2 s; rewarded video with its countdown and a skip
// button; the redeem page; the bonus page). Each is a template under content/UI/Host/ drawn on a
// canvas above every game layer; the state lives in DesktopHost (and its HostRedeem), this only
// reflects it each frame and wires the buttons.
//
// Node paths below the pages' node: Banner, Page (Title, Detail, Close), RedeemPage/Panel
// (btn_close, btn_retry, Body/Balance/Cash, Body/Balance/Coins, Body/Item1..3 with Name, Price,
// btn_redeem, Body/Status), BonusPage/Panel (btn_close, btn_redeem, Body/Item1..3, Body/Status).
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Weak.h"

namespace Engine {
class Runtime;
}  // namespace Engine

namespace Brightvale::Desktop {

class DesktopHostPages : public Engine::Behaviour {
 public:
  static constexpr int kItems = 3;

  // Builds the pages under the runtime's persistent root (once; later calls answer the same).
  static DesktopHostPages* Create(Engine::Runtime& runtime);

  void Awake() override;
  void Update() override;

  // The texts shown now (tests, screenshots): the advertisement or video page's title and line,
  // the redeem or bonus page's status line.
  std::string TitleText() const;
  std::string DetailText() const;
  std::string StatusText() const;
  bool PageVisible() const;
  bool BannerVisible() const;
  // Presses the close button of the page shown.
  void PressClose();

 private:
  void ShowRedeem(Engine::Node& page, bool withButtons);
  Engine::Weak<Engine::Node> banner_, page_, redeem_, bonus_;
  int shownPage_ = -1;  // HostPage of the last frame; the currency is read again on a new page
  std::string symbol_;
};

}  // namespace Brightvale::Desktop
