/*
 * Puts a message into the one Toast view and opens it; the static calls differ in where the text
 * comes from and in what analytics is told. ShowToast fills m_message and m_reported before
 * opening, because OnShow reads both. OnShow then starts the shrink afresh, and OnDestroy ends it.
 */
#include "framework/Toast.h"

#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Text.h"
#include "framework/AppFace.h"
#include "framework/ConfigMgr.h"
#include "framework/UIMgr.h"

namespace Brightvale {
namespace {
void ShowToast(const std::string& message, const std::string& reported) {
  auto* ui = Common::GameCore::UIMgr::Instance();
  if (!ui) return;
  auto& toast = ui->GetView<Toast>();
  toast.m_message = message;
  toast.m_reported = reported;
  toast.BaseView::Open();
}
}  // namespace

void Toast::Open(const std::string& key) {
  if (key.empty()) return;
  const std::string text = Common::GameCore::ConfigMgr::Instance().GetMessage(key);
  ShowToast(text, text);
}

void Toast::Open(const std::string& key, const std::vector<Common::FormatArg>& args) {
  if (key.empty()) return;
  const std::string text = Common::GameCore::ConfigMgr::Instance().GetMessageFormat(key, args);
  ShowToast(text, text);
}

void Toast::OpenMsg(const std::string& text) { ShowToast(text, text); }

void Toast::OpenMsg(const std::string& text, const std::string& reported) { ShowToast(text, reported); }

void Toast::Init() {
  Content = Find("Content");
  lb_message = Find<Engine::Text>("Content/lb_message");
}

void Toast::OnShow() {
  Common::AppFace::Instance().Upload("all_toast_show", m_reported, "", "");
  Engine::Node* panel = Content.Get();
  if (Engine::Text* label = lb_message.Get()) {
    // The text is set before PreferredHeight() is read, so the panel is sized for the new message
    // plus 40.
    label->text = m_message;
    if (auto* rect = panel ? panel->GetComponent<Engine::RectTransform>() : nullptr)
      rect->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Vertical, label->PreferredHeight() + 40);
  }
  // An earlier toast may have left the panel at scale 0 or on its way there. Its tween is killed
  // before the scale returns to 1, or it would go on shrinking the new message.
  if (tweener) Engine::Tweens().Kill(tweener);
  tweener = {};
  if (!panel) return;
  panel->localScale = {1, 1, 1};
  tweener = Engine::Tweens().Scale(panel, 0.f, 0.1f).SetDelay(2.f).SetEase(Engine::Ease::InQuart).Handle();
}

void Toast::OnDestroy() {
  if (tweener && Engine::Runtime::Current()) Engine::Tweens().Kill(tweener);
  tweener = {};
}

}  // namespace Brightvale
