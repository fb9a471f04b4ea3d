/*
 * Builds a title screen from code: background, lives and coins, logo, tagline and a play button.
 * BuildTitleScene creates the nodes and hands the text labels to the wallet behaviour, which fills
 * them while the scene lives. Lives and the refill time arrive through callbacks from the lives
 * system, while the coin count is read on each update. The play button opens either the level
 * start dialog or the lives shop, depending on the lives left.
 */
#include <cstdio>
#include <string>

#include "app/Scenes.h"
#include "economy/LivesSystem.h"
#include "economy/UserModel.h"
#include "flow/FlowRoads.h"
#include "flow/LevelFlow.h"
#include "flow/ReadyDialog.h"
#include "flow/ShopDialogs.h"
#include "framework/UIMgr.h"
#include "framework/Toast.h"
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

// Lives (with the time to the next one) and coins at the top of the title.
class TitleWallet final : public Behaviour {
 public:
  // BuildTitleScene assigns these labels after adding the component, so each use checks for null
  // first. The nodes own the texts; this class just points at them.
  Text* lives = nullptr;
  Text* timer = nullptr;
  Text* coins = nullptr;
  // Zero means no subscription, which OnDestroy relies on.
  int token = 0;
  void Start() override {
    // The first callback reports a running countdown with the seconds left and the count; the
    // second reports the count when there is nothing to wait for. Both capture this, so the
    // subscription must not outlive the component.
    token = Brightvale::LivesSystem::Instance().Subscribe(
        [this](int64_t secondsLeft, int count) {
          if (lives) lives->text = std::to_string(count);
          if (timer) timer->text = FormatClock(secondsLeft);
        },
        [this](int count) {
          if (lives) lives->text = std::to_string(count);
          if (timer) timer->text = "Full";
        });
    // Without a running countdown the timer gets its text here instead of waiting for a callback.
    if (!Brightvale::LivesSystem::Instance().RunningCountdown() && timer) timer->text = "Full";
    // Back from a level: the dialog the map opens by itself (next level, or retry).
    Brightvale::Game::OpenDialogAfterLevel();
  }
  void Update() override {
    if (coins) coins->text = std::to_string(Brightvale::UserModel::Instance().CoinCount());
  }
  // Ends the subscription made in Start; otherwise the lives system would keep callbacks into a
  // destroyed object.
  void OnDestroy() override {
    if (token) Brightvale::LivesSystem::Instance().Unsubscribe(token);
  }
  // Minutes are not carried into hours: 3725 seconds gives "62:05". Negative input is raised to
  // zero and gives "00:00".
  static std::string FormatClock(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    return buf;
  }
};

Text* WalletLabel(Node& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 pos, int fontSize) {
  Node* n = UiNode(parent, name, anchor, size, pos);
  auto* t = n->AddComponent<Text>();
  t->fontSize = fontSize;
  t->alignment = TextAnchor::MiddleCenter;
  t->outlineColor = {0.45f, 0.16f, 0.42f, 1};
  t->outlineWidth = 3;
  return t;
}

// Position is relative to the top centre of the parent. The two pills sit at x -150 and 150, so
// with a width of 260 they leave a gap of 40 between them.
Node* WalletPill(Node& parent, const char* name, Vec2 pos, const char* icon) {
  Node* pill = UiNode(parent, name, {0.5f, 1}, {260, 84}, pos);
  auto* bg = pill->AddComponent<Image>();
  bg->SetSprite("Sprites/UI/ToastBg");
  bg->type = Image::Type::Sliced;
  bg->color = {1, 1, 1, 0.85f};
  // Background and icon are decoration and take no pointer input.
  bg->raycastTarget = false;
  Node* i = UiNode(*pill, "Icon", {0, 0.5f}, {76, 76}, {6, 0});
  auto* img = i->AddComponent<Image>();
  img->SetSprite(icon);
  img->preserveAspect = true;
  img->raycastTarget = false;
  return pill;
}

}  // namespace

void BuildTitleScene(Node& root) {
  Node* canvasNode = root.CreateChild("TitleCanvas");
  canvasNode->AddComponent<Canvas>();
  canvasNode->AddComponent<RectTransform>();

  Node* bg = canvasNode->CreateChild("Background");
  bg->AddComponent<RectTransform>()->Stretch();
  bg->AddComponent<Image>()->SetSprite("Sprites/Backgrounds/Title");

  // The wallet sits on the canvas node, so destroying the title also runs its OnDestroy and drops
  // the lives subscription.
  auto* wallet = canvasNode->AddComponent<TitleWallet>();
  Node* livesPill = WalletPill(*canvasNode, "Lives", {-150, -30}, "UI/Atlas/Common/life");
  wallet->lives = WalletLabel(*livesPill, "Count", {0, 0.5f}, {70, 70}, {80, 0}, 40);
  wallet->timer = WalletLabel(*livesPill, "Timer", {1, 0.5f}, {110, 70}, {-10, 0}, 30);
  Node* coinsPill = WalletPill(*canvasNode, "Coins", {150, -30}, "UI/Atlas/Common/coin");
  wallet->coins = WalletLabel(*coinsPill, "Count", {1, 0.5f}, {170, 70}, {-10, 0}, 40);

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

  // The title stands in for the level map: play opens the level start dialog of the highest
  // level reached, or the lives shop when no life is left.
  button->onClick.AddListener([] {
    // Looked up at each click, so the listener captures nothing from the scene and judges the
    // lives as they stand at that moment.
    auto* ui = Common::GameCore::UIMgr::Instance();
    if (Brightvale::LivesSystem::Instance().Lives() <= 0)
      ui->GetView<Brightvale::Game::BuyLivesDialog>().Open();
    else
      ui->GetView<Brightvale::Game::ReadyDialog>().Open(Tilecraft::Game::Scenes::LevelToOpen());
  });

  // A gentle breathing of the play button invites the first tap.
  Tweens().Scale(play, 1.06f, 0.8f).SetEase(Ease::InOutSine).SetLoops(-1, true).SetTarget(play);
}

}  // namespace App
