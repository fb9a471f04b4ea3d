// The shared base of the plain dialogs that stand in for the level flow's later dialogs (level
// start, out of moves, win, retry, shops, level chest, daily reward): a template with a title, a
// body and buttons, texts from message keys, the "bright_subui_show" report on show. Each stand-in
// lives in its own file and keeps the real dialog's class name and Open call.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "framework/BaseView.h"
#include "host/Statistic.h"

namespace Tilecraft::Game::Scenes {

class StandInDialog : public ::Common::GameCore::SubDialogBase {
 public:
  void OnShow() override;
  void UpdateData(int) override {}
  void OnClose() override {}
  void OnDestroy() override {}
  void OnBack() override { Close(); }

 protected:
  // The tab reported on show; none: nothing is reported.
  virtual std::optional<Brightvale::SubUiTabType> Tab() const { return std::nullopt; }
  // Sets the label at path (under the frame "Panel") to the message of key.
  void SetMessage(const std::string& path, const std::string& key);
  void SetText(const std::string& path, const std::string& text);
  // Wires the button at path (under "Panel").
  void OnButton(const std::string& path, std::function<void()> action);
  // Loads the scene with the colour fade of the tree's SceneTransition at path (under "Panel");
  // without one, a 1 s black fade to scene.
  void LeaveTo(const std::string& path, const std::string& scene);
};

}  // namespace Tilecraft::Game::Scenes
