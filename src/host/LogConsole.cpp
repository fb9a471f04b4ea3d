/*
 * Builds a text strip under the runtime's persistent root and refills it every update from the
 * lines PlatformToGame collects. Show finds the node by name, creates it on the first request and
 * afterwards only switches it on or off, so the same strip is reused.
 */
#include "host/LogConsole.h"

#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Text.h"
#include "host/PlatformToGame.h"

namespace Brightvale {

void LogConsole::Show(Engine::Runtime& runtime, bool show) {
  Engine::Node* node = runtime.PersistentRoot().Find("LogConsole");
  if (!node) {
    // Hiding a console that was never made creates nothing.
    if (!show) return;
    node = runtime.PersistentRoot().CreateChild("LogConsole");
    node->AddComponent<LogConsole>();
  }
  node->SetActive(show);
}

bool LogConsole::IsShown(Engine::Runtime& runtime) {
  Engine::Node* node = runtime.PersistentRoot().Find("LogConsole");
  return node && node->ActiveSelf();
}

void LogConsole::Awake() {
  Engine::Node* root = GetNode();
  root->AddComponent<Engine::Canvas>()->sortingOrder = 30100;  // above the host's own pages
  root->AddComponent<Engine::RectTransform>();
  auto* strip = root->CreateChild("Strip");
  auto* rect = strip->AddComponent<Engine::RectTransform>();
  // Anchored at the top centre, 720 wide and 420 high.
  rect->SetAnchoredBox({0.5f, 1.0f}, {720, 420});
  auto* image = strip->AddComponent<Engine::Image>();
  image->color = {0, 0, 0, 0.6f};
  // Keeps the strip's image from taking presses meant for the game beneath.
  image->raycastTarget = false;
  auto* textNode = strip->CreateChild("Lines");
  textNode->AddComponent<Engine::RectTransform>()->Stretch(12, 8, 12, 8);
  auto* text = textNode->AddComponent<Engine::Text>();
  text->fontSize = 20;
  text->bold = false;
  text->richText = false;  // log lines are shown as they are
  text->color = {0.85f, 1.0f, 0.85f, 1};
  text_ = text;
}

void LogConsole::Update() {
  // Empty until Awake has built the text, or once the text is destroyed.
  auto* text = text_.Get();
  if (!text) return;
  const auto& lines = PlatformToGame::Instance().ConsoleLines();
  size_t first = lines.size() > kShownLines ? lines.size() - kShownLines : 0;
  std::string shown;
  for (size_t i = first; i < lines.size(); ++i) {
    if (!shown.empty()) shown += '\n';
    shown += lines[i];
  }
  text->text = std::move(shown);
}

std::string LogConsole::ShownText() const { return text_ ? text_.Get()->text : ""; }

}  // namespace Brightvale
