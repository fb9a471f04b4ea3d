#include "flow/PlayScene.h"

#include "flow/LevelFlow.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "board/BoardHost.h"
#include "board/BoardSounds.h"
#include "board/GameBoard.h"
#include "board/PuzzleMatchManager.h"
#include "board/Goal.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Mask.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "flow/HudKit.h"
#include "framework/SoundManager.h"

namespace Tilecraft::Game::Scenes {
namespace {

using namespace Engine;
using Common::GameBoard;

constexpr const char* kCheckSprite = "Sprites/UI/CheckMark";

// A small "done" pop: from nothing to a little over full size and back.
void Pop(Node& node, float duration = 0.35f) {
  node.localScale = {0.2f, 0.2f, 1};
  Tweens().Scale(&node, 1.f, duration).SetEase(Ease::OutBack);
}

// The game HUD: the level on a gold plate over a pink frame, the moves or seconds in a round
// badge, each goal as its picture with what is left to do, and the score over a star bar.
class GameHud final : public Common::IGameUi {
 public:
  struct GoalCell {
    Text* count = nullptr;
    Node* check = nullptr;
    bool shownDone = false;
  };

  Node* goalsNode = nullptr;
  Text* levelText = nullptr;
  Text* limitText = nullptr;
  Text* limitLabel = nullptr;
  Text* scoreText = nullptr;
  Image* barFill = nullptr;
  std::array<Image*, 3> stars{};
  std::array<bool, 3> starLit{};
  std::array<int, 3> starScores{};
  int score = 0;
  std::vector<GoalCell> cells;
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
  void SetScore(int value) override {
    score = value;
    if (scoreText) scoreText->text = std::to_string(value);
    RefreshBar(true);
  }
  void InitializeProgressBar(int s1, int s2, int s3) override {
    starScores = {s1, s2, s3};
    RefreshBar(false);
  }
  void SetProgressBar(int value) override {
    score = value;
    RefreshBar(true);
  }
  void SetGoals(const std::vector<std::unique_ptr<Common::Goal>>& goals, bool) override { BuildGoals(goals); }
  void UpdateGoals(const Common::GameState& state) override { RefreshGoals(state, true); }

  // One cell per goal, centred in the goal strip; cells shrink when many goals share it.
  void BuildGoals(const std::vector<std::unique_ptr<Common::Goal>>& goals) {
    if (!goalsNode) return;
    while (goalsNode->ChildCount() > 0) goalsNode->Child(goalsNode->ChildCount() - 1)->DestroyImmediate();
    cells.clear();
    const float stripWidth = goalsNode->GetComponent<RectTransform>()->sizeDelta.x;
    const size_t n = goals.size();
    const float cellW = n > 0 ? std::min(96.f, stripWidth / static_cast<float>(n)) : 96.f;
    const float slot = std::min(84.f, cellW - 6);
    for (size_t i = 0; i < n; ++i) {
      Node* cell = goalsNode->CreateChild("Goal" + std::to_string(i));
      float x = (static_cast<float>(i) - static_cast<float>(n - 1) / 2.f) * cellW;
      cell->AddComponent<RectTransform>()->SetAnchoredBox({0.5f, 0.5f}, {cellW, 136}, {x, 0});
      Image* slotImage = Hud::AddImage(*cell, "Slot", "Sprites/UI/Slot", {0.5f, 1}, {slot, slot}, {0, 0}, true);
      // Ice is clear in the middle: like on the board, it stands over a cell square.
      if (dynamic_cast<const Common::CollectElementGoal*>(goals[i].get()) &&
          static_cast<const Common::CollectElementGoal&>(*goals[i]).elementType == Common::ElementType::Ice)
        Hud::AddImage(*slotImage->GetNode(), "Cell", "Sprites/Game/BgDark", {0.5f, 0.5f}, {slot * 0.7f, slot * 0.7f},
                      {0, 0});
      Hud::AddImage(*slotImage->GetNode(), "Icon", Hud::GoalIconSprite(*goals[i]), {0.5f, 0.5f},
                    {slot * 0.74f, slot * 0.74f}, {0, 0});
      GoalCell c;
      c.count = Hud::OnCream(Hud::AddText(*cell, "Count", {0.5f, 0}, {cellW, 44}, {0, 2}, 32));
      Image* check = Hud::AddImage(*slotImage->GetNode(), "Check", kCheckSprite, {1, 0}, {40, 40}, {8, -8});
      Hud::CentreOnAnchor(*check->GetNode());
      c.check = check->GetNode();
      c.check->SetActive(false);
      cells.push_back(c);
    }
    if (board) RefreshGoals(board->gameState, false);
  }

  void RefreshGoals(const Common::GameState& state, bool animate) {
    if (!board || !board->level) return;
    const auto& goals = board->level->goals;
    if (goals.size() != cells.size()) {
      BuildGoals(goals);
      return;
    }
    const bool noChocolate = board->NoChocolateLeft();
    for (size_t i = 0; i < goals.size(); ++i) {
      GoalCell& c = cells[i];
      c.count->text = Hud::GoalCountText(*goals[i], state);
      bool done = Hud::GoalShownComplete(*goals[i], state, noChocolate);
      if (done != c.shownDone) {
        c.shownDone = done;
        c.check->SetActive(done);
        if (done && animate) Pop(*c.check);
      }
    }
  }

  void RefreshBar(bool animate) {
    Hud::StarBar bar = Hud::ComputeStarBar(score, starScores);
    if (barFill) barFill->fillAmount = bar.fill;
    for (size_t i = 0; i < stars.size(); ++i) {
      if (!stars[i]) continue;
      auto* rt = stars[i]->GetNode()->GetComponent<RectTransform>();
      rt->anchorMin = rt->anchorMax = {bar.marker[i], 0.5f};
      if (bar.lit[i] == starLit[i]) continue;
      starLit[i] = bar.lit[i];
      stars[i]->SetSprite(bar.lit[i] ? "UI/Atlas/Dialog/StarYellow" : "UI/Atlas/Dialog/StarGrey");
      if (bar.lit[i] && animate) Pop(*stars[i]->GetNode());
    }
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
  std::unique_ptr<GameHud> hud = std::make_unique<GameHud>();
  std::unique_ptr<PlainScene> scene = std::make_unique<PlainScene>();
  Common::ForwardingSoundManager sounds{
      [](const std::string& name, bool loop) { Tilecraft::Core::SoundManager::Instance().PlaySound(name, loop); }};
  void OnDestroy() override { Tilecraft::Core::SoundManager::Instance().RemoveSounds(Common::BoardSoundNames()); }
  void Update() override {
    if (!Runtime::Current()->GetInput().BackPressed()) return;
    // Leaving a level is a lost attempt: the map offers to retry it.
    Runtime* rt = Runtime::Current();
    GameBoard* board = scene ? scene->board : nullptr;
    if (rt->HasScene("LevelScene") && board && board->level) {
      auto& match = Common::PuzzleMatchManager::Instance();
      match.lastSelectedLevel = board->level->id;
      match.IsLastLevelSuccess = false;
      match.unlockedNextLevel = false;
      rt->LoadScene("LevelScene");
      return;
    }
    rt->LoadScene("Title");
  }
};

// New pieces start a cell above the top row and slide in. The HUD canvas draws after the world,
// so a copy of the backdrop, clipped to the strip between the board's top edge and the screen's
// top, hides them until they cross the edge: they seem to come out of the board.
void CoverAboveBoard(Node& sky, const SpriteRenderer& backdrop, const GameBoard& board) {
  Camera* cam = Camera::Main();
  Canvas* canvas = sky.Parent() ? sky.Parent()->GetComponent<Canvas>() : nullptr;
  if (!cam || !canvas || board.tilePositions.empty()) return;
  float topEdge = board.tilePositions.front().y;
  for (const Vec3& p : board.tilePositions) topEdge = std::max(topEdge, p.y);
  topEdge += board.tileH / 2;
  const float bottom = canvas->ScreenToCanvas(cam->WorldToScreen(Vec2{0, topEdge})).y;
  sky.GetComponent<RectTransform>()->Stretch(0, bottom, 0, 0);
  // The copy stands exactly where the world backdrop is, in canvas units below the strip.
  Rect world = backdrop.WorldBounds();
  Vec2 lo = canvas->ScreenToCanvas(cam->WorldToScreen(Vec2{world.x, world.y}));
  Vec2 hi = canvas->ScreenToCanvas(cam->WorldToScreen(Vec2{world.x + world.w, world.y + world.h}));
  if (Node* copy = sky.Find("Sky")) {
    auto* rt = copy->GetComponent<RectTransform>();
    rt->SetAnchoredBox({0, 0}, {hi.x - lo.x, hi.y - lo.y}, {lo.x, lo.y - bottom});
    copy->GetComponent<Image>()->SetEnabled(backdrop.sprite != nullptr);
  }
  sky.SetActive(true);
}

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
  // First child, so the whole HUD draws over it; laid out once the board is (see CoverAboveBoard).
  Node* sky = hudCanvas->CreateChild("SkyAboveBoard");
  sky->AddComponent<RectTransform>()->Stretch(0, 0, 0, 0);
  sky->AddComponent<Mask>()->showMaskGraphic = false;
  Hud::AddImage(*sky, "Sky", "Sprites/Backgrounds/Game", {0, 0}, {720, 1280}, {0, 0})->preserveAspect = false;
  sky->SetActive(false);

  GameHud& hud = *scene->hud;
  Node* top = hudCanvas->CreateChild("TopBar");
  top->AddComponent<RectTransform>()->SetAnchoredBox({0.5f, 1}, {700, 204}, {0, -46});
  auto* topImage = top->AddComponent<Image>();
  topImage->SetSprite("Sprites/UI/DialogFrame");
  topImage->type = Image::Type::Sliced;
  topImage->raycastTarget = false;

  // Boxes are placed by their anchor corner (the pivot follows the anchor).
  Hud::AddImage(*top, "LevelPlate", "Sprites/UI/TitlePlate", {0.5f, 1}, {250, 72}, {0, 34}, true);
  hud.levelText = Hud::AddText(*top, "Level", {0.5f, 1}, {220, 56}, {0, 28}, 34, Hud::kGoldOutline);

  hud.limitLabel = Hud::OnCream(Hud::AddText(*top, "LimitLabel", {0, 1}, {170, 32}, {20, -26}, 26));
  Hud::AddImage(*top, "LimitBadge", "Sprites/UI/Badge", {0, 0}, {124, 124}, {43, 26});
  hud.limitText = Hud::AddText(*top, "Limit", {0, 0}, {86, 76}, {62, 50}, 52, Hud::kRedOutline);

  Node* goals = top->CreateChild("Goals");
  goals->AddComponent<RectTransform>()->SetAnchoredBox({0.5f, 0}, {320, 136}, {0, 20});
  hud.goalsNode = goals;

  Hud::OnCream(Hud::AddText(*top, "ScoreLabel", {1, 1}, {170, 32}, {-20, -26}, 26))->text = "Score";
  hud.scoreText = Hud::AddText(*top, "Score", {1, 1}, {170, 54}, {-20, -58}, 44, Hud::kPlum);
  Image* barBg = Hud::AddImage(*top, "StarBar", "Sprites/UI/ProgressBg", {1, 0}, {164, 34}, {-34, 44}, true);
  Node* fill = barBg->GetNode()->CreateChild("Fill");
  fill->AddComponent<RectTransform>()->Stretch(4, 4, 4, 4);
  hud.barFill = fill->AddComponent<Image>();
  hud.barFill->SetSprite("Sprites/UI/ProgressFill");
  hud.barFill->type = Image::Type::Sliced;
  hud.barFill->raycastTarget = false;
  hud.barFill->fillAmount = 0;
  for (size_t i = 0; i < hud.stars.size(); ++i) {
    hud.stars[i] = Hud::AddImage(*barBg->GetNode(),
                                 i == 0   ? "Star1"
                                 : i == 1 ? "Star2"
                                          : "Star3",
                                 "UI/Atlas/Dialog/StarGrey", {static_cast<float>(i + 1) / 3.f, 0.5f}, {38, 38}, {0, 0});
    Hud::CentreOnAnchor(*hud.stars[i]->GetNode());
  }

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
    Text* t = Hud::AddText(*hudCanvas, "Error", {0.5f, 0.5f}, {640, 400}, {0, 0}, 30);
    t->bestFit = false;
    t->text = "This level could not be opened.\n" + error;
    return nullptr;
  }
  hud.board = board;
  scene->scene->board = board;
  hud.levelText->text = "Level " + std::to_string(board->level ? board->level->id : options.level);
  hud.SetLimitType(board->level->limitType);
  hud.SetLimit(board->currentLimit);
  hud.InitializeProgressBar(board->level->score1, board->level->score2, board->level->score3);
  hud.SetScore(board->gameState.score);
  hud.RefreshGoals(board->gameState, false);
  CoverAboveBoard(*sky, *bgSprite, *board);
  AttachLevelFlow(*sceneNode, *hudCanvas, *board, options);
  return board;
}

}  // namespace Tilecraft::Game::Scenes
