#include "flow/LevelScene.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "board/Level.h"
#include "board/PuzzleMatchManager.h"
#include "board/Utils.h"
#include "economy/DailyRewardDialog.h"
#include "economy/LevelModel.h"
#include "economy/LuckyDogControl.h"
#include "economy/PlayerPrefsMgr.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Sequence.h"
#include "engine/Store.h"
#include "engine/Template.h"
#include "engine/Tween.h"
#include "flow/GameView.h"
#include "flow/LevelAvatar.h"
#include "flow/LevelButton.h"
#include "flow/LevelStart.h"
#include "flow/MapScrollRect.h"
#include "flow/ReadyDialog.h"
#include "flow/RetryDialog.h"
#include "flow/SettingsPopup.h"
#include "flow/ShopDialogs.h"
#include "framework/AudioMgr.h"
#include "framework/AutopilotButtons.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"

namespace Tilecraft::Game::Scenes {

using Engine::Node;
using Engine::RectTransform;
using Engine::Vec2;

LevelScene* LevelScene::Instance = nullptr;

namespace {

// The avatar stands half a map unit above its button.
constexpr Vec2 kAvatarOffset{0, 0.5f * LevelAvatar::kUnit};
// The darkening panel behind a scene popup.
constexpr float kPanelAlpha = 0.859375f;
constexpr float kPanelFade = 0.2f;

Engine::Sequence WalkAvatar(LevelScene* scene, Vec2 from, Vec2 to, bool openNext, int next) {
  co_await Engine::WaitSeconds(LevelScene::kWalkDelay);
  LevelAvatar* avatar = scene->avatar;
  if (avatar) {
    auto* rect = avatar->GetNode()->GetComponent<RectTransform>();
    Engine::Tweens()
        .Value(0, 1, LevelScene::kWalkSeconds,
               [rect, from, to](float t) { rect->anchoredPosition = from + (to - from) * t; })
        .SetEase(Engine::Ease::InOutQuad)
        .SetTarget(avatar->GetNode());
  }
  co_await Engine::WaitSeconds(LevelScene::kWalkSeconds);
  if (scene->avatar) scene->avatar->StartFloatingAnimation();
  if (scene->scrollRect) scene->scrollRect->vertical = true;
  if (openNext) scene->OpenNextLevelDialog(next);
}

// After a win the next level's start dialog opens, but not over another dialog (a reward or a shop
// open on the map; the calendar is waited for before): it waits until the player has closed that
// one, and gives up when the player opened a level's dialog meanwhile.
Engine::Sequence OpenWhenDialogsClose(LevelScene* scene, int level) {
  auto* ui = ::Common::GameCore::UIMgr::Instance();
  if (!ui) co_return;
  bool waited = false;
  while (ui->GetLast(::Common::GameCore::EViewType::Dialog)) {
    if (ui->GetState<Brightvale::Game::ReadyDialog>() == ::Common::GameCore::EViewState::Open) co_return;
    waited = true;
    co_await Engine::NextFrame();
  }
  // Closing a dialog can lead straight on to the next (a reward to the redeem dialog): one more
  // frame lets it open first.
  if (waited) co_await Engine::NextFrame();
  if (ui->GetLast(::Common::GameCore::EViewType::Dialog)) {
    Engine::StartSequence(scene->GetNode(), OpenWhenDialogsClose(scene, level));
    co_return;
  }
  scene->OpenReadyDialog(level);
}

bool CalendarOpen() {
  auto* ui = ::Common::GameCore::UIMgr::Existing();
  return ui && ui->GetState<Brightvale::DailyRewardDialog>() == ::Common::GameCore::EViewState::Open;
}

Engine::Sequence OpenWhenClosed(std::function<void()> open) {
  co_await Engine::WaitWhile(CalendarOpen);
  open();
}

}  // namespace

// One set of hooks for the whole program, created on first use, so hooks can be set before a map
// exists and stay set from one map to the next.
LevelScene::Dialogs& LevelScene::DialogHooks() {
  static Dialogs hooks;
  return hooks;
}

// Awake looks nodes up by these paths, so the fields have to be read before it runs.
void LevelScene::ReadTemplate(const nlohmann::json& f) {
  using Engine::TemplateFields::Read;
  Read(f, "scrollRect", scrollRectPath);
  Read(f, "scrollView", scrollViewPath);
  Read(f, "avatarTemplate", avatarTemplate);
}

void LevelScene::Awake() {
  Instance = this;
  if (Node* n = GetNode()->Find(scrollRectPath)) scrollRect = n->GetComponent<MapScrollRect>();
  scrollView = GetNode()->Find(scrollViewPath);
  if (!scrollRect || !scrollView) Engine::Log::Error("LevelScene: the map has no scroll view at " + scrollRectPath);
  if (auto* settings = GetNode()->Find("btn_settings"))
    if (auto* b = settings->GetComponent<Brightvale::UIButton>())
      b->OnClick([this](Brightvale::UIButton&) { OnSettingsButtonPressed(); });
  buttons.clear();
  if (scrollView) scrollView->GetComponentsInChildren<LevelButton>(buttons, true);
  // ButtonFor relies on this order when it falls back to the last button as the highest level.
  // Buttons with the same number keep their order in the tree, and the first one is found.
  std::stable_sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->numLevel < b->numLevel; });
}

void LevelScene::Start() {
  Engine::Runtime* rt = Engine::Runtime::Current();
  focusListener_ = rt->AddFocusListener([this](bool focused) { OnFocus(focused); });

  // The home top bar (lives, coins, cash, the shop, settings and daily buttons) is the map's home
  // view; opening it closes the loading view. Its settings button is the map's.
  if (auto* ui = ::Common::GameCore::UIMgr::Instance()) {
    UI::GameView::onSettings = [] {
      if (LevelScene::Instance) LevelScene::Instance->OnSettingsButtonPressed();
    };
    ui->GetView<UI::GameView>().Open();
    if (Node* own = GetNode()->Find("btn_settings")) own->SetActive(false);
  }
  if (scrollView) {
    if (Node* a = Engine::TemplateRegistry::Instance().Instantiate(avatarTemplate, scrollView))
      avatar = a->GetComponent<LevelAvatar>();
    if (!avatar) Engine::Log::Error("LevelScene: no avatar from \"" + avatarTemplate + "\"");
  }

  auto& match = Common::PuzzleMatchManager::Instance();
  const int next = Common::PuzzleMatchManager::NewestLevel();
  auto& store = Engine::Store::Shared();
  auto& levels = Brightvale::LevelModel::Instance();
  for (LevelButton* b : buttons) {
    int stars =
        b->numLevel < next ? static_cast<int>(store.GetInt(Brightvale::PlainKeys::LevelStars(b->numLevel), 0)) : 0;
    b->Show(next, stars, b->numLevel <= next ? levels.GetChestType(b->numLevel) : 0);
  }
  LevelButton* nextButton = ButtonFor(next);
  LevelButton* lastPlayed = nextButton;
  for (LevelButton* b : buttons)
    if (b->numLevel == match.lastSelectedLevel) {
      lastPlayed = b;
      break;
    }

  if (lastPlayed) SetScrollViewPos(lastPlayed->GetNode());
  if (nextButton) TeachAutopilot(nextButton->GetNode());
  const Vec2 target = nextButton ? ContentPosition(nextButton->GetNode()) + kAvatarOffset : Vec2{};
  if (match.unlockedNextLevel && next <= kLastLevel && lastPlayed) {
    Vec2 from = ContentPosition(lastPlayed->GetNode()) + kAvatarOffset;
    PlaceAvatar(from);
    Engine::StartSequence(GetNode(), WalkAvatar(this, from, target, match.IsLastLevelSuccess, next));
  } else {
    PlaceAvatar(target);
    if (avatar) avatar->StartFloatingAnimation();
    if (scrollRect) scrollRect->vertical = true;
    if (match.IsLastLevelSuccess) OpenNextLevelDialog(std::min(match.lastSelectedLevel + 1, kLastLevel));
  }
  if (match.lastSelectedLevel != 0 && !match.IsLastLevelSuccess) {
    const int level = match.lastSelectedLevel;
    AfterTheCalendar([this, level] { OpenRetryDialog(level); });
  }
  ::Common::GameCore::AudioMgr::Instance().PlayBGM(kMusicId);
}

void LevelScene::TeachAutopilot(Node* levelButton) {
  // The autopilot presses the current level's button, by its path below the scene root.
  std::string path = "Button";
  // Climbs from the button and puts each name in front, stopping at the node without a parent,
  // whose name is left out. A button B under A under the top node gives "A/B/Button".
  for (Node* n = levelButton; n && n->Parent(); n = n->Parent()) path = n->Name() + "/" + path;
  Framework::AutopilotButtons::Register("LevelScene", {path});
}

void LevelScene::OnDestroy() {
  // A new map may already have put itself here in its Awake; only the scene that still owns the
  // pointer clears it.
  if (Instance == this) Instance = nullptr;
  // The bar outlives the map, so leaving with a popup open would otherwise keep it invisible in
  // the next scene.
  if (!popups_.empty()) ShowTopBar(true);
  // The listener captures this and must not outlive the scene. 0 means that none was added.
  if (focusListener_)
    if (Engine::Runtime* rt = Engine::Runtime::Current()) rt->RemoveFocusListener(focusListener_);
  focusListener_ = 0;
}

void LevelScene::Update() {
  // The back key closes the top popup.
  if (!popups_.empty() && Engine::Runtime::Current()->GetInput().BackPressed()) ClosePopup(popups_.back().popup.Get());
}

void LevelScene::PlaceAvatar(Vec2 at) {
  if (!avatar) return;
  avatar->GetNode()->SetAsLastSibling();  // over every strip and button
  if (auto* rect = avatar->GetNode()->GetComponent<RectTransform>()) rect->anchoredPosition = at;
}

LevelButton* LevelScene::ButtonFor(int level) const {
  for (LevelButton* b : buttons)
    if (b->numLevel == level) return b;
  // A next level beyond the map, such as 97 on a map that ends at 96, lands on the highest button.
  return buttons.empty() ? nullptr : buttons.back();
}

// Goes through canvas space, so the node may sit at any depth below the content. The result serves
// directly as the position of the avatar, which is a child of the content.
Vec2 LevelScene::ContentPosition(const Node* node) const {
  if (!node || !scrollView) return {};
  Vec2 canvas = RectTransform::NodeToCanvas(node).Apply({0, 0});
  return RectTransform::NodeToCanvas(scrollView).Inverse().Apply(canvas);
}

void LevelScene::SetScrollViewPos(Node* position) {
  if (!scrollRect || !scrollRect->Content() || !position) return;
  Node* view = scrollRect->GetNode();
  const Engine::Affine toView = RectTransform::NodeToCanvas(view).Inverse();
  const float c = toView.Apply(RectTransform::NodeToCanvas(scrollView).Apply({0, 0})).y;
  const float t = toView.Apply(RectTransform::NodeToCanvas(position).Apply({0, 0})).y;
  // The view's origin is its centre, and the content's anchor is its foot relative to that centre,
  // so c - t brings the node to the middle of the view.
  const float wanted = c - t;
  // With c at -300 and a node at 100, wanted is -400 and the map moves there from -300. A node at
  // -450 gives 150, which is higher, so the map stays.
  if (wanted < scrollRect->Position()) scrollRect->SetPosition(wanted);
  scrollRect->UpdateVisibleStrips();
}

void LevelScene::AfterTheCalendar(std::function<void()> open) {
  // The top bar offers the calendar first; the dialog after the level would close it at once
  // (one view per layer), so it waits until the player is done with the calendar.
  if (!CalendarOpen()) return open();
  Engine::StartSequence(GetNode(), OpenWhenClosed(std::move(open)));
}

void LevelScene::OpenNextLevelDialog(int level) {
  AfterTheCalendar([this, level] { Engine::StartSequence(GetNode(), OpenWhenDialogsClose(this, level)); });
}

// A hook that is set replaces the dialog completely; the other openers and StartLevel follow the
// same rule.
void LevelScene::OpenReadyDialog(int level) {
  if (auto& hook = DialogHooks().ready) return hook(level);
  Engine::Log::Info("LevelScene: level start dialog for level " + std::to_string(level) + " (starts the level)");
  ::Common::GameCore::UIMgr::Instance()->GetView<Brightvale::Game::ReadyDialog>().Open(level);
}

void LevelScene::OpenRetryDialog(int level) {
  if (auto& hook = DialogHooks().retry) return hook(level);
  // Opened on the loaded level: unlike the level start dialog it opens whatever view is on top.
  std::string error;
  auto loaded = Tilecraft::Game::Common::Utils::LoadLevel(level, error);
  if (!loaded) {
    Engine::Log::Error("LevelScene: the retry dialog cannot open level " + std::to_string(level) + ": " + error);
    return;
  }
  ::Common::GameCore::UIMgr::Instance()->GetView<Brightvale::Game::RetryDialog>().Open(*loaded);
}

void LevelScene::OpenBuyLivesDialog() {
  if (auto& hook = DialogHooks().buyLives) return hook();
  ::Common::GameCore::UIMgr::Instance()->GetView<Brightvale::Game::BuyLivesDialog>().Open();
}

void LevelScene::StartLevel(int level) {
  if (auto& hook = DialogHooks().startLevel) return hook(level);
  // The qualifier is needed: a plain StartLevel would find this member and call itself without
  // end. The result is dropped, since without lives that function opens the lives shop itself.
  Scenes::StartLevel(level);
}

void LevelScene::OnSettingsButtonPressed() { OpenPopup("Popups/SettingsPopup"); }

void LevelScene::OnSpinWheelButtonPressed() {
  // The wheel's cost and prizes come with the game configuration; the popup reads them itself.
  OpenPopup("Popups/SpinWheelPopup");
}

Node* LevelScene::OpenPopup(const std::string& path) {
  // Created before the popup so that it lies beneath it and darkens only the map.
  Node* panel = GetNode()->CreateChild("Panel");
  panel->AddComponent<RectTransform>()->Stretch();
  auto* dim = panel->AddComponent<Engine::Image>();
  dim->SetSprite("Sprites/UI/Mask");
  dim->color = {0, 0, 0, 0};
  Engine::Tweens().Value(0, kPanelAlpha, kPanelFade, [dim](float a) { dim->color.a = a; }).SetTarget(panel);
  Node* popup = Engine::TemplateRegistry::Instance().Instantiate(path, GetNode());
  // Without a template the panel is removed again and nothing is listed, so the top bar stays as
  // it was.
  if (!popup) {
    Engine::Log::Warning("LevelScene: no popup \"" + path + "\"");
    panel->Destroy();
    return nullptr;
  }
  popups_.push_back({popup, panel});
  ShowTopBar(false);
  return popup;
}

void LevelScene::ClosePopup(Node* popup) {
  // A popup that was destroyed elsewhere reads as null here, so passing null finds the first such
  // entry and still removes its panel. The back key depends on this.
  auto it = std::find_if(popups_.begin(), popups_.end(), [popup](auto& e) { return e.popup.Get() == popup; });
  if (it == popups_.end()) {
    if (popup) popup->Destroy();
    return;
  }
  if (Node* panel = it->panel.Get()) {
    auto* dim = panel->GetComponent<Engine::Image>();
    // The panel lives on for the 0.2 second fade and would otherwise keep catching touches meant
    // for the map.
    dim->raycastTarget = false;
    const float from = dim->color.a;
    Engine::Tweens()
        .Value(from, 0, kPanelFade, [dim](float a) { dim->color.a = a; })
        .SetTarget(panel)
        .OnComplete([panel] { panel->Destroy(); });
  }
  if (popup) popup->Destroy();
  popups_.erase(it);
  // With popups stacked, the bar returns only when the last one has closed.
  if (popups_.empty()) ShowTopBar(true);
}

// Does nothing without a UI manager or a built bar, which matters when OnDestroy calls it during
// shutdown.
void LevelScene::ShowTopBar(bool shown) {
  auto* ui = ::Common::GameCore::UIMgr::Existing();
  Node* bar = ui ? ui->GetView<UI::GameView>().root() : nullptr;
  if (!bar) return;
  // Faded out rather than switched off: the view stays open.
  auto* group = bar->GetComponent<Engine::CanvasGroup>();
  if (!group) group = bar->AddComponent<Engine::CanvasGroup>();
  group->alpha = shown ? 1.f : 0.f;
  // An alpha of 0 only hides the bar; without these two its buttons could still be pressed.
  group->interactable = group->blocksRaycasts = shown;
}

// Losing focus is only logged; regaining it also refreshes the user information, which may have
// changed in the meantime.
void LevelScene::OnFocus(bool focused) {
  if (!focused) {
    Engine::Log::Info("退出游戏");
    return;
  }
  Engine::Log::Info("进入游戏");
  RefreshUserInfo();
}

void LevelScene::RefreshUserInfo() {
  // Fresh user information from the user-asset service into the wallet; nothing waits for it.
  Brightvale::LuckyDogControl::Instance().GetUserInfo();
}

// The strings are the names under which templates refer to these components, so renaming one means
// changing the templates too.
void RegisterMapComponents(Engine::TemplateRegistry& registry) {
  registry.RegisterType<LevelScene>("LevelScene");
  registry.RegisterType<LevelButton>("LevelButton");
  registry.RegisterType<LevelAvatar>("LevelAvatar");
  registry.RegisterType<MapScrollRect>("MapScrollRect");
  registry.RegisterType<SettingsPopup>("SettingsPopup");
}

// The built node is only tested, not returned; other code reaches the scene through
// LevelScene::Instance, which Awake sets.
bool BuildLevelScene(Node& root) {
  if (Engine::TemplateRegistry::Instance().Instantiate("Scenes/LevelScene", &root)) return true;
  Engine::Log::Error("LevelScene: the map template \"Scenes/LevelScene\" could not be built");
  return false;
}

}  // namespace Tilecraft::Game::Scenes
