// The in-game HUD: level title, moves or seconds left, score, the goal icons (GoalUiElement), the
// score bar with three stars and the avatar (ProgressBar, ProgressStar), and the safe-area
// stretch of the top and bottom bars. The board pushes values in through IGameUi; nothing here
// changes game state. The tree is the template "UI/GameScene"; GameUi is added to its root and
// finds its parts by path when it wakes.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardInterfaces.h"
#include "engine/Node.h"
#include "engine/Weak.h"

namespace Engine {
class Image;
class Text;
class RectTransform;
class ProceduralAnimation;
}  // namespace Engine
namespace Tilecraft::Game::Common {
struct Goal;
struct GameState;
struct Level;
}  // namespace Tilecraft::Game::Common

namespace Tilecraft::Game::UI {

class HudEffects;
class LimitPulse;

// The goal picture's content path: "Sprites/Game/" + the candy colour + "Candy", the element,
// block or collectable name, or "Chocolate" for the chocolate goal; empty for a score goal.
std::string GoalPicturePath(const Common::Goal& goal);

// One goal icon: its picture, the amount still to collect, and a tick (met) or cross (missed).
class GoalUiElement : public Engine::Behaviour {
 public:
  Engine::Image* image = nullptr;
  Engine::Text* amountText = nullptr;
  Engine::Node* tickImage = nullptr;
  Engine::Node* crossImage = nullptr;
  bool isCompleted = false;
  Common::Goal* currentGoal = nullptr;
  int targetAmount = 0;
  int currentAmount = 0;
  // What the board reports for a piece of this goal (collect goals only: `collects`).
  Common::CollectedPiece piece;
  bool collects = false;
  // How often "ReachedGoal" was asked for (tests; the sound itself goes to the sound manager).
  int reachedSounds = 0;
  Common::ISoundManager* sounds = nullptr;

  void Awake() override;
  // Shows the goal; the amount text gets the font size amountSize (80 in the HUD, 99 in dialogs).
  void Fill(Common::Goal& goal, int amountSize);
  void UpdateGoal(const Common::GameState& state);
  void SetCompletedTick(bool completed);
};

class ProgressStar : public Engine::Behaviour {
 public:
  Engine::Image* image = nullptr;
  std::string onSprite = "UI/Atlas/Dialog/StarYellow";
  std::string offSprite = "UI/Atlas/Dialog/StarGrey";
  Engine::ProceduralAnimation* animator = nullptr;
  bool lit = false;

  void Awake() override;
  void Activate();
  void Deactivate();
};

class ProgressBar : public Engine::Behaviour {
 public:
  Engine::Image* progressBarImage = nullptr;
  std::array<ProgressStar*, 3> stars{};
  int star1 = 0, star2 = 0, star3 = 0;
  Engine::Node* girlAvatar = nullptr;
  Engine::Node* boyAvatar = nullptr;
  Engine::ProceduralAnimation* avatarAnimator = nullptr;
  Engine::RectTransform* ScorePop = nullptr;
  Engine::RectTransform* indicate = nullptr;
  std::array<bool, 3> achieved{};
  Common::ISoundManager* sounds = nullptr;
  float targetFill = 0;

  void Awake() override;
  void Fill(int score1, int score2, int score3);
  void UpdateProgressBar(int score);
  // score x 100 / star3 (integer); 100 when the third threshold is 0 or less.
  int GetProgressValue(int value) const;
  // The bar's target fill for a score; a threshold of 0 or less counts as reached.
  static float FillFor(int score, int star1, int star2, int star3);
};

class GameUi : public Engine::Behaviour, public Common::IGameUi {
 public:
  Engine::Node* goalGroup = nullptr;
  // The template of one goal icon (shared with the level dialogs).
  std::string goalTemplate = "UI/GoalIcon";
  Engine::Text* limitTitleText = nullptr;
  Engine::Text* limitText = nullptr;
  Engine::Text* scoreText = nullptr;
  Engine::Text* levelText = nullptr;
  ProgressBar* progressBar = nullptr;
  Engine::Node* scoreGoalItem = nullptr;
  Engine::Text* scoreGoalItemText = nullptr;
  Engine::Node* scoreGoalOnlyItem = nullptr;
  Engine::Text* scoreGoalOnlyItemText = nullptr;
  Engine::Text* scoreGoalOnlyItemReach = nullptr;
  Engine::RectTransform* topBar = nullptr;
  Engine::RectTransform* bottomBar = nullptr;
  Common::ISoundManager* sounds = nullptr;
  // The effects layer (score numbers, goal flights) and the counter's warning pulse.
  HudEffects* effects = nullptr;
  LimitPulse* limitPulse = nullptr;

  void Awake() override;

  void SetLevelText(const Common::Level& level);
  // The goal icons under goalGroup, in child order.
  std::vector<GoalUiElement*> GoalIcons() const;

  // IGameUi.
  void SetLimitType(Common::LimitType type) override;
  void SetLimit(int limit) override;
  void SetLimit(const std::string& text) override;
  void SetScore(int score) override;
  void SetGoals(const std::vector<std::unique_ptr<Common::Goal>>& goals, bool scaleImages) override;
  void UpdateGoals(const Common::GameState& state) override;
  void InitializeProgressBar(int score1, int score2, int score3) override;
  void SetProgressBar(int score) override;
  void ShowScorePopup(int points, Engine::Vec3 centre, int color) override;
  void ShowCollected(Common::CollectedPiece piece, Engine::Vec3 position) override;
  // The goal icon a collected piece belongs to (null: none, or its goal is met).
  GoalUiElement* IconFor(Common::CollectedPiece piece) const;

  // The level ended: the counter stops pulsing.
  void EndWarnings();
  // More moves or seconds were bought: the counter may warn again.
  void ResumeWarnings();

  // Grows the top bar by the safe area's bottom offset and the bottom bar by what lies above it
  // (origin at the bottom left, as the device reports it).
  void ApplySafeArea(float safeX, float safeY, float safeW, float safeH, float screenH);

 private:
  bool timeLimit_ = false;
};

}  // namespace Tilecraft::Game::UI
