// The retry dialog ("UI/RetryDialog", layer SubDialog): the level start dialog with the failed
// headline and a retry button, opened after a lost or abandoned attempt (on the map, or from the
// pause popup over the running level). It reports the attempt it follows.
#pragma once

#include "flow/ReadyDialog.h"

namespace Brightvale::Game {

class RetryDialog : public ReadyDialog {
 public:
  std::string Path() const override { return "UI/RetryDialog"; }
  // Opens on the loaded level, whatever view is on top.
  void Open(const Tilecraft::Game::Common::Level& level);
  void LoadLevelData(const Tilecraft::Game::Common::Level& level) { FillLevel(level); }
  void OnLanguage() override;

 protected:
  std::string LevelTextPath() const override { return "Panel/level/Text"; }
  std::string PlayButtonPath() const override { return "Panel/btn_retry"; }
  std::string PlayMessage() const override { return "retry_retry"; }
  void ReportShown() override;
  bool OffersBoosterGuide() const override { return false; }
};

}  // namespace Brightvale::Game
