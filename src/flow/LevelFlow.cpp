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

Text* AddText(Node& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 pos, int fontSize) {
  Node* n = parent.CreateChild(name);
  n->AddComponent<RectTransform>()->SetAnchoredBox(anchor, size, pos);
  auto* t = n->AddComponent<Text>();
  t->fontSize = fontSize;
  t->alignment = TextAnchor::MiddleCenter;
  t->color = Color::White();
  t->outlineColor = {0.35f, 0.12f, 0.38f, 1};
  t->outlineWidth = 3;
  return t;
}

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
  text->outlineColor = {0.1f, 0.2f, 0.35f, 1};
  text->outlineWidth = 3;
  if (label) *label = text;
  return button;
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
  Text* label = nullptr;
  Button* button = nullptr;
  BoosterType GetBoosterType() const override { return type; }
  void UpdateAmount(int amount) override {
    if (label) label->text = std::string(BoosterTitle(type)) + "\n" + std::to_string(amount);
    if (button) button->interactable = amount > 0;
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
  Text* panelTitle = nullptr;
  Text* panelBody = nullptr;
  Text* panelButtonText = nullptr;
  Text* prompt = nullptr;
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
    bannerText->text = regenBanner ? "Regenerating level." : "Bonus!";
    banner->SetActive(true);
  }

  void EnableBoosterMode(BarButton& button) {
    if (!board || judge->gameFinished || boosterButton) return;
    // Only a booster in stock may be aimed: the stock never goes below 0.
    if (board->BoosterAmount(button.type) <= 0) return;
    boosterButton = &button;
    prompt->text = BoosterPrompt(button.type);
    prompt->GetNode()->SetActive(true);
    board->OnBoosterModeEnabled();
  }

  void DisableBoosterMode() {
    boosterButton = nullptr;
    prompt->GetNode()->SetActive(false);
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
    const char* starText[] = {"no star", "1 star", "2 stars", "3 stars"};
    panelBody->text = "Score " + std::to_string(score) + (win ? std::string("\n") + starText[stars] : std::string());
    panelButtonText->text = win ? "Next level" : "Try again";
    Common::PuzzleMatchManager::Instance().IsLastLevelSuccess = win;
    Common::PuzzleMatchManager::Instance().unlockedNextLevel = judge->unlockedNextLevel;
    panel->SetActive(true);
  }

  void Proceed() {
    PlaySceneOptions next = options;
    // A level file from outside has no next level: play it again.
    if (won && next.levelFile.empty())
      next.level = std::min(board->level->id + 1, kHighestLevel);
    else if (next.levelFile.empty())
      next.level = board->level->id;
    NextPlaySceneOptions() = next;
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

  // Booster bar along the bottom.
  Node* barNode = hudCanvas.CreateChild("BoosterBar");
  barNode->AddComponent<RectTransform>()->SetAnchoredBox({0.5f, 0}, {680, 130}, {0, 40});
  const std::array<BoosterType, 4> types = {BoosterType::Lollipop, BoosterType::Bomb, BoosterType::Switch,
                                            BoosterType::ColorBomb};
  for (size_t i = 0; i < types.size(); ++i) {
    BarButton& b = flow->bar[i];
    b.type = types[i];
    float x = -255.f + 170.f * static_cast<float>(i);
    b.button = AddButton(*barNode, BoosterTitle(b.type), "Sprites/UI/ButtonBlue", {0.5f, 0.5f}, {156, 120}, {x, 0},
                         &b.label, 28);
    b.UpdateAmount(board.BoosterAmount(b.type));
    BarButton* bp = &b;
    b.button->onClick.AddListener([flow, bp] { flow->EnableBoosterMode(*bp); });
  }
  flow->prompt = AddText(hudCanvas, "BoosterPrompt", {0.5f, 0}, {680, 60}, {0, 190}, 30);
  flow->prompt->GetNode()->SetActive(false);

  // Board banners (reshuffle, bonus).
  flow->banner = hudCanvas.CreateChild("Banner");
  flow->banner->AddComponent<RectTransform>()->SetAnchoredBox({0.5f, 0.5f}, {600, 140}, {0, 0});
  auto* bannerImage = flow->banner->AddComponent<Image>();
  bannerImage->SetSprite("Sprites/UI/Ribbon");
  bannerImage->type = Image::Type::Sliced;
  bannerImage->raycastTarget = false;
  flow->bannerText = AddText(*flow->banner, "Text", {0.5f, 0.5f}, {560, 100}, {0, 0}, 40);
  flow->banner->SetActive(false);

  // Win / lose panel.
  flow->panel = hudCanvas.CreateChild("EndPanel");
  flow->panel->AddComponent<RectTransform>()->SetAnchoredBox({0.5f, 0.5f}, {600, 520}, {0, 0});
  auto* panelImage = flow->panel->AddComponent<Image>();
  panelImage->SetSprite("Sprites/UI/DialogFrame");
  panelImage->type = Image::Type::Sliced;
  flow->panelTitle = AddText(*flow->panel, "Title", {0.5f, 1}, {540, 90}, {0, -80}, 48);
  flow->panelBody = AddText(*flow->panel, "Body", {0.5f, 0.5f}, {540, 160}, {0, 20}, 40);
  Button* go = AddButton(*flow->panel, "Button", "Sprites/UI/ButtonGreen", {0.5f, 0}, {360, 110}, {0, 80},
                         &flow->panelButtonText, 44);
  go->onClick.AddListener([flow] { flow->Proceed(); });
  flow->panel->SetActive(false);
}

}  // namespace Tilecraft::Game::Scenes
