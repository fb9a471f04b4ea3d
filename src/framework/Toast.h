// The short message pop-up ("Common/UI/Toast", layer Toast): shows a text for two seconds, then
// shrinks away. A new toast restarts the two seconds.
#pragma once

#include <string>
#include <vector>

#include "engine/Tween.h"
#include "framework/BaseView.h"
#include "framework/TextFormat.h"

namespace Engine {
class Text;
class RectTransform;
}  // namespace Engine

namespace Brightvale {

class Toast : public Common::GameCore::BaseView {
 public:
  // The message of a key (nothing for an empty key), the same as a format, or a raw text.
  static void Open(const std::string& key);
  static void Open(const std::string& key, const std::vector<Common::FormatArg>& args);
  static void OpenMsg(const std::string& text);
  // A text in the player's language whose analytics event names the fixed English text instead.
  static void OpenMsg(const std::string& text, const std::string& reported);

  std::string Path() const override { return "Common/UI/Toast"; }
  Common::GameCore::EViewType ViewType() const override { return Common::GameCore::EViewType::Toast; }
  void Init() override;
  void OnShow() override;
  void UpdateData(int) override {}
  void OnClose() override {}
  void OnDestroy() override;

  const std::string& Message() const { return m_message; }
  Engine::Node* ContentNode() const { return Content.Get(); }

  Engine::Weak<Engine::Node> Content;
  Engine::Weak<Engine::Text> lb_message;
  std::string m_message;
  std::string m_reported;  // what "all_toast_show" names: the message, or its fixed English text
  Engine::TweenHandle tweener;
  // Using the view's own Open: the static Open(key) above hides it.
  using BaseView::Open;
};

}  // namespace Brightvale
