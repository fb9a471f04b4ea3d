#include <string>

#include "app/Scenes.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Text.h"
#include "engine/Tween.h"

namespace App {
namespace {

using namespace Engine;

Node* UiNode(Node& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 position) {
  Node* n = parent.CreateChild(name);
  n->AddComponent<RectTransform>()->SetAnchoredBox(anchor, size, position);
  return n;
}

}  // namespace

void BuildTitleScene(Node& root) {
  Node* canvasNode = root.CreateChild("TitleCanvas");
  canvasNode->AddComponent<Canvas>();
  canvasNode->AddComponent<RectTransform>();

  Node* bg = canvasNode->CreateChild("Background");
  bg->AddComponent<RectTransform>()->Stretch();
  bg->AddComponent<Image>()->SetSprite("Sprites/Backgrounds/Title");

  Node* logo = UiNode(*canvasNode, "Logo", {0.5f, 0.72f}, {600, 200}, {0, 0});
  auto* logoImage = logo->AddComponent<Image>();
  logoImage->SetSprite("Sprites/UI/Logo");
  logoImage->preserveAspect = true;
  logoImage->raycastTarget = false;

  Node* tagline = UiNode(*canvasNode, "Tagline", {0.5f, 0.6f}, {640, 60}, {0, 0});
  auto* taglineText = tagline->AddComponent<Text>("Swap, match and sweeten the vale!");
  taglineText->fontSize = 32;
  taglineText->alignment = TextAnchor::MiddleCenter;
  taglineText->color = {1, 1, 1, 1};
  taglineText->outlineColor = {0.45f, 0.16f, 0.42f, 1};
  taglineText->outlineWidth = 3;

  Node* play = UiNode(*canvasNode, "PlayButton", {0.5f, 0.3f}, {360, 130}, {0, 0});
  auto* playImage = play->AddComponent<Image>();
  playImage->SetSprite("Sprites/UI/ButtonGreen");
  playImage->type = Image::Type::Sliced;
  auto* button = play->AddComponent<Button>();
  Node* label = play->CreateChild("Text");
  label->AddComponent<RectTransform>()->Stretch(0, 12, 0, 0);
  auto* labelText = label->AddComponent<Text>("Play");
  labelText->fontSize = 56;
  labelText->alignment = TextAnchor::MiddleCenter;
  labelText->outlineColor = {0.1f, 0.35f, 0.1f, 1};
  labelText->outlineWidth = 3;

  button->onClick.AddListener([] {
    Runtime* rt = Runtime::Current();
    if (rt->HasScene("Game")) rt->LoadScene("Game");
  });

  // A gentle breathing of the play button invites the first tap.
  Tweens().Scale(play, 1.06f, 0.8f).SetEase(Ease::InOutSine).SetLoops(-1, true).SetTarget(play);
}

}  // namespace App
