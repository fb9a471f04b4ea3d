#include "flow/LevelFlow.h"

#include <array>
#include <memory>

#include "board/Boosters.h"
#include "board/GameBoard.h"
#include "board/LevelJudge.h"
#include "board/PuzzleMatchManager.h"
#include "economy/LivesSystem.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "flow/HudKit.h"
#include "framework/ConfigMgr.h"
#include "flow/PlayScene.h"

namespace Tilecraft::Game::Scenes {
namespace {

using namespace Engine;
using Common::BoosterType;
using Common::GameBoard;
using Common::LevelJudge;

// The map leads up to level 96; the packaged files cycle above 50.
constexpr int kHighestLevel = 96;
constexpr double kRegenBannerSeconds = 3.0;
constexpr double kAwardBannerSeconds = 1.5;

Button* AddButton(Node& parent, const char* name, const char* sprite, Vec2 anchor, Vec2 size, Vec2 pos, Text** label,
                  int fontSize) {
  Node* n = parent.CreateChild(name);
  n->AddComponent<RectTransform>()->SetAnchoredBox(anchor, size, pos);
  auto* image = n->AddComponent<Image>();
  image->SetSprite(sprite);
  image->type = Image::Type::Sliced;
  auto* button = n->AddComponent<Button>();
  Node* textNode = n->CreateChild("Text");
  textNode->AddComponent<RectTransform>()->Stretch(0, 6, 0, 0);
  auto* text = textNode->AddComponent<Text>();
  text->fontSize = fontSize;
  text->alignment = TextAnchor::MiddleCenter;
  text->color = Color::White();
  text->outlineColor = Hud::kGreenOutline;
  text->outlineWidth = 4;
  if (label) *label = text;
  return button;
}

const char* BoosterIcon(BoosterType type) {
  switch (type) {
    case BoosterType::Lollipop:
      return "UI/Atlas/Common/icon_booster_small_hammer";
    case BoosterType::Bomb:
      return "UI/Atlas/Common/BoosterBomb";
    case BoosterType::Switch:
      return "UI/Atlas/Common/icon_booster_swap";
    case BoosterType::ColorBomb:
      return "UI/Atlas/Common/icon_booster_big_hammer";
  }
  return "UI/Atlas/Common/icon_booster_small_hammer";
}

const char* BoosterTitle(BoosterType type) {
  switch (type) {
    case BoosterType::Lollipop:
      return "Hammer";
    case BoosterType::Bomb:
      return "Bomb";
    case BoosterType::Switch:
      return "Switch";
    case BoosterType::ColorBomb:
      return "Cross";
  }
  return "?";
}

// What the booster overlay asks for (the literal for the bomb, as the game has always shown).
const char* BoosterPrompt(BoosterType type) {
  switch (type) {
    case BoosterType::Lollipop:
      return "Tap a piece to smash it";
    case BoosterType::Bomb:
      return "Select a tile for the bomb:";
    case BoosterType::Switch:
      return "Drag a piece onto a neighbour to switch them";
    case BoosterType::ColorBomb:
      return "Tap a piece to clear its row and column";
  }
  return "";
}

class BarButton final : public Common::IBoosterButton {
 public:
  BoosterType type = BoosterType::Lollipop;
  Text* count = nullptr;
  Button* button = nullptr;
  Image* face = nullptr;
  Image* icon = nullptr;
  BoosterType GetBoosterType() const override { return type; }
  void UpdateAmount(int amount) override {
    if (count) count->text = std::to_string(amount);
    if (button) button->interactable = amount > 0;
    // An empty booster is shown greyed, like a disabled kit button.
    if (face) face->SetGrey(amount <= 0);
    if (icon) icon->SetGrey(amount <= 0);
  }
};

class LevelFlow final : public Behaviour {
 public:
  GameBoard* board = nullptr;
  LevelJudge* judge = nullptr;
  PlaySceneOptions options;
  std::array<BarButton, 4> bar;
  BarButton* boosterButton = nullptr;  // the booster being aimed; null outside booster mode
  Node* banner = nullptr;
  Text* bannerText = nullptr;
  double bannerUntil = -1;
  bool regenBanner = false;
  double bannerStart = 0;
  Node* panel = nullptr;
  Node* frame = nullptr;  // the dialog's body, popped in over the dimmed board
  Text* panelTitle = nullptr;
  Text* panelBody = nullptr;
  Text* panelButtonText = nullptr;
  Node* prompt = nullptr;
  Text* promptText = nullptr;
  std::array<Image*, 3> panelStars{};
  bool won = false;

  bool BannerOpen() const { return bannerUntil >= 0; }

  void Update() override {
    Runtime* rt = Runtime::Current();
    UpdateBanner(rt->Time().time);
    if (!board || !judge || judge->gameFinished || BannerOpen()) return;
    if (boosterButton) {
      if (boosterButton->type == BoosterType::Switch)
        board->HandleSwitchBoosterInput(*boosterButton);
      else
        board->HandleBoosterInput(*boosterButton);
    } else {
      board->HandleInput();
    }
  }

  void UpdateBanner(double now) {
    if (!BannerOpen()) return;
    if (now >= bannerUntil - 1e-6) {
      bannerUntil = -1;
      banner->SetActive(false);
      return;
    }
    if (regenBanner) {
      static const char* dots[] = {"Regenerating level.", "Regenerating level..", "Regenerating level..."};
      bannerText->text = dots[static_cast<int>((now - bannerStart) / 0.4) % 3];
    }
  }

  void OpenBanner(const std::string& path) {
    double now = Runtime::Current()->Time().time;
    regenBanner = path == "Popups/RegenLevelPopup";
    bannerStart = now;
    bannerUntil = now + (regenBanner ? kRegenBannerSeconds : kAwardBannerSeconds);
    if (path == "Popups/BoardStuckPopup")
      bannerText->text = ::Common::GameCore::ConfigMgr::Instance().GetMessage("board_stuck_banner");
    else
      bannerText->text = regenBanner ? "Regenerating level." : "Bonus!";
    banner->SetActive(true);
    banner->localScale = {0.6f, 0.6f, 1};
    Tweens().Scale(banner, 1.f, 0.3f).SetEase(Ease::OutBack);
  }

  void EnableBoosterMode(BarButton& button) {
    if (!board || judge->gameFinished || boosterButton) return;
    // Only a booster in stock may be aimed: the stock never goes below 0.
    if (board->BoosterAmount(button.type) <= 0) return;
    boosterButton = &button;
    promptText->text = BoosterPrompt(button.type);
    prompt->SetActive(true);
    board->OnBoosterModeEnabled();
  }

  void DisableBoosterMode() {
    boosterButton = nullptr;
    prompt->SetActive(false);
    if (board) board->OnBoosterModeDisabled();
  }

  void ShowEnd(bool win) {
    won = win;
    DisableBoosterMode();
    const auto& level = *board->level;
    const int score = board->gameState.score;
    int stars = score >= level.score3 ? 3 : score >= level.score2 ? 2 : score >= level.score1 ? 1 : 0;
    panelTitle->text =
        win ? "Level complete!" : (level.limitType == Common::LimitType::Time ? "Out of time" : "Out of moves");
    if (!win && judge->stuck) panelTitle->text = ::Common::GameCore::ConfigMgr::Instance().GetMessage("board_stuck_title");
    panelBody->text = "Score " + std::to_string(score);
    // Without the stars the score moves up into their place.
    panelBody->GetNode()->GetComponent<RectTransform>()->anchoredPosition = {0, win ? -10.f : 60.f};
    for (size_t i = 0; i < panelStars.size(); ++i) {
      panelStars[i]->GetNode()->SetActive(win);
      panelStars[i]->SetSprite(static_cast<int>(i) < stars ? "UI/Atlas/Dialog/StarYellow" : "UI/Atlas/Dialog/StarGrey");
    }
    panelButtonText->text = win ? "Next level" : "Try again";
    Common::PuzzleMatchManager::Instance().IsLastLevelSuccess = win;
    Common::PuzzleMatchManager::Instance().unlockedNextLevel = judge->unlockedNextLevel;
    panel->SetActive(true);
    if (frame) {
      frame->localScale = {0.7f, 0.7f, 1};
      Tweens().Scale(frame, 1.f, 0.35f).SetEase(Ease::OutBack);
    }
  }

  void Proceed() {
    PlaySceneOptions next = options;
    // A level file from outside has no next level: play it again.
    if (won && next.levelFile.empty())
      next.level = std::min(board->level->id + 1, kHighestLevel);
    else if (next.levelFile.empty())
      next.level = board->level->id;
    NextPlaySceneOptions() = next;
    // The map takes over from here: it opens the next level or the retry by itself.
    if (Runtime::Current()->HasScene("LevelScene") && options.levelFile.empty()) {
      Common::PuzzleMatchManager::Instance().lastSelectedLevel = board->level->id;
      Runtime::Current()->LoadScene("LevelScene");
      return;
    }
    // Every attempt costs a life: with none left the title shows the time to the next one, and its
    // play button opens this level then.
    if (Brightvale::LivesSystem::Instance().Lives() <= 0) {
      Runtime::Current()->LoadScene("Title");
      return;
    }
    Runtime::Current()->LoadScene("Game");
  }
};

}  // namespace

int LevelToOpen() {
  int64_t next = Store::Shared().GetInt("next_level", 0);
  if (next < 1) return 1;
  return static_cast<int>(std::min<int64_t>(next, kHighestLevel));
}

bool SetStartBooster(const std::string& name, std::string& error) {
  Common::StartDashBoosterType type;
  if (!Common::ParseStartDashBooster(name, type)) {
    error = "unknown start booster '" + name + "' (AddMoves, ReplaceWithSpecial, ReplaceWithColorBomb or None)";
    return false;
  }
  Common::PuzzleMatchManager::Instance().startDashBooster = type;
  return true;
}

void AttachLevelFlow(Node& sceneNode, Node& hudCanvas, GameBoard& board, const PlaySceneOptions& options) {
  auto* flow = sceneNode.AddComponent<LevelFlow>();
  flow->board = &board;
  flow->options = options;
  auto* judge = sceneNode.AddComponent<LevelJudge>();
  judge->board = &board;
  judge->progressStore = &Store::Shared();
  judge->onWin = [flow] { flow->ShowEnd(true); };
  judge->onLose = [flow] { flow->ShowEnd(false); };
  judge->onPopup = [flow](const std::string& path) { flow->OpenBanner(path); };
  judge->onDisableBoosterMode = [flow] { flow->DisableBoosterMode(); };
  flow->judge = judge;
  board.gameScene = judge;

  // Booster bar along the bottom: each booster's picture on a round slot, its name under it and
  // its stock in a red badge.
  Node* barNode = hudCanvas.CreateChild("BoosterBar");
  barNode->AddComponent<RectTransform>()->SetAnchoredBox({0.5f, 0}, {680, 150}, {0, 26});
  const std::array<BoosterType, 4> types = {BoosterType::Lollipop, BoosterType::Bomb, BoosterType::Switch,
                                            BoosterType::ColorBomb};
  for (size_t i = 0; i < types.size(); ++i) {
    BarButton& b = flow->bar[i];
    b.type = types[i];
    float x = -255.f + 170.f * static_cast<float>(i);
    Node* n = barNode->CreateChild(BoosterTitle(b.type));
    n->AddComponent<RectTransform>()->SetAnchoredBox({0.5f, 0.5f}, {140, 140}, {x, 0});
    b.face = n->AddComponent<Image>();
    b.face->SetSprite("Sprites/UI/PanelLight");
    b.face->type = Image::Type::Sliced;
    b.button = n->AddComponent<Button>();
    b.icon = Hud::AddImage(*n, "Icon", BoosterIcon(b.type), {0.5f, 1}, {88, 88}, {0, -10});
    Hud::OnCream(Hud::AddText(*n, "Text", {0.5f, 0}, {130, 36}, {0, 10}, 26))->text = BoosterTitle(b.type);
    Image* badge = Hud::AddImage(*n, "Badge", "Sprites/UI/Badge", {1, 1}, {50, 50}, {10, 10});
    b.count = Hud::AddText(*badge->GetNode(), "Count", {0.5f, 0.5f}, {40, 36}, {0, 1}, 28, Hud::kRedOutline);
    b.UpdateAmount(board.BoosterAmount(b.type));
    BarButton* bp = &b;
    b.button->onClick.AddListener([flow, bp] { flow->EnableBoosterMode(*bp); });
  }
  flow->prompt = hudCanvas.CreateChild("BoosterPrompt");
  flow->prompt->AddComponent<RectTransform>()->SetAnchoredBox({0.5f, 0}, {660, 70}, {0, 196});
  auto* promptBg = flow->prompt->AddComponent<Image>();
  promptBg->SetSprite("Sprites/UI/ToastBg");
  promptBg->type = Image::Type::Sliced;
  promptBg->raycastTarget = false;
  flow->promptText = Hud::AddText(*flow->prompt, "Text", {0.5f, 0.5f}, {620, 56}, {0, 0}, 30);
  flow->prompt->SetActive(false);

  // Board banners (reshuffle, bonus).
  flow->banner = hudCanvas.CreateChild("Banner");
  flow->banner->AddComponent<RectTransform>()->SetAnchoredBox({0.5f, 0.5f}, {620, 140}, {0, 0});
  Hud::CentreOnAnchor(*flow->banner);
  auto* bannerImage = flow->banner->AddComponent<Image>();
  bannerImage->SetSprite("Sprites/UI/Ribbon");
  bannerImage->type = Image::Type::Sliced;
  bannerImage->raycastTarget = false;
  flow->bannerText = Hud::AddText(*flow->banner, "Text", {0.5f, 0.5f}, {440, 90}, {0, 6}, 44, Hud::kRedOutline);
  flow->banner->SetActive(false);

  // Win / lose panel over a dimmed board; the dimming takes the touches meant for the board.
  flow->panel = hudCanvas.CreateChild("EndPanel");
  flow->panel->AddComponent<RectTransform>()->Stretch(0, 0, 0, 0);
  auto* dim = flow->panel->AddComponent<Image>();
  dim->SetSprite("Sprites/UI/Mask");
  dim->color = {0.12f, 0.05f, 0.16f, 0.6f};
  flow->frame = flow->panel->CreateChild("Frame");
  flow->frame->AddComponent<RectTransform>()->SetAnchoredBox({0.5f, 0.5f}, {600, 540}, {0, 0});
  Hud::CentreOnAnchor(*flow->frame);
  auto* panelImage = flow->frame->AddComponent<Image>();
  panelImage->SetSprite("Sprites/UI/DialogFrame");
  panelImage->type = Image::Type::Sliced;
  Hud::AddImage(*flow->frame, "Header", "Sprites/UI/DialogHeader", {0.5f, 1}, {460, 110}, {0, 50}, true);
  flow->panelTitle = Hud::AddText(*flow->frame, "Title", {0.5f, 1}, {320, 80}, {0, 40}, 44, Hud::kPinkOutline);
  for (size_t i = 0; i < flow->panelStars.size(); ++i) {
    float x = (static_cast<float>(i) - 1.f) * 130.f;
    float size = i == 1 ? 130.f : 110.f;
    flow->panelStars[i] =
        Hud::AddImage(*flow->frame,
                      i == 0   ? "Star1"
                      : i == 1 ? "Star2"
                               : "Star3",
                      "UI/Atlas/Dialog/StarGrey", {0.5f, 1}, {size, size}, {x, i == 1 ? -90.f : -110.f});
  }
  flow->panelBody = Hud::OnCream(Hud::AddText(*flow->frame, "Body", {0.5f, 0.5f}, {500, 80}, {0, -10}, 46));
  // The button sits under the panel node itself (tests and tools find it there).
  Button* go = AddButton(*flow->panel, "Button", "Sprites/UI/ButtonGreen", {0.5f, 0.5f}, {340, 110}, {0, -170},
                         &flow->panelButtonText, 44);
  Hud::CentreOnAnchor(*go->GetNode());
  go->onClick.AddListener([flow] { flow->Proceed(); });
  flow->panel->SetActive(false);
}

}  // namespace Tilecraft::Game::Scenes
