#include "flow/PlayScene.h"

#include "flow/LevelFlow.h"

#include <algorithm>
#include <memory>

#include "board/BoardHost.h"
#include "board/GameBoard.h"
#include "board/BoardSounds.h"
#include "board/Goal.h"
#include "framework/SoundManager.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"

namespace Tilecraft::Game::Scenes {
namespace {

using namespace Engine;
using Common::GameBoard;

Text* Label(Node& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 pos, int fontSize, TextAnchor align) {
  Node* n = parent.CreateChild(name);
  n->AddComponent<RectTransform>()->SetAnchoredBox(anchor, size, pos);
  auto* t = n->AddComponent<Text>();
  t->fontSize = fontSize;
  t->alignment = align;
  t->color = Color::White();
  t->outlineColor = {0.35f, 0.12f, 0.38f, 1};
  t->outlineWidth = 3;
  return t;
}

// The plain HUD: it shows what the board reports.
class PlainHud final : public Common::IGameUi {
 public:
  Text* levelText = nullptr;
  Text* limitText = nullptr;
  Text* limitLabel = nullptr;
  Text* scoreText = nullptr;
  Text* goalsText = nullptr;
  const GameBoard* board = nullptr;

  void SetLimitType(Common::LimitType type) override {
    if (limitLabel) limitLabel->text = type == Common::LimitType::Time ? "Time" : "Moves";
  }
  void SetLimit(int limit) override {
    if (limitText) limitText->text = std::to_string(limit);
  }
  void SetLimit(const std::string& text) override {
    if (limitText) limitText->text = text;
  }
  void SetScore(int score) override {
    if (scoreText) scoreText->text = std::to_string(score);
  }
  void SetGoals(const std::vector<std::unique_ptr<Common::Goal>>&, bool) override { Refresh(); }
  void UpdateGoals(const Common::GameState&) override { Refresh(); }

  void Refresh() {
    if (!goalsText || !board || !board->level) return;
    std::string line;
    for (auto& g : board->level->goals) {
      if (!line.empty()) line += "   ";
      line += g->ToString();
    }
    goalsText->text = line;
  }
};

// The scene's side of the board: compliments are shown by the board itself for now.
class PlainScene final : public Common::IGameScene {
 public:
  GameBoard* board = nullptr;
  void ShowComplimentText(Common::ComplimentType type) override {
    if (board) board->ShowCompliment(type);
  }
};

class PlaySceneBehaviour final : public Behaviour {
 public:
  std::unique_ptr<PlainHud> hud = std::make_unique<PlainHud>();
  std::unique_ptr<PlainScene> scene = std::make_unique<PlainScene>();
  Common::ForwardingSoundManager sounds{[](const std::string& name, bool loop) {
    Tilecraft::Core::SoundManager::Instance().PlaySound(name, loop);
  }};
  void OnDestroy() override { Tilecraft::Core::SoundManager::Instance().RemoveSounds(Common::BoardSoundNames()); }
  void Update() override {
    if (Runtime::Current()->GetInput().BackPressed()) Runtime::Current()->LoadScene("Title");
  }
};

}  // namespace

PlaySceneOptions& NextPlaySceneOptions() {
  static PlaySceneOptions options;
  return options;
}

GameBoard* BuildPlayScene(Node& root, const PlaySceneOptions& options, std::string& error) {
  Node* sceneNode = root.CreateChild("PlayScene");
  auto* scene = sceneNode->AddComponent<PlaySceneBehaviour>();

  // Backdrop behind the board, in the world so the board draws over it: scaled to cover the
  // camera's view (half-height 9.5 units on a 9:16 screen).
  Node* bg = root.CreateChild("Background");
  auto* bgSprite = bg->AddComponent<SpriteRenderer>();
  bgSprite->SetSprite("Sprites/Backgrounds/Game");
  bgSprite->sortingOrder = -1000;
  if (bgSprite->sprite) {
    Vec2 size = bgSprite->LocalSize();
    Vec2 screen = Runtime::Current()->ScreenSize();
    float halfHeight = screen.x > 0 ? screen.y / screen.x * 9.5f * 0.5625f : 9.5f;
    float scale = size.y > 0 ? std::max(2 * halfHeight / size.y, 2 * halfHeight * screen.x / screen.y / size.x) : 1;
    bg->localScale = {scale, scale, 1};
  }

  Node* hudCanvas = root.CreateChild("HudCanvas");
  hudCanvas->AddComponent<Canvas>()->sortingOrder = 10;
  hudCanvas->AddComponent<RectTransform>();
  Node* top = hudCanvas->CreateChild("TopBar");
  top->AddComponent<RectTransform>()->SetAnchoredBox({0.5f, 1}, {680, 190}, {0, -110});
  auto* topImage = top->AddComponent<Image>();
  topImage->SetSprite("Sprites/UI/PanelLight");
  topImage->type = Image::Type::Sliced;
  topImage->raycastTarget = false;

  PlainHud& hud = *scene->hud;
  // Boxes are placed by their anchor corner (the pivot follows the anchor).
  hud.levelText = Label(*top, "Level", {0.5f, 1}, {300, 50}, {0, -22}, 34, TextAnchor::MiddleCenter);
  hud.limitLabel = Label(*top, "LimitLabel", {0, 0.5f}, {170, 40}, {24, 34}, 26, TextAnchor::MiddleCenter);
  hud.limitText = Label(*top, "Limit", {0, 0.5f}, {170, 70}, {24, -18}, 56, TextAnchor::MiddleCenter);
  Label(*top, "ScoreLabel", {1, 0.5f}, {170, 40}, {-24, 34}, 26, TextAnchor::MiddleCenter)->text = "Score";
  hud.scoreText = Label(*top, "Score", {1, 0.5f}, {170, 60}, {-24, -18}, 44, TextAnchor::MiddleCenter);
  hud.goalsText = Label(*top, "Goals", {0.5f, 0.5f}, {270, 100}, {0, -30}, 24, TextAnchor::MiddleCenter);

  Common::BoardSceneOptions boardOptions;
  boardOptions.level = options.level > 0 ? options.level : LevelToOpen();
  // The level flow routes the touches: to the board, or to the booster being aimed.
  boardOptions.routeInput = false;
  boardOptions.levelFile = options.levelFile;
  boardOptions.gameUi = &hud;
  boardOptions.gameScene = scene->scene.get();
  boardOptions.sounds = &scene->sounds;
  Tilecraft::Core::SoundManager::Instance().AddSounds(Common::BoardSoundNames());
  GameBoard* board = Common::CreateBoardScene(root, boardOptions, error);
  if (!board) {
    Log::Error("the level did not load: " + error);
    Text* t = Label(*hudCanvas, "Error", {0.5f, 0.5f}, {640, 400}, {0, 0}, 30, TextAnchor::MiddleCenter);
    t->text = "This level could not be opened.\n" + error;
    return nullptr;
  }
  hud.board = board;
  scene->scene->board = board;
  hud.levelText->text = "Level " + std::to_string(board->level ? board->level->id : options.level);
  hud.SetLimitType(board->level->limitType);
  hud.SetLimit(board->currentLimit);
  hud.SetScore(board->gameState.score);
  hud.Refresh();
  AttachLevelFlow(*sceneNode, *hudCanvas, *board, options);
  return board;
}

}  // namespace Tilecraft::Game::Scenes
