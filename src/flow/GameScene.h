// The controller of the scene in which one level is played. It starts the attempt (a life is
// spent, the play is counted), routes the touches to the board each frame, judges the end of the
// level after the board settles, opens the win dialog or the out-of-moves flow, continues after
// bought moves or time, runs booster mode with its dimmed overlay, and opens the pause popup.
//
// Input reaches the board only while the attempt runs, no scene popup is open and no dialog view
// of the level flow is up. A loss is judged only when the board is still: on the last move a
// later cascade pass may still meet the goals.
#pragma once

#include <string>

#include "board/BoardInterfaces.h"
#include "board/LevelJudge.h"
#include "engine/Sequence.h"
#include "engine/Tween.h"
#include "flow/BaseScene.h"
#include "flow/FlowRoads.h"

namespace Engine {
class Image;
class Random;
class Text;
class CanvasGroup;
}  // namespace Engine
namespace Tilecraft::Game::Common {
class GameBoard;
class GuideControl;
struct Level;
}  // namespace Tilecraft::Game::Common

namespace Tilecraft::Game::UI {
class GameUi;
class BuyBoosterButton;
class BoosterBar;
class GiftButton;
}  // namespace Tilecraft::Game::UI

namespace Tilecraft::Game::Scenes {

// The scene's registered name; the map is "LevelScene".
inline constexpr const char* kGameSceneName = "Game";

class GameScene : public Core::BaseScene, public Common::IGameScene {
 public:
  // The running game scene, or null (cleared when the scene is destroyed).
  static GameScene* Instance;

  Common::GameBoard* gameBoard = nullptr;
  UI::GameUi* gameUi = nullptr;
  UI::BoosterBar* boosterBar = nullptr;
  UI::GiftButton* giftButton = nullptr;
  Common::GuideControl* guideControl = nullptr;
  Common::Level* level = nullptr;
  Engine::Image* ingameBoosterPanel = nullptr;
  Engine::Text* ingameBoosterText = nullptr;
  Engine::CanvasGroup* ingameBoosterPanelGroup = nullptr;
  Engine::CanvasGroup* ingameBoosterTextGroup = nullptr;
  bool gameStarted = false;
  bool gameFinished = false;
  bool boosterMode = false;
  UI::BuyBoosterButton* currentBoosterButton = nullptr;
  Engine::TweenHandle ingameBoosterBgTweenId;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void StartGame();
  void EndGame();
  void RestartGame();
  void Continue();
  void OpenNoMovesOrTimePopup();
  void OpenLosePopup();
  void OnPauseButtonPressed();
  void EnableBoosterMode(UI::BuyBoosterButton& button);

  // The pause popup is up (a timed level's clock stands meanwhile).
  bool PausePopupOpen();
  // The window went to the background: the pause popup opens over a running attempt.
  void OnFocus(bool focused);

  // How the attempt stands (the autopilot's tally reads the same judge as the scene).
  const Common::LevelJudge& Judge() const { return judge_; }

  // True when touches may reach the board this frame.
  bool AcceptsBoardInput();

  // IGameScene.
  void CheckEndGame() override;
  void ShowComplimentText(Common::ComplimentType type) override;
  void OpenWinPopup() override;
  void OpenPopup(const std::string& path) override;
  void DisableBoosterMode() override;
  // No reshuffle gave a move: the attempt ends as lost, on the retry road (more moves cannot help).
  void OnBoardStuck() override;

  static constexpr double kStuckBannerSeconds = 2.0;
  static constexpr float kBoosterFadeIn = 0.4f;
  static constexpr float kBoosterFadeOut = 0.2f;

  // Both overlay parts' group alpha (the booster mode fades drive it).
  void SetOverlayAlpha(float alpha);

 private:
  Engine::Sequence OpenWinPopupAsync();
  Engine::Sequence OpenNoMovesOrTimePopupAsync();
  Engine::Sequence OpenStuckRetryAsync();
  // Leads from the judge's outcome into the dialogs (nothing while play goes on).
  void Ended(Common::LevelJudge::Outcome outcome);
  // Writes the one record of the attempt that ends (PuzzleMatchManager's last attempt).
  void EndAttempt();

  // What the level dialogs ask of the running scene (the out-of-moves and retry dialogs).
  struct Face final : Brightvale::Game::IGameSceneFace {
    GameScene* scene = nullptr;
    const Common::Level* level() const override { return scene->level; }
    int Score() const override;
    int currentLimitBeforeAward() const override { return scene->limitAtWin_; }
    void Continue() override { scene->Continue(); }
    void OpenPopup(const std::string& path) override { scene->OpenPopup(path); }
  } face_;
  Common::LevelJudge judge_;
  int limitAtWin_ = 0;
  bool startedOnce_ = false;
  int focusListener_ = 0;
};

struct GameSceneOptions {
  std::string levelFile;  // a level file from anywhere (level design); else lastSelectedLevel
  // False when nobody can see the board (a run without a window): no board effect is spawned.
  bool effects = true;
  // The board's own generator (a seeded game that must match the bot's); null: the shared one.
  Engine::Random* random = nullptr;
  // False: no tutorial on this board (the replay of a bot's game, which never had one).
  bool tutorial = true;
};

// The options of the next game scene load.
GameSceneOptions& NextGameSceneOptions();

// Builds the game scene under root: the backdrop, the HUD template "UI/GameScene", the board and
// the controller. On a level that does not load, returns null and sets error; the scene then
// shows the message and a button back to the map.
GameScene* BuildGameScene(Engine::Node& root, std::string& error);

// The highest level reached: plain "next_level", 1 when absent.
int LevelToOpen();

// The start booster every level of this run starts with, by name ("AddMoves",
// "ReplaceWithSpecial", "ReplaceWithColorBomb", "None"; case-insensitive). False, with a
// message, for any other name.
bool SetStartBooster(const std::string& name, std::string& error);

}  // namespace Tilecraft::Game::Scenes
