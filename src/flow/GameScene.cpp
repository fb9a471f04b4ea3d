#include "flow/GameScene.h"

#include <algorithm>
#include <cmath>

#include "board/BoardHost.h"
#include "board/BoardSounds.h"
#include "board/Boosters.h"
#include "board/GameBoard.h"
#include "board/Goal.h"
#include "board/Pools.h"
#include "board/PuzzleMatchManager.h"
#include "economy/LivesSystem.h"
#include "economy/PlayerPrefsMgr.h"
#include "engine/Assert.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Mask.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/SpriteRenderer.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "flow/BoosterBar.h"
#include "flow/GameUi.h"
#include "flow/GameView.h"
#include "flow/HudEffects.h"
#include "flow/LevelScene.h"
#include "flow/NoMoveDialog.h"
#include "flow/RetryDialog.h"
#include "flow/Transition.h"
#include "flow/WinDialog.h"
#include "framework/AudioMgr.h"
#include "framework/ConfigMgr.h"
#include "framework/SoundManager.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"
#include "framework/Utils.h"
#include "guide/GuideControl.h"
#include "host/AdvertisementManager.h"
#include "host/Statistic.h"

namespace Tilecraft::Game::Scenes {
namespace {

using namespace Engine;
using Common::BoosterType;
using Common::GameBoard;
using ::Common::GameCore::EViewType;
using ::Common::GameCore::UIMgr;

constexpr int kGameMusic = 3;

// The board's share of the sound manager: clips by name.
class SceneSounds final : public Common::ISoundManager {
 public:
  void PlaySound(const std::string& name, bool loop) override { Core::SoundManager::Instance().PlaySound(name, loop); }
};

SceneSounds& Sounds() {
  static SceneSounds sounds;
  return sounds;
}

// New pieces start a cell above the top row and slide in: the world above the board's squares is
// clipped to the screen below the board's top edge, so they seem to come out of the board. The
// backdrop and the squares seldom change and stay pre-drawn.
void ClipAboveBoard(const GameBoard& board, int squaresOrder) {
  Camera* cam = Camera::Main();
  if (!cam || board.tilePositions.empty()) return;
  float topEdge = board.tilePositions.front().y;
  for (const Vec3& p : board.tilePositions) topEdge = std::max(topEdge, p.y);
  topEdge += board.tileH / 2;
  const Vec2 screen = cam->ScreenSize();
  // From the first whole pixel row under the edge: a row the edge cuts stays empty.
  const float top = std::clamp(std::ceil(cam->WorldToScreen(Vec2{0, topEdge}).y), 0.f, screen.y);
  cam->clipWorld = true;
  cam->clipFromOrder = squaresOrder + 1;
  cam->worldClip = {0, top, screen.x, screen.y - top};
  cam->stillUpToOrder = squaresOrder;
}

// The backdrop behind the board, in the world so the board draws over it, scaled to cover the
// camera's view.
SpriteRenderer* AddBackdrop(Node& root) {
  Node* bg = root.CreateChild("Background");
  auto* sprite = bg->AddComponent<SpriteRenderer>();
  sprite->SetSprite("Sprites/Backgrounds/Game");
  sprite->sortingOrder = -1000;
  if (sprite->sprite) {
    Vec2 size = sprite->LocalSize();
    Vec2 screen = Runtime::Current()->ScreenSize();
    float halfHeight = screen.x > 0 ? screen.y / screen.x * 9.5f * 0.5625f : 9.5f;
    float scale = size.y > 0 ? std::max(2 * halfHeight / size.y, 2 * halfHeight * screen.x / screen.y / size.x) : 1;
    bg->localScale = {scale, scale, 1};
  }
  return sprite;
}

std::string BoosterPrompt(BoosterType type) {
  auto& cfg = ::Common::GameCore::ConfigMgr::Instance();
  switch (type) {
    case BoosterType::Lollipop:
      return cfg.GetHint("game_booster_remove");
    case BoosterType::Bomb:
      return cfg.GetMessage("game_booster_bomb");
    case BoosterType::Switch:
      return cfg.GetMessage("game_booster_switch");
    case BoosterType::ColorBomb:
      return cfg.GetHint("game_booster_cross");
  }
  return "";
}

}  // namespace

GameScene* GameScene::Instance = nullptr;

void GameScene::Awake() {
  BaseScene::Awake();
  Instance = this;
  face_.scene = this;
  Brightvale::Game::SetCurrentGameScene(&face_);
}

int GameScene::Face::Score() const { return scene->gameBoard ? scene->gameBoard->gameState.score : 0; }

void GameScene::OnDestroy() {
  BaseScene::OnDestroy();
  if (focusListener_)
    if (Runtime* rt = Runtime::Current()) rt->RemoveFocusListener(focusListener_);
  focusListener_ = 0;
  if (Instance == this) Instance = nullptr;
  if (Brightvale::Game::CurrentGameScene() == &face_) Brightvale::Game::SetCurrentGameScene(nullptr);
  if (gameStarted) EndAttempt();
}

void GameScene::EndAttempt() {
  // However the attempt ends (won, lost, quit, given up, the scene left), the map's retry dialog
  // reports this record once the scene is gone.
  auto& manager = Common::PuzzleMatchManager::Instance();
  manager.lastAttemptLevel = level ? level->id : 0;
  manager.lastAttemptScore = gameBoard ? gameBoard->gameState.score : 0;
}

void GameScene::Start() {
  if (startedOnce_) return;
  startedOnce_ = true;
  // The map's top bar is not part of the game.
  if (UIMgr* mgr = UIMgr::Existing()) {
    auto& view = mgr->GetView<UI::GameView>();
    if (view.root() && view.root()->ActiveSelf()) view.Close();
  }
  if (!gameBoard || !gameBoard->level) return;
  level = gameBoard->level.get();
  if (gameUi) gameUi->SetLevelText(*level);
  StartGame();
  ::Common::GameCore::AudioMgr::Instance().PlayBGM(kGameMusic);
  if (Runtime* rt = Runtime::Current()) focusListener_ = rt->AddFocusListener([this](bool f) { OnFocus(f); });
}

void GameScene::OnFocus(bool focused) {
  // A headless run has no window to leave; its focus is only ever a test's say-so.
  Runtime* rt = Runtime::Current();
  if (focused || !rt || rt->Backend().IsHeadless()) return;
  if (gameStarted && !gameFinished && !HasOpenPopup() && !Core::Transition::Running()) OnPauseButtonPressed();
  if (gameBoard) gameBoard->SetCountdownPaused(true);
}

bool GameScene::PausePopupOpen() {
  for (auto& weak : currentPopups)
    if (Core::Popup* p = weak.Get(); p && !p->Closing() && p->GetNode()->Name() == "ExitGamePopup") return true;
  return false;
}

void GameScene::StartGame() {
  BV_ASSERT(gameBoard && level);  // Start runs it only on a scene whose level loaded
  gameStarted = true;
  gameBoard->StartGame();
  // The play statistic: this attempt is counted before it is reported. An absent "next_level"
  // reads as 1, as the end check reads it, so level 1 of a new player is the newest level.
  // The count and the life are one commit: a kill in between must not leave a counted attempt
  // with its life unspent, or the other way round.
  Store::Transaction attempt(Store::Shared());
  const int next = Common::PuzzleMatchManager::NewestLevel();
  auto& prefs = Brightvale::PlayerPrefsMgr::Instance();
  prefs.AddPlayCount(level->id);
  const int count = prefs.GetPlayCount(level->id);
  const auto tab =
      next == level->id ? Brightvale::LiveCostTabType::LatestLevel : Brightvale::LiveCostTabType::ClearedLevel;
  Brightvale::Statistic::Upload(Brightvale::Statistic::LiveCost(), std::to_string(count),
                                std::string(Brightvale::Name(tab)), std::to_string(level->id));
  Brightvale::LivesSystem::Instance().RemoveLife();
  Brightvale::AdvertisementManager::ShowFullAdvertisement("");
}

void GameScene::EndGame() {
  gameFinished = true;
  gameBoard->EndGame();
  if (gameUi) gameUi->EndWarnings();
}

void GameScene::RestartGame() {
  if (gameStarted) EndAttempt();
  gameStarted = gameFinished = false;
  judge_.Reset();
  if (gameUi) gameUi->ResumeWarnings();
  if (gameUi && gameUi->effects) gameUi->effects->Clear();
  gameBoard->ResetLevelData();
  level = gameBoard->level.get();
  StartGame();
}

void GameScene::Continue() {
  gameFinished = false;
  judge_.Continue();
  if (gameUi) gameUi->ResumeWarnings();
  gameBoard->Continue();
}

void GameScene::Ended(Common::LevelJudge::Outcome outcome) {
  using Outcome = Common::LevelJudge::Outcome;
  if (outcome == Outcome::Playing) return;
  EndGame();
  if (outcome == Outcome::Lost) {
    // More moves cannot help a board that no reshuffle could give a move: on the retry road.
    StartSequence(GetNode(), judge_.Stuck() ? OpenStuckRetryAsync() : OpenNoMovesOrTimePopupAsync());
    return;
  }
  limitAtWin_ = judge_.LimitLeftAtWin();
  // Before any dialog opens: the newest level won unlocks the next one.
  Common::PuzzleMatchManager::Instance().unlockedNextLevel = Common::PuzzleMatchManager::RaiseNewestLevel(level->id);
  if (Common::LevelJudge::RunsBonus(*gameBoard))
    gameBoard->AwardSpecialCandies();
  else
    StartSequence(GetNode(), OpenWinPopupAsync());
}

void GameScene::CheckEndGame() {
  BV_ASSERT(gameBoard && level);  // only the board asks, and only a loaded level has one
  Ended(judge_.CheckEndGame(*gameBoard));
}

Sequence GameScene::OpenWinPopupAsync() {
  co_await WaitSeconds(Common::LevelJudge::kWinPopupDelay);
  OpenWinPopup();
}

Sequence GameScene::OpenNoMovesOrTimePopupAsync() {
  BaseScene::OpenPopup("Popups/NoMovesPopup");
  co_await WaitSeconds(Common::LevelJudge::kNoMovesBannerSeconds);
  co_await WaitSeconds(Common::LevelJudge::kNoMovesExtraWait);
  OpenNoMovesOrTimePopup();
}

void GameScene::OnBoardStuck() {
  BV_ASSERT(gameBoard && level);
  Ended(judge_.BoardStuck());
}

Sequence GameScene::OpenStuckRetryAsync() {
  BaseScene::OpenPopup("Popups/BoardStuckPopup");
  co_await WaitSeconds(kStuckBannerSeconds);
  OpenLosePopup();
}

void GameScene::OpenWinPopup() {
  BV_ASSERT(gameBoard && level);
  // The board's end-of-level award may call this too: it is the same win.
  ::Common::GameCore::UIMgr::Instance()->GetView<Brightvale::Game::WinDialog>().Open(*level,
                                                                                     gameBoard->gameState.score);
}

void GameScene::OpenNoMovesOrTimePopup() {
  ::Common::GameCore::UIMgr::Instance()->GetView<Brightvale::Game::NoMoveDialog>().Open(&face_);
}

void GameScene::OpenLosePopup() {
  if (level) ::Common::GameCore::UIMgr::Instance()->GetView<Brightvale::Game::RetryDialog>().Open(*level);
}

void GameScene::OnPauseButtonPressed() {
  if (gameFinished) return;
  BaseScene::OpenPopup("Popups/ExitGamePopup");
}

void GameScene::OpenPopup(const std::string& path) { BaseScene::OpenPopup(path); }

void GameScene::ShowComplimentText(Common::ComplimentType type) {
  if (gameFinished || !gameBoard) return;
  gameBoard->ShowCompliment(type);
}

void GameScene::SetOverlayAlpha(float alpha) {
  if (ingameBoosterPanelGroup) ingameBoosterPanelGroup->alpha = alpha;
  if (ingameBoosterTextGroup) ingameBoosterTextGroup->alpha = alpha;
}

void GameScene::EnableBoosterMode(UI::BuyBoosterButton& button) {
  boosterMode = true;
  currentBoosterButton = &button;
  if (ingameBoosterPanel) ingameBoosterPanel->GetNode()->SetActive(true);
  if (ingameBoosterText) {
    ingameBoosterText->text = BoosterPrompt(button.boosterType);
    if (ingameBoosterTextGroup) ingameBoosterTextGroup->GetNode()->SetActive(true);
  }
  Tweens().Kill(ingameBoosterBgTweenId);
  CanvasGroup* panelGroup = ingameBoosterPanelGroup;
  ingameBoosterBgTweenId = Tweens()
                               .Value(0, 1, kBoosterFadeIn, [this](float a) { SetOverlayAlpha(a); })
                               .SetEase(Ease::Linear)
                               .SetTarget(GetNode())
                               .OnComplete([panelGroup] {
                                 if (panelGroup) panelGroup->blocksRaycasts = true;
                               })
                               .Handle();
  gameBoard->OnBoosterModeEnabled();
}

void GameScene::DisableBoosterMode() {
  boosterMode = false;
  currentBoosterButton = nullptr;
  Tweens().Kill(ingameBoosterBgTweenId);
  const float from = ingameBoosterPanelGroup ? ingameBoosterPanelGroup->alpha : 1.f;
  CanvasGroup* panelGroup = ingameBoosterPanelGroup;
  Tweens()
      .Value(from, 0, kBoosterFadeOut, [this](float a) { SetOverlayAlpha(a); })
      .SetEase(Ease::Linear)
      .SetTarget(GetNode())
      .OnComplete([panelGroup] {
        if (panelGroup) panelGroup->blocksRaycasts = false;
      });
  gameBoard->OnBoosterModeDisabled();
}

bool GameScene::AcceptsBoardInput() {
  if (!gameStarted || gameFinished || HasOpenPopup()) return false;
  // Dialogs of the level flow opened over the game (retry, shops, the level chest) take the
  // touches too, not only the scene's own popups.
  if (UIMgr* mgr = UIMgr::Existing()) {
    for (EViewType t : {EViewType::SubDialog, EViewType::Dialog, EViewType::Guide})
      if (mgr->GetLast(t)) return false;
  }
  return !Core::Transition::Running();
}

void GameScene::Update() {
  // A timed level's clock stands while the game is paused or the window is in the background.
  if (gameBoard) {
    Runtime* rt = Runtime::Current();
    const bool away = rt && !rt->Backend().IsHeadless() && !rt->HasFocus();
    gameBoard->SetCountdownPaused(away || PausePopupOpen());
  }
  if (gameBoard && level) Ended(judge_.CheckPendingLoss(*gameBoard));
  // The back key, or a gamepad's Start, pauses a level in play.
  const Input& keys = Runtime::Current()->GetInput();
  if (gameStarted && !gameFinished && !HasOpenPopup() && (keys.BackPressed() || keys.KeyPressed(Key::Pause))) {
    OnPauseButtonPressed();
    return;
  }
  if (!AcceptsBoardInput()) return;
  if (boosterMode && currentBoosterButton) {
    if (currentBoosterButton->boosterType == BoosterType::Switch)
      gameBoard->HandleSwitchBoosterInput(*currentBoosterButton);
    else
      gameBoard->HandleBoosterInput(*currentBoosterButton);
  } else {
    gameBoard->HandleInput();
  }
}

GameSceneOptions& NextGameSceneOptions() {
  static GameSceneOptions options;
  return options;
}

int LevelToOpen() { return std::min(Common::PuzzleMatchManager::NewestLevel(), LevelScene::kLastLevel); }

bool SetStartBooster(const std::string& name, std::string& error) {
  Common::StartDashBoosterType type;
  if (!Common::ParseStartDashBooster(name, type)) {
    error = "unknown start booster '" + name + "' (AddMoves, ReplaceWithSpecial, ReplaceWithColorBomb or None)";
    return false;
  }
  Common::PuzzleMatchManager::Instance().startDashBooster = type;
  return true;
}

GameScene* BuildGameScene(Node& root, std::string& error) {
  AddBackdrop(root);
  Node* hud = Resources::LoadTemplate("UI/GameScene", &root);
  if (!hud) {
    error = "the game scene's template UI/GameScene is missing";
    Log::Error(error);
    return nullptr;
  }
  Node* sceneNode = root.CreateChild("GameSceneController");
  auto* scene = sceneNode->AddComponent<GameScene>();
  scene->canvas = hud;
  auto* ui = hud->AddComponent<UI::GameUi>();
  ui->sounds = &Sounds();
  scene->gameUi = ui;
  if (Node* bar = hud->Find("BottomBar/BoosterBar")) {
    scene->boosterBar = bar->AddComponent<UI::BoosterBar>();
    scene->boosterBar->gameScene = scene;  // before the board lays out and hands it the level
  }
  if (Node* gift = hud->Find("BottomBar/GiftButton")) scene->giftButton = gift->AddComponent<UI::GiftButton>();
  if (Node* panel = hud->Find("BoosterPanel")) {
    scene->ingameBoosterPanel = panel->GetComponent<Image>();
    scene->ingameBoosterPanelGroup = panel->GetComponent<CanvasGroup>();
  }
  if (Node* text = hud->Find("BoosterText")) {
    scene->ingameBoosterText = text->Find("Text") ? text->Find("Text")->GetComponent<Text>() : nullptr;
    scene->ingameBoosterTextGroup = text->GetComponent<CanvasGroup>();
  }
  scene->SetOverlayAlpha(0);
  if (auto* pause =
          hud->Find("TopBar/btn_pause") ? hud->Find("TopBar/btn_pause")->GetComponent<Brightvale::UIButton>() : nullptr)
    pause->OnClick([scene](Brightvale::UIButton&) { scene->OnPauseButtonPressed(); });

  // The tutorial: its layer, balloons and hand; it answers the board's gesture questions.
  if (Node* guideRoot = Resources::LoadTemplate("UI/GuideControl", &root)) {
    scene->guideControl = guideRoot->AddComponent<Common::GuideControl>();
    if (Node* gift = hud->Find("BottomBar/GiftButton"))
      scene->guideControl->giftButton = gift->GetComponent<Brightvale::UIButton>();
    for (const char* counter : {"TopBar/LimitTitle", "TopBar/LimitBadge"})
      if (Node* n = hud->Find(counter)) scene->guideControl->limitCounter.push_back(n);
    scene->guideControl->Bind(*guideRoot);
  }

  Common::BoardSceneOptions options;
  options.level = Common::PuzzleMatchManager::Instance().lastSelectedLevel;
  options.levelFile = NextGameSceneOptions().levelFile;
  options.effects = NextGameSceneOptions().effects;
  options.random = NextGameSceneOptions().random;
  options.routeInput = false;
  options.startGame = false;
  options.gameUi = ui;
  options.gameScene = scene;
  options.boosterBar = scene->boosterBar;
  options.giftButton = scene->giftButton;
  options.sounds = &Sounds();
  options.guide = NextGameSceneOptions().tutorial ? scene->guideControl : nullptr;
  options.pieces.complimentSprite = [](const std::string& name) {
    return Brightvale::Utils::LoadSpriteWithAtlas("LangCompliments", name);
  };
  Core::SoundManager::Instance().AddSounds(Common::BoardSoundNames());
  // The HUD's goal ticks and star bar, and the out-of-moves dialog's coin continue.
  Core::SoundManager::Instance().AddSounds(
      std::vector<std::string>{"ReachedGoal", "StarProgressBar", "CoinsPopButton"});
  GameBoard* board = Common::CreateBoardScene(root, options, error);
  if (!board) {
    Log::Error("the level did not load: " + error);
    // The level title says why; the pause button still leads back to the map.
    if (ui->levelText) ui->levelText->text = error;
    return nullptr;
  }
  scene->gameBoard = board;
  if (scene->guideControl && options.guide) scene->guideControl->gameBoard = board;
  ClipAboveBoard(*board, Common::kBoardSquaresOrder);
  return scene;
}

}  // namespace Tilecraft::Game::Scenes
