// The game scene on the virtual clock: the start of an attempt, the end check in its order and
// timings, continuing, the popups that keep touches off the board, booster mode and the way out.
#include "flow/GameScene.h"

#include "FlowFixture.h"
#include "board/BoardSounds.h"
#include "board/Boosters.h"
#include "economy/PlayerPrefsMgr.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "flow/BoosterBar.h"
#include "flow/LevelScene.h"
#include "flow/NoMoveDialog.h"
#include "flow/RetryDialog.h"
#include "flow/ShopDialogs.h"
#include "flow/Transition.h"
#include "flow/WinDialog.h"
#include "framework/SoundManager.h"

namespace FlowTest {
namespace {

using Scenes::GameScene;

// Adds only a suite name to FlowFixture. GoogleTest builds a fresh fixture object for each TEST_F,
// but the loops inside a test call Play again on the same one.
class GameSceneTest : public FlowFixture {};

TEST_F(GameSceneTest, EveryStartCostsOneLifeAndReportsThePlayCount) {
  const int lives = Brightvale::LivesSystem::Instance().Lives();
  GameScene* scene = Play(1);
  // ASSERT rather than EXPECT, here and after the other Play calls: the pointer is dereferenced
  // next, and a failed ASSERT leaves the test.
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(scene->gameStarted);
  EXPECT_EQ(Brightvale::LivesSystem::Instance().Lives(), lives - 1);
  scene->RestartGame();  // a retry starts a new attempt: another life, one more play
  EXPECT_EQ(Brightvale::LivesSystem::Instance().Lives(), lives - 2);
  auto uploads = host->Uploads("bright_live_cost");
  ASSERT_EQ(uploads.size(), 2u);
  // (code, object = level, entrance = play count, tab, remark); "next_level" absent reads as 1.
  EXPECT_EQ(uploads[0][1], "1");
  EXPECT_EQ(uploads[0][2], "1");
  EXPECT_EQ(uploads[0][3], "LatestLevel");
  EXPECT_EQ(uploads[1][2], "2");
  // With level 4 as the newest, level 1 counts as already cleared, so the same restart now reports
  // another tab than the first two uploads.
  Engine::Store::Shared().SetInt("next_level", 4);
  scene->RestartGame();
  EXPECT_EQ(host->Uploads("bright_live_cost").back()[3], "ClearedLevel");
}

TEST_F(GameSceneTest, EveryClipItsScreensPlayIsRegistered) {
  ASSERT_NE(Play(3), nullptr);
  auto& sounds = Tilecraft::Core::SoundManager::Instance();
  std::vector<std::string> names = Common::BoardSoundNames();
  // The board's own list is copied and extended with clips played outside it, so one loop checks
  // them all by name.
  names.insert(names.end(), {"ReachedGoal", "StarProgressBar", "CoinsPopButton"});
  for (const std::string& name : names) EXPECT_TRUE(sounds.HasSound(name)) << name;
}

TEST_F(GameSceneTest, GoalsMetOnTheLastMoveOrSecondWin) {
  for (int level : {3, 16}) {  // a moves level and a time level
    SCOPED_TRACE(level);
    GameScene* scene = Play(level);
    ASSERT_NE(scene, nullptr);
    // Sets up both endings at once, nothing left and the goals met. CheckEndGame has to look at
    // the goals first, or this attempt would count as lost.
    scene->gameBoard->currentLimit = 0;
    MeetGoals(*scene->gameBoard);
    scene->CheckEndGame();
    EXPECT_TRUE(scene->gameFinished);
    // No moves left: no award, the win dialog 0.75 s later, and never the out-of-moves flow.
    rt->RunFor(0.7);
    EXPECT_FALSE(IsOpen<Brightvale::Game::WinDialog>());
    rt->RunFor(0.1);
    EXPECT_TRUE(IsOpen<Brightvale::Game::WinDialog>());
    // Goes past the 2.25 s after which a loss opens NoMoveDialog, so a losing flow started by
    // mistake would show up here.
    rt->RunFor(3);
    EXPECT_FALSE(IsOpen<Brightvale::Game::NoMoveDialog>());
    ::Common::GameCore::UIMgr::Existing()->GetView<Brightvale::Game::WinDialog>().CloseImmediately();
  }
}

TEST_F(GameSceneTest, NextLevelRisesOnlyForTheNewestLevelBeforeTheDialog) {
  // The stored value rises only when the level won is the stored one: 5 with level 5 gives 6,
  // while 5 with level 3 stays 5. An absent value stands for 1, so winning level 1 stores 2.
  struct Case {
    int64_t stored;  // 0: absent
    int level;
    int64_t after;
    bool unlocked;
  } cases[] = {{0, 1, 2, true}, {5, 3, 5, false}, {5, 5, 6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    if (c.stored)
      Engine::Store::Shared().SetInt("next_level", c.stored);
    else
      Engine::Store::Shared().DeleteKey("next_level");
    GameScene* scene = Play(c.level);
    ASSERT_NE(scene, nullptr);
    MeetGoals(*scene->gameBoard);
    scene->CheckEndGame();
    // No frame runs between the check and these lines: the progress is written inside CheckEndGame
    // itself, not when the dialog opens. The default of 0 matches no expected value, so a missing
    // key fails.
    EXPECT_EQ(Engine::Store::Shared().GetInt("next_level", 0), c.after);
    EXPECT_EQ(Common::PuzzleMatchManager::Instance().unlockedNextLevel, c.unlocked);
    EXPECT_FALSE(IsOpen<Brightvale::Game::WinDialog>());
  }
}

TEST_F(GameSceneTest, TheAwardRunsBeforeTheWinDialog) {
  GameScene* scene = Play(3);  // a moves level that turns moves left into special candies
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(scene->level->awardSpecialCandies);
  // Moves must be left over for the award to have something to turn into candies; with 0, as in
  // the last-move test, it is skipped.
  scene->gameBoard->currentLimit = 3;
  MeetGoals(*scene->gameBoard);
  scene->CheckEndGame();
  rt->Frame();
  EXPECT_TRUE(scene->gameBoard->CurrentlyAwarding());
  rt->RunFor(0.8);
  EXPECT_FALSE(IsOpen<Brightvale::Game::WinDialog>()) << "not on the plain 0.75 s wait";
  // Waits for the dialog itself, with a cap, instead of a fixed time. By then the award must have
  // used up all three moves.
  ASSERT_TRUE(rt->RunUntil([&] { return IsOpen<Brightvale::Game::WinDialog>(); }, 60 * 60));
  EXPECT_EQ(scene->gameBoard->currentLimit, 0);
}

TEST_F(GameSceneTest, ALossShowsTheBannerThenTheDialogAfterTwoAndAQuarterSeconds) {
  GameScene* scene = Play(3);
  ASSERT_NE(scene, nullptr);
  // The goals are left unmet, so the empty limit alone decides, and the attempt ends as a loss.
  scene->gameBoard->currentLimit = 0;
  scene->CheckEndGame();
  EXPECT_TRUE(scene->gameFinished);
  ASSERT_NE(scene->TopPopup(), nullptr);
  EXPECT_EQ(scene->TopPopup()->GetNode()->Name(), "NoMovesPopup");
  EXPECT_FALSE(scene->AcceptsBoardInput());
  rt->RunFor(1.55);
  EXPECT_FALSE(scene->HasOpenPopup()) << "the banner shows for 1.5 s";
  // Adds up to 2.15 s, still short of the 2.25 s; the next 0.15 s makes 2.3 s and passes it.
  rt->RunFor(0.6);
  EXPECT_FALSE(IsOpen<Brightvale::Game::NoMoveDialog>());
  rt->RunFor(0.15);
  EXPECT_TRUE(IsOpen<Brightvale::Game::NoMoveDialog>());
  // The attempt is already finished, so this call must return without opening a second banner. The
  // same state on a running attempt opened one above.
  scene->CheckEndGame();  // a second check while finished changes nothing
  EXPECT_FALSE(scene->HasOpenPopup());
}

TEST_F(GameSceneTest, ContinueReplacesTheLimitWithTheConfiguredAmount) {
  const auto& config = *Common::PuzzleMatchManager::Instance().gameConfig;
  for (int level : {3, 16}) {
    SCOPED_TRACE(level);
    GameScene* scene = Play(level);
    ASSERT_NE(scene, nullptr);
    scene->gameBoard->currentLimit = 0;
    scene->CheckEndGame();
    ASSERT_TRUE(scene->gameFinished);
    // Called without waiting for the banner or the dialog: clearing gameFinished and refilling the
    // limit happen at once, so the checks below need no frame.
    scene->Continue();
    EXPECT_FALSE(scene->gameFinished);
    if (level == 3) {
      EXPECT_EQ(scene->gameBoard->currentLimit, config.numExtraMoves);
    } else {
      // The countdown restarts from the configured seconds and shows the first one gone at once.
      EXPECT_EQ(scene->gameBoard->currentLimit, config.numExtraTime - 1);
      // Just over one second, enough for exactly one more tick: from numExtraTime - 1 down to
      // numExtraTime - 2.
      rt->RunFor(1.05);
      EXPECT_EQ(scene->gameBoard->currentLimit, config.numExtraTime - 2);
    }
  }
}

TEST_F(GameSceneTest, TouchesReachTheBoardOnlyWhileNothingCoversIt) {
  GameScene* scene = Play(3);
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(scene->AcceptsBoardInput());
  scene->OnPauseButtonPressed();
  EXPECT_FALSE(scene->AcceptsBoardInput());
  ASSERT_NE(scene->TopPopup(), nullptr);
  EXPECT_EQ(scene->TopPopup()->GetNode()->Name(), "ExitGamePopup");
  scene->TopPopup()->Close();
  rt->RunFor(0.6);
  EXPECT_TRUE(scene->AcceptsBoardInput());
  ::Common::GameCore::UIMgr::Instance()->GetView<Brightvale::Game::RetryDialog>().Open(
      *scene->level);  // a dialog over the game takes the touches too
  // The board's gate looks at the dialogs held by UIMgr as well as at the scene's own popups. It
  // is read afresh on each call, so closing the dialog opens the gate again without a frame.
  EXPECT_FALSE(scene->AcceptsBoardInput());
  ::Common::GameCore::UIMgr::Existing()->GetView<Brightvale::Game::RetryDialog>().CloseImmediately();
  EXPECT_TRUE(scene->AcceptsBoardInput());
  scene->EndGame();
  // No popup is open here, as the last check confirms, so the refusal comes from the ended attempt
  // alone.
  EXPECT_FALSE(scene->AcceptsBoardInput());
  scene->OnPauseButtonPressed();  // the pause button does nothing once the attempt is over
  EXPECT_FALSE(scene->HasOpenPopup());
}

TEST_F(GameSceneTest, BoosterButtonsStartBoosterModeWithStockOpenTheShopWithout) {
  GameScene* scene = Play(4);
  ASSERT_NE(scene, nullptr);
  Tilecraft::Game::UI::BuyBoosterButton* hammer = scene->boosterBar->Button(Common::BoosterType::Lollipop);
  ASSERT_NE(hammer, nullptr);
  EXPECT_TRUE(hammer->GetNode()->ActiveSelf());
  EXPECT_FALSE(scene->boosterBar->locks[0]->ActiveSelf());
  EXPECT_TRUE(hammer->moreGroup->ActiveSelf()) << "no stock: the buy-more badge " << hammer->StoredAmount() << " "
                                               << hammer->amountGroup->ActiveSelf() << hammer->moreGroup->Name();

  hammer->OnButtonPressed();
  EXPECT_TRUE(IsOpen<Brightvale::Game::BuyBoostersDialog>());
  EXPECT_FALSE(scene->boosterMode);
  ::Common::GameCore::UIMgr::Existing()->GetView<Brightvale::Game::BuyBoostersDialog>().CloseImmediately();

  // Written straight to the store, with no refresh of the button: the press that follows has to
  // read the amount at that moment to choose booster mode over the shop.
  Engine::Store::Shared().SetInt(Common::BoosterStoreKey(Common::BoosterType::Lollipop), 2);
  hammer->OnButtonPressed();
  EXPECT_TRUE(scene->boosterMode);
  EXPECT_EQ(scene->currentBoosterButton, hammer);
  EXPECT_FALSE(scene->ingameBoosterText->text.empty());
  // Half way through a fade-in of about 0.4 s. The panel takes raycasts only once it is fully
  // shown, so blocksRaycasts is still false here and true at 0.45 s.
  rt->RunFor(0.2);
  EXPECT_NEAR(scene->ingameBoosterPanelGroup->alpha, 0.5f, 0.1f);
  EXPECT_FALSE(scene->ingameBoosterPanelGroup->blocksRaycasts);
  rt->RunFor(0.25);
  EXPECT_FLOAT_EQ(scene->ingameBoosterPanelGroup->alpha, 1);
  EXPECT_TRUE(scene->ingameBoosterPanelGroup->blocksRaycasts);
  scene->DisableBoosterMode();
  EXPECT_FALSE(scene->boosterMode);
  rt->RunFor(0.25);
  EXPECT_FLOAT_EQ(scene->ingameBoosterPanelGroup->alpha, 0);
  EXPECT_FALSE(scene->ingameBoosterPanelGroup->blocksRaycasts);

  // During the end-of-level award the buttons do nothing.
  scene->gameBoard->currentLimit = 3;
  MeetGoals(*scene->gameBoard);
  scene->CheckEndGame();
  rt->Frame();
  ASSERT_TRUE(scene->gameBoard->CurrentlyAwarding());
  hammer->OnButtonPressed();
  EXPECT_FALSE(scene->boosterMode);
}

TEST_F(GameSceneTest, TheBombPromptIsTheLiteralAndTheOverlayFadeInIsCancelledByTheFadeOut) {
  GameScene* scene = Play(16);
  ASSERT_NE(scene, nullptr);
  Engine::Store::Shared().SetInt(Common::BoosterStoreKey(Common::BoosterType::Bomb), 1);
  scene->EnableBoosterMode(*scene->boosterBar->Button(Common::BoosterType::Bomb));
  EXPECT_EQ(scene->ingameBoosterText->text, "Select a tile for the bomb:");
  rt->RunFor(0.1);
  scene->DisableBoosterMode();  // before the fade-in ended
  // Long enough for the interrupted fade-in to have reached its end. Had it kept running beside
  // the fade-out, it would have brought the alpha back up or turned blocksRaycasts on.
  rt->RunFor(0.5);
  EXPECT_FLOAT_EQ(scene->ingameBoosterPanelGroup->alpha, 0);
  EXPECT_FALSE(scene->ingameBoosterPanelGroup->blocksRaycasts);
}

TEST_F(GameSceneTest, QuitFromThePauseLeavesAsALossAndTheMapReportsThatAttempt) {
  Scenes::RegisterMapComponents(Engine::TemplateRegistry::Instance());
  // Quitting loads this scene by name, so its builder and the map's components have to be
  // registered before OnQuit. The check inside the lambda runs only when the scene is really
  // built.
  rt->RegisterScene("LevelScene", [](Engine::Node& root) { EXPECT_TRUE(Scenes::BuildLevelScene(root)); });
  Brightvale::PlayerPrefsMgr::Instance().SetLoginInTimes(1);  // no calendar offer over the map
  // An earlier attempt of another level: the map must not report it.
  Common::PuzzleMatchManager::Instance().lastAttemptLevel = 2;
  // Level 2 and score 77 differ from the 3 and 420 of the attempt below, so a stale report cannot
  // pass for the right one.
  Common::PuzzleMatchManager::Instance().lastAttemptScore = 77;
  GameScene* scene = Play(3);
  ASSERT_NE(scene, nullptr);
  // Starts from the opposite value, so the false read after OnQuit can only have been set by
  // quitting.
  Common::PuzzleMatchManager::Instance().IsLastLevelSuccess = true;
  scene->gameBoard->gameState.score = 420;
  scene->OnPauseButtonPressed();
  auto* popup = dynamic_cast<Scenes::ExitGamePopup*>(scene->TopPopup());
  ASSERT_NE(popup, nullptr);
  popup->OnQuit();
  EXPECT_FALSE(Common::PuzzleMatchManager::Instance().IsLastLevelSuccess);
  EXPECT_TRUE(Tilecraft::Core::Transition::Running());
  rt->RunFor(0.45);
  EXPECT_EQ(rt->ActiveSceneName(), Scenes::kGameSceneName) << "the screen fades for half a second first";
  // At 0.55 s the first half of the transition is over and the scenes have been swapped. From here
  // on the test reads the managers and the host's uploads and no longer uses scene or popup.
  rt->RunFor(0.1);
  EXPECT_EQ(rt->ActiveSceneName(), "LevelScene");
  EXPECT_EQ(GameScene::Instance, nullptr);
  // Brings the total to 1.15 s, past both halves of 0.5 s. The map has then had time to open the
  // retry dialog and send its reports.
  rt->RunFor(0.6);
  EXPECT_FALSE(Tilecraft::Core::Transition::Running()) << "the overlay is gone after the second half";
  ASSERT_TRUE(IsOpen<Brightvale::Game::RetryDialog>());
  // (code, object = level, entrance, tab = score or stars, remark)
  auto scores = host->Uploads("bright_score");
  ASSERT_FALSE(scores.empty());
  EXPECT_EQ(scores.back()[1], "3");
  EXPECT_EQ(scores.back()[3], "420");
  auto results = host->Uploads("bright_results");
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results.back()[1], "3");
  // The attempt left by quitting is reported as -1 in the entrance column.
  EXPECT_EQ(results.back()[2], "-1");
}

TEST_F(GameSceneTest, APopupDarkensItsPanelAndClosesWithItsAnimation) {
  GameScene* scene = Play(3);
  ASSERT_NE(scene, nullptr);
  scene->OnPauseButtonPressed();
  Tilecraft::Core::Popup* popup = scene->TopPopup();
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(scene->currentPanels.size(), 1u);
  Engine::Node* panel = scene->currentPanels.back().Get();
  // Gives the panel time to darken fully before the popup closes, so the fade-out checked below
  // starts from kPanelAlpha.
  rt->RunFor(0.25);
  EXPECT_NEAR(panel->GetComponent<Engine::Image>()->color.a, Tilecraft::Core::BaseScene::kPanelAlpha, 1e-3);
  bool closed = false;
  popup->onClose = [&] { closed = true; };
  // Weak references, because both nodes are destroyed while the test still asks about them; Get()
  // then gives null where a raw pointer would dangle.
  Engine::Weak<Engine::Node> popupNode = popup->GetNode();
  Engine::Weak<Engine::Node> panelNode = panel;
  popup->Close();
  EXPECT_TRUE(closed);
  EXPECT_FALSE(scene->HasOpenPopup()) << "off the stack at once";
  // Separates the two endings: at 0.4 s the panel is gone but the popup's node is still animating,
  // and at 0.6 s that is gone too. onClose and the popup stack wait for neither.
  rt->RunFor(0.4);
  EXPECT_TRUE(popupNode.Get()) << "the close animation still plays";
  EXPECT_FALSE(panelNode.Get()) << "the panel faded out in 0.2 s";
  rt->RunFor(0.2);
  EXPECT_FALSE(popupNode.Get());

  // Retry from the pause popup opens the retry dialog over the game scene.
  scene->OnPauseButtonPressed();
  auto* exit = dynamic_cast<Scenes::ExitGamePopup*>(scene->TopPopup());
  ASSERT_NE(exit, nullptr);
  exit->OnRetry();
  EXPECT_TRUE(IsOpen<Brightvale::Game::RetryDialog>());
  // The dialog gets the level being played, so a retry from here stays on level 3.
  EXPECT_EQ(::Common::GameCore::UIMgr::Existing()->GetView<Brightvale::Game::RetryDialog>().numLevel, 3);
}

TEST_F(GameSceneTest, BoardBannersCloseThemselves) {
  GameScene* scene = Play(3);
  ASSERT_NE(scene, nullptr);
  scene->OpenPopup("Popups/RegenLevelPopup");
  // The text belongs to the popup, which closes by itself, so it is read only in the checks before
  // that.
  auto* text = scene->TopPopup()->GetNode()->Find("Ribbon/Title")->GetComponent<Engine::Text>();
  rt->Frame();
  EXPECT_EQ(text->text, "Regenerating level.");
  rt->RunFor(0.45);
  EXPECT_EQ(text->text, "Regenerating level..");
  rt->RunFor(0.4);
  EXPECT_EQ(text->text, "Regenerating level...");
  EXPECT_FALSE(scene->AcceptsBoardInput());
  // Together with the first frame, 0.45 s and 0.4 s this makes about 3.07 s, just past the
  // banner's 3 s.
  rt->RunFor(2.2);
  EXPECT_FALSE(scene->HasOpenPopup()) << "3 s after it opened";

  scene->OpenPopup("Popups/SpecialCandiesAwardPopup");
  // Brackets a life of 1.5 s: still open at 1.45 s, closed by itself at 1.55 s.
  rt->RunFor(1.45);
  EXPECT_TRUE(scene->HasOpenPopup());
  rt->RunFor(0.1);
  EXPECT_FALSE(scene->HasOpenPopup());
}

}  // namespace
}  // namespace FlowTest
