// The level start and retry dialogs: the one-booster selection, stock taken only on play, play
// without lives, the start-booster shop for an empty stock, lock hints, the tutorial hook, the goal
// area for each kind of level, and what the retry dialog reports.
#include "DialogFixture.h"

#include "economy/GameModel.h"
#include "engine/RectTransform.h"
#include "flow/ReadyDialog.h"
#include "flow/RetryDialog.h"
#include "flow/ShopDialogs.h"

using namespace Brightvale::Game;
using Brightvale::GameModel;
using Tilecraft::Game::Common::StartDashBoosterType;

namespace {

// Unlocks the three start boosters before every test, so a test about locks has to take an unlock
// away itself. Tests open a dialog for a level, let its animation settle, press nodes by path and
// compare a short text picture of the selection. What play starts is collected in a list of
// started levels, while stock, coins and lives are checked in the game's own model and store, so a
// dialog that merely looks right does not pass.
class ReadyDialogTest : public FlowTest::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    for (auto t : {StartDashBoosterType::ReplaceWithSpecial, StartDashBoosterType::ReplaceWithColorBomb,
                   StartDashBoosterType::AddMoves})
      GameModel::Instance().SetOpenBoosterUnlock(t);
  }
  ReadyDialog& Dialog() { return Ui().GetView<ReadyDialog>(); }
  // Waits for the opening to finish. Tests that look at the moment before that, or at a refused
  // open, call Open on the dialog directly.
  ReadyDialog& OpenOn(int level) {
    Dialog().Open(level);
    Settle();
    return Dialog();
  }
  // One letter per booster in slot order: S when the selected mark shows, c when the count shows,
  // - when neither does, as for a locked booster. With booster 2 selected the result is "cSc". The
  // mark is tested first, so a slot showing both would read S.
  std::string Selection(ReadyDialog& d) {
    std::string s;
    for (int i = 0; i < 3; ++i) s += d.SelectShown(i) ? "S" : (d.CountShown(i) ? "c" : "-");
    return s;
  }
  int Stock(StartDashBoosterType t) { return GameModel::Instance().GetOpenBoosterCount(t); }
  // The width of this background tells the narrow goal layout from the wide one.
  Engine::Vec2 PanelSize(ReadyDialog& d) {
    return d.Find("Panel/center/score_bg")->GetComponent<Engine::RectTransform>()->sizeDelta;
  }
};

}  // namespace

TEST_F(ReadyDialogTest, AtMostOneBoosterIsSelectedAndItsStockIsTakenOnlyOnPlay) {
  ReadyDialog& d = OpenOn(4);
  EXPECT_EQ(Selection(d), "ccc");
  // No stock is set in this test: the three boosters start at 3 apiece, which is why the checks
  // below expect 3 for an untouched booster and 2 after one is used.
  EXPECT_EQ(TextOf(d, "Panel/boosters/booster1/count/num"), "3");
  Press(d, "Panel/boosters/booster1");
  EXPECT_EQ(Selection(d), "Scc");
  Press(d, "Panel/boosters/booster3");
  EXPECT_EQ(Selection(d), "ccS") << "booster 1 shows its count again";
  Press(d, "Panel/boosters/booster3");
  EXPECT_EQ(Selection(d), "ccc") << "pressing the selected booster again deselects it";
  d.Close();
  Settle();
  EXPECT_EQ(Stock(StartDashBoosterType::AddMoves), 3) << "closing takes nothing";

  // Every show resets the selection.
  OpenOn(4);
  EXPECT_EQ(Selection(d), "ccc");
  Press(d, "Panel/boosters/booster2");
  Press(d, "Panel/btn_play");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].level, 4);
  EXPECT_EQ(started[0].booster, StartDashBoosterType::ReplaceWithColorBomb);
  auto& manager = Tilecraft::Game::Common::PuzzleMatchManager::Instance();
  // The choice must also land in the match manager, which keeps the level and the booster after
  // the dialog has gone.
  EXPECT_EQ(manager.lastSelectedLevel, 4);
  EXPECT_EQ(manager.startDashBooster, StartDashBoosterType::ReplaceWithColorBomb);
  EXPECT_EQ(Stock(StartDashBoosterType::ReplaceWithColorBomb), 2);
  // The whole list is compared, so a report from the earlier open, which was closed without
  // playing, would fail here too.
  EXPECT_EQ(Events("bright_item_beginning"), std::vector<std::string>{"4||ReplaceWithColorBomb"});
  EXPECT_EQ(Events("bright_subui_show").front(), "||ReadyDialog");

  // Deselected before play: None, and the stock stays.
  OpenOn(5);
  Press(d, "Panel/boosters/booster1");
  Press(d, "Panel/boosters/booster1");
  Press(d, "Panel/btn_play");
  ASSERT_EQ(started.size(), 2u);
  // The two presses cancel each other out. This start must not inherit the color bomb that the
  // previous one left in the match manager.
  EXPECT_EQ(started[1].booster, StartDashBoosterType::None);
  EXPECT_EQ(Stock(StartDashBoosterType::ReplaceWithSpecial), 3);
}

TEST_F(ReadyDialogTest, DoesNotOpenOverADialogLayerView) {
  Ui().GetView<BuyLivesDialog>().Open();
  Settle();
  // There is no Settle before the check: the refusal has to be immediate, not a dialog that opens
  // and closes again.
  Dialog().Open(3);
  EXPECT_FALSE(IsOpen<ReadyDialog>());
  // The retry dialog opens whatever is on top.
  Ui().GetView<RetryDialog>().Open(*MakeLevel(3, false, 1));
  EXPECT_TRUE(IsOpen<RetryDialog>());
}

TEST_F(ReadyDialogTest, ASecondOpenOfTheOpenDialogChangesNothing) {
  ReadyDialog& d = OpenOn(4);
  Press(d, "Panel/boosters/booster2");
  const std::string selected = Selection(d);
  // Both values are taken before the second Open because a real show would reset the selection and
  // add another show event.
  const size_t shows = Events("bright_subui_show").size();
  Dialog().Open(4);  // the map's own open after a win, and a press of the level's button
  EXPECT_EQ(Selection(d), selected);
  EXPECT_EQ(Events("bright_subui_show").size(), shows);
}

TEST_F(ReadyDialogTest, PlayWithoutLivesOpensTheLivesShopAndKeepsTheSelection) {
  // Written straight to the store, before the dialog opens, so that pressing play finds no life to
  // spend.
  Engine::Store::Shared().SetInt("num_lives", 0);
  ReadyDialog& d = OpenOn(3);
  Press(d, "Panel/boosters/booster2");
  Press(d, "Panel/btn_play");
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(IsOpen<BuyLivesDialog>());
  EXPECT_TRUE(IsOpen<ReadyDialog>());
  EXPECT_EQ(Selection(d), "cSc");
  // The missing life has to stop play before the booster is taken. With the order reversed the
  // stock would read 2 for a level that did not start.
  EXPECT_EQ(Stock(StartDashBoosterType::ReplaceWithColorBomb), 3);
}

TEST_F(ReadyDialogTest, AnEmptyStockOpensItsShopAndTheCountFollowsThePurchase) {
  GameModel::Instance().SetOpenBoosterCount(StartDashBoosterType::AddMoves, 0);
  SetCoins(600);
  ReadyDialog& d = OpenOn(3);
  // The count area has two texts and fills one of them: "+" beside an empty number when the stock
  // is 0, and the number beside an empty "+" once there is stock.
  EXPECT_EQ(TextOf(d, "Panel/boosters/booster3/count/add"), "+");
  EXPECT_EQ(TextOf(d, "Panel/boosters/booster3/count/num"), "");
  Press(d, "Panel/boosters/booster3");
  EXPECT_EQ(Selection(d), "ccc") << "the selection does not change";
  ASSERT_TRUE(IsOpen<OpenBoosterDialog>());
  auto& shop = Ui().GetView<OpenBoosterDialog>();
  EXPECT_EQ(shop.boosterType, StartDashBoosterType::AddMoves);
  Settle();
  Press(shop, "Panel/btn_coin");
  Settle();
  // 600 coins less the price of 500.
  EXPECT_EQ(Coins(), 100);
  EXPECT_TRUE(IsOpen<ReadyDialog>());
  // The dialog stayed open under the shop and was not opened again, so its count has to be updated
  // in place after the purchase.
  EXPECT_EQ(TextOf(d, "Panel/boosters/booster3/count/num"), "1");
  EXPECT_EQ(TextOf(d, "Panel/boosters/booster3/count/add"), "");
  // The reward is reported under its own name, AddTwoMoves, which differs from the booster's enum
  // name, AddMoves.
  EXPECT_EQ(rewards, std::vector<std::string>{"AddTwoMoves 1"});
}

TEST_F(ReadyDialogTest, LockedBoostersShowTheirUnlockLevelAndCannotBeSelected) {
  // Undoes two of the unlocks made in SetUp. The keys end in the enum names, so they have to
  // follow a renaming there. Booster 1 stays unlocked.
  Brightvale::PlayerPrefsMgr::Instance().SetBool("_is_start_booster_unlock_ReplaceWithColorBomb", false);
  Brightvale::PlayerPrefsMgr::Instance().SetBool("_is_start_booster_unlock_AddMoves", false);
  // Three different levels, one per slot, so that the 12 read under booster 2 proves the entry was
  // matched to its slot.
  Roads().openBoosterUnlockLevel = [] { return std::array<int, 3>{11, 12, 13}; };
  ReadyDialog& d = OpenOn(3);
  EXPECT_TRUE(Shown(d, "Panel/boosters/booster2/lock"));
  EXPECT_TRUE(Shown(d, "Panel/boosters/booster2/mask"));
  EXPECT_FALSE(Shown(d, "Panel/boosters/booster2/count"));
  EXPECT_EQ(TextOf(d, "Panel/boosters/booster2/tips/num"), "12");
  EXPECT_EQ(TextOf(d, "Panel/boosters/booster2/tips/Level"), Msg("ready_unlock_Level"));
  Press(d, "Panel/boosters/booster2");
  // TipShown and SelectShown count slots from 0 while the node names count from 1, so booster2 is
  // slot 1 here.
  EXPECT_TRUE(d.TipShown(1));
  EXPECT_FALSE(d.SelectShown(1));
  Press(d, "Panel/boosters/booster3");
  EXPECT_FALSE(d.TipShown(1)) << "the other hint closes";
  EXPECT_TRUE(d.TipShown(2));
  Press(d, "Panel/boosters/booster3");
  EXPECT_FALSE(d.TipShown(2)) << "pressed twice, the hint hides again";
}

TEST_F(ReadyDialogTest, TheStartBoosterTutorialWaitsForTheOpeningAndTheFirstBooster) {
  int offered = 0;
  // The tutorial hook is replaced by a counter, so no tutorial runs and the offers can be counted.
  Roads().showOpenBoosterGuide = [&](Common::GameCore::BaseView&) { ++offered; };
  Dialog().Open(3);
  // One frame starts the opening animation but does not finish it, which is the window where an
  // offer would come too early.
  rt.Frame();
  EXPECT_EQ(offered, 0) << "not before the opening animation finished";
  Settle();
  EXPECT_EQ(offered, 1);
  // Opening a dialog that is already open changes nothing, so it must be fully closed before the
  // next OpenOn can count as a new opening.
  Dialog().CloseImmediately();
  Brightvale::PlayerPrefsMgr::Instance().SetBool("_is_start_booster_unlock_ReplaceWithSpecial", false);
  OpenOn(3);
  EXPECT_EQ(offered, 1) << "booster 1 locked: no tutorial";
  Dialog().CloseImmediately();
  Ui().GetView<RetryDialog>().Open(*MakeLevel(3, false, 1));
  Settle();
  EXPECT_EQ(offered, 1) << "the retry dialog offers none";
}

TEST_F(ReadyDialogTest, TheGoalAreaFitsEachKindOfLevel) {
  // The retry dialog takes a level object, so a level can be made for each case. MakeLevel
  // receives the number, whether there is a score goal, and how many collect goals there are. The
  // dialog is not closed between cases, so each Open has to rebuild the goal area over the
  // previous one.
  RetryDialog& d = Ui().GetView<RetryDialog>();
  // Looks the container up at each call, since the number of icons changes with every level
  // opened.
  auto icons = [&] { return d.Find("Panel/center/score_bg/score_items/items_trans")->ChildCount(); };
  // Score only: the target alone on the narrower panel.
  d.Open(*MakeLevel(1, true, 0));
  EXPECT_TRUE(Shown(d, "Panel/center/score_bg/score_text"));
  EXPECT_FALSE(Shown(d, "Panel/center/score_bg/score_items"));
  EXPECT_EQ(TextOf(d, "Panel/center/score_bg/score_text/score"), "1800");
  EXPECT_FLOAT_EQ(PanelSize(d).x, 692.2f);
  // Two collect goals: two icons with their amounts, the wide panel.
  d.Open(*MakeLevel(2, false, 2));
  EXPECT_FALSE(Shown(d, "Panel/center/score_bg/score_text"));
  EXPECT_FALSE(Shown(d, "Panel/center/score_bg/score_items/score_item"));
  ASSERT_EQ(icons(), 2u);
  Engine::Node* second = d.Find("Panel/center/score_bg/score_items/items_trans")->Child(1);
  EXPECT_EQ(Common::GameCore::BaseView::Find<Engine::Text>(second, "amount")->text, "11");
  EXPECT_FLOAT_EQ(PanelSize(d).x, 815.6f);
  // Score with another goal: the score item beside one icon, whatever the level before showed.
  d.Open(*MakeLevel(3, true, 1));
  // Two icons were there for the previous level. Had they stayed in place, the count would be 3.
  EXPECT_EQ(icons(), 1u) << "the previous level's icons went back to the pool";
  EXPECT_TRUE(Shown(d, "Panel/center/score_bg/score_items/score_item"));
  EXPECT_EQ(TextOf(d, "Panel/center/score_bg/score_items/score_item/num"), "1800");
  EXPECT_FALSE(Shown(d, "Panel/center/score_bg/score_text"));
  EXPECT_FLOAT_EQ(PanelSize(d).x, 815.6f);
  // A packaged level by number, through the level start dialog.
  ReadyDialog& ready = OpenOn(1);
  EXPECT_EQ(TextOf(ready, "Panel/Header/Title"),
            Common::GameCore::ConfigMgr::Instance().GetMessageFormat("ready_level", {1}));
  EXPECT_TRUE(Shown(ready, "Panel/center/score_bg/score_text"));
}

TEST_F(ReadyDialogTest, TheRetryDialogReportsTheAttemptItFollows) {
  FlowTest::FakeScene scene;
  scene.lvl = MakeLevel(7, false, 1);
  scene.score = 1234;
  SetCurrentGameScene(&scene);
  RetryDialog& d = Ui().GetView<RetryDialog>();
  // With a current scene set, the score in the event is read from that scene, hence 1234.
  d.Open(*scene.lvl);  // from the pause popup, while the attempt runs
  EXPECT_EQ(TextOf(d, "Panel/Header/Title"), "Level failed");
  EXPECT_EQ(TextOf(d, "Panel/btn_retry/Label"), Msg("retry_retry"));
  EXPECT_EQ(Events("bright_score").back(), "7||1234");
  EXPECT_EQ(Events("bright_results").back(), "7|-1|0");
  Press(d, "Panel/btn_retry");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].level, 7);

  // On the map the scene is gone: the dialog reports the record of the attempt that ended.
  auto& manager = Tilecraft::Game::Common::PuzzleMatchManager::Instance();
  // The record holds a different score from the scene, 950 against 1234, so the event tells which
  // source was read.
  manager.lastAttemptLevel = 7;
  manager.lastAttemptScore = 950;
  SetCurrentGameScene(nullptr);
  Settle();
  // The local scene object still exists and can supply its level; just the pointer to the current
  // scene is null, which sends the dialog to the manager's record.
  d.Open(*scene.lvl);
  ASSERT_TRUE(IsOpen<RetryDialog>());
  EXPECT_EQ(Events("bright_score").back(), "7||950");
}
