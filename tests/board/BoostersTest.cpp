// In-game and start boosters: their rules, refusals, stocks and analytics event.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "BoardFixture.h"
#include "board/Boosters.h"
#include "board/PuzzleMatchManager.h"
#include "engine/Store.h"

namespace BoardTest {
namespace {

// Keeps only counts, so a test can tell that booster mode was left exactly once, and not merely
// that it was left at some point.
struct SceneRecorder : IGameScene {
  int disabled = 0;
  int endChecks = 0;
  void DisableBoosterMode() override { ++disabled; }
  void CheckEndGame() override { ++endChecks; }
};

// Calls the booster handler every frame, as the game scene does in booster mode.
class BoosterRouter : public Engine::Behaviour {
 public:
  // Neither pointer is owned. Both stay null until Route fills them in, and Update does nothing
  // until then.
  GameBoard* board = nullptr;
  IBoosterButton* button = nullptr;
  void Update() override {
    if (!board || !button) return;
    // Switch needs a drag between two neighbours, so it has a handler of its own; the other
    // boosters act on the one cell touched.
    if (button->GetBoosterType() == BoosterType::Switch)
      board->HandleSwitchBoosterInput(*button);
    else
      board->HandleBoosterInput(*button);
  }
};

// A board wired to a store, scene and event list of its own. The base is built first, so the board
// already exists when the constructor body connects these to it.
struct BoosterFixture : BoardFixture {
  // The process id and the counter keep fixtures apart, both between test processes and within
  // one. The comma expression deletes leftovers before the store opens the directory, and it reads
  // dir, so dir must stay declared ahead of store.
  explicit BoosterFixture(std::unique_ptr<Level> level)
      : BoardFixture(std::move(level)),
        dir(std::filesystem::temp_directory_path() /
            ("bv-boosters-" + std::to_string(::getpid()) + "-" + std::to_string(counter++))),
        store((std::filesystem::remove_all(dir), dir)) {
    board->boosterStore = &store;
    board->gameScene = &scene;
    // Ten points a piece lets a test read the number of pieces from the score: nine pieces give
    // 90.
    board->gameConfig->defaultTileScore = 10;
    SetBoosterEventSink([this](const AnalyticsEvent& e) { events.push_back(e); });
  }
  // The event sink and the chosen start booster outlive the fixture. Left in place, the sink would
  // call into a destroyed object and the choice would carry over into the next test's StartGame.
  ~BoosterFixture() {
    SetBoosterEventSink({});
    PuzzleMatchManager::Instance().startDashBooster = StartDashBoosterType::None;
    std::filesystem::remove_all(dir);
  }
  // Writes straight to the store, so a button's shownAmount does not follow until the board itself
  // updates it.
  void Stock(BoosterType type, int n) { store.SetInt(BoosterStoreKey(type), n); }
  // The host's routing goes off first, so that a touch is not also played as an ordinary gesture.
  // The router keeps the button's address, so the button must live as long as frames are run.
  void Route(IBoosterButton& button) {
    host->routeInput = false;
    auto* r = rt.SceneRoot().CreateChild("Router")->AddComponent<BoosterRouter>();
    r->board = board;
    r->button = &button;
  }
  int Collected(CandyColor c) { return board->gameState.collectedCandies[c]; }

  static inline int counter = 0;
  std::filesystem::path dir;
  Engine::Store store;
  SceneRecorder scene;
  std::vector<AnalyticsEvent> events;
};

TEST(Boosters, HammerOnAStripedCandyFiresTheStripeAndCounts) {
  BoosterFixture f(MakeLevel("R G B Y / G h Y B / B Y R G / Y B G R"));
  f.Stock(BoosterType::Lollipop, 2);
  PlainBoosterButton hammer(BoosterType::Lollipop);
  // The piece about to be destroyed is made the selected one, to prove that the board forgets it
  // instead of keeping a pointer to it.
  f.board->selectedTile = f.At(1, 1);
  ASSERT_TRUE(f.board->UseBoosterAt(hammer, 1, 1));
  // Checked before Settle, while the cleared cells are still empty; afterwards new pieces would
  // stand there.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(f.At(x, 1), nullptr) << "row cleared at x " << x;
  EXPECT_EQ(f.Collected(CandyColor::Green), 1);
  EXPECT_EQ(f.Collected(CandyColor::Yellow), 1);
  EXPECT_EQ(f.Collected(CandyColor::Blue), 1);
  // The key is spelled out here instead of built with BoosterStoreKey, so a change to the stored
  // name, which would lose players' stocks, fails the test.
  EXPECT_EQ(f.store.GetInt("num_boosters_0"), 1);
  EXPECT_EQ(hammer.shownAmount, 1);
  EXPECT_EQ(f.scene.disabled, 1);
  EXPECT_EQ(f.board->currentLimit, 20) << "a booster spends no move";
  EXPECT_EQ(f.board->selectedTile, nullptr) << "the destroyed piece is not remembered";
  ASSERT_EQ(f.events.size(), 1u);
  EXPECT_EQ(f.events[0].code, "bright_item_during");
  EXPECT_EQ(f.events[0].object, "1");
  EXPECT_EQ(f.events[0].tab, "ForceDestroy");
  EXPECT_TRUE(f.board->Settle());
}

TEST(Boosters, HammerOnAMarshmallowWithLayersRemovesOneLayer) {
  BoosterFixture f(MakeLevel("R G B / G M1 Y / B Y R"));
  f.Stock(BoosterType::Lollipop, 1);
  PlainBoosterButton hammer(BoosterType::Lollipop);
  Tile* m = f.At(1, 1);
  ASSERT_TRUE(f.board->UseBoosterAt(hammer, 1, 1));
  // The same object must still stand in the cell: the hit takes its step from 1 to 0 and does not
  // replace the piece.
  ASSERT_EQ(f.At(1, 1), m);
  EXPECT_EQ(dynamic_cast<Marshmallow*>(m)->Step(), 0);
}

TEST(Boosters, BombPiecesScoreButCountForNoCollectGoal) {
  BoosterFixture f(MakeLevel("R G R G / G R G R / R G R G / G R G R"));
  f.Stock(BoosterType::Bomb, 1);
  PlainBoosterButton bomb(BoosterType::Bomb);
  ASSERT_TRUE(f.board->UseBoosterAt(bomb, 1, 1));
  // The blast is the three by three square around (1, 1), five red and four green pieces. All nine
  // score, 9 x 10 = 90, yet both collected counts stay at 0.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(f.At(x, y), nullptr) << x << "," << y;
  EXPECT_NE(f.At(3, 1), nullptr);
  EXPECT_EQ(f.Collected(CandyColor::Red), 0);
  EXPECT_EQ(f.Collected(CandyColor::Green), 0);
  EXPECT_EQ(f.board->gameState.score, 90);
  ASSERT_EQ(f.events.size(), 1u);
  EXPECT_EQ(f.events[0].tab, "CrossDestroy");
}

TEST(Boosters, ABombThatTakesTheLastChocolateMeetsTheChocolateGoalAtOnce) {
  // The chocolate is the blast's last cell, and the blocks beside it keep every other blast cell
  // from taking it first: it goes in its own explosion, after its own neighbour check.
  BoosterFixture f(MakeLevel("R G R G / G R U R / R U X G / G R G R"));
  f.Stock(BoosterType::Bomb, 1);
  PlainBoosterButton bomb(BoosterType::Bomb);
  ASSERT_TRUE(f.board->UseBoosterAt(bomb, 1, 1));
  // The first check looks at the board, the second at the goal's recorded flag. No Settle runs in
  // between, so the flag has to be set by the blast itself.
  EXPECT_TRUE(f.board->NoChocolateLeft());
  EXPECT_TRUE(f.board->gameState.destroyedAllChocolates);
}

TEST(Boosters, BombAtTheEdgeClearsOnlyTheCellsThatExist) {
  BoosterFixture f(MakeLevel("R G R G / G R G R / R G R G / G R G R"));
  f.Stock(BoosterType::Bomb, 1);
  PlainBoosterButton bomb(BoosterType::Bomb);
  ASSERT_TRUE(f.board->UseBoosterAt(bomb, 0, 0));
  // Around the corner only four of the nine blast cells exist, so the score is 4 x 10 = 40.
  EXPECT_EQ(f.board->gameState.score, 40);
  EXPECT_NE(f.At(2, 0), nullptr);
  EXPECT_NE(f.At(0, 2), nullptr);
}

TEST(Boosters, CrossBombLeavesAnUnbreakableBlockInItsRowAndCounts) {
  BoosterFixture f(MakeLevel("R G U B / G R B Y / B Y R G / Y B G R"));
  f.Stock(BoosterType::ColorBomb, 1);
  PlainBoosterButton cross(BoosterType::ColorBomb);
  ASSERT_TRUE(f.board->UseBoosterAt(cross, 0, 0));
  EXPECT_TRUE(dynamic_cast<Unbreakable*>(f.At(2, 0)));
  EXPECT_EQ(f.At(1, 0), nullptr);
  // The piece behind the block goes too: the block survives without stopping the line.
  EXPECT_EQ(f.At(3, 0), nullptr);
  for (int y = 0; y < 4; ++y) EXPECT_EQ(f.At(0, y), nullptr);
  // The red piece at (0, 0) lies on both the row and the column but counts once. The two blues are
  // (3, 0) in the row and (0, 2) in the column.
  EXPECT_EQ(f.Collected(CandyColor::Red), 1);
  EXPECT_EQ(f.Collected(CandyColor::Blue), 2);
  EXPECT_NE(std::find(f.recorder.sounds.begin(), f.recorder.sounds.end(), "LineVerticalHorizontal"),
            f.recorder.sounds.end());
}

TEST(Boosters, Refusals) {
  struct Case {
    const char* what;
    BoosterType type;
    int stock;
    int x, y;
    // Only an empty stock closes booster mode. After a refused target it stays open, so another
    // cell can be chosen.
    bool leavesBoosterMode;
  };
  const Case cases[] = {
      {"hammer on an unbreakable block", BoosterType::Lollipop, 1, 1, 0, false},
      {"hammer on a collectable", BoosterType::Lollipop, 1, 0, 0, false},
      {"cross bomb on an unbreakable block", BoosterType::ColorBomb, 1, 1, 0, false},
      {"bomb with an empty stock", BoosterType::Bomb, 0, 2, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoosterFixture f(MakeLevel("c U R / G B Y / B Y G"));
    f.Stock(c.type, c.stock);
    PlainBoosterButton button(c.type);
    // The hash covers the whole board, so a refusal that changed a piece anywhere would show, not
    // just one at the touched cell.
    const uint64_t before = f.board->BoardHash();
    EXPECT_FALSE(f.board->UseBoosterAt(button, c.x, c.y));
    EXPECT_EQ(f.board->BoardHash(), before);
    EXPECT_EQ(f.store.GetInt(BoosterStoreKey(c.type)), c.stock);
    EXPECT_EQ(f.scene.disabled, c.leavesBoosterMode ? 1 : 0);
    EXPECT_TRUE(f.events.empty());
  }
}

TEST(Boosters, ATouchOutsideTheBoardLeavesBoosterModeAndSpendsNothing) {
  BoosterFixture f(MakeLevel("R G B / G B Y / B Y G"));
  f.Stock(BoosterType::Lollipop, 3);
  PlainBoosterButton hammer(BoosterType::Lollipop);
  f.Route(hammer);
  f.Frames(1);
  f.PressAt({4, 4});
  f.Frames(1);
  // The recorder only counts the request and the router keeps running, which is why the next touch
  // can still fire the hammer.
  EXPECT_EQ(f.scene.disabled, 1);
  EXPECT_EQ(f.store.GetInt("num_boosters_0"), 3);
  // A touch on a piece fires it.
  f.Press(0, 0);
  f.Frames(1);
  EXPECT_EQ(f.store.GetInt("num_boosters_0"), 2);
  EXPECT_EQ(f.At(0, 0), nullptr);
}

// The first drag swaps (0, 0) with (1, 0) and makes no match, so an ordinary swap would be played
// back. The drags that follow arrive while that swap is still moving and must change nothing.
TEST(Boosters, SwitchExchangesAnyNeighboursOnceSpendsNoMoveAndIgnoresInputDuringItsSwap) {
  BoosterFixture f(MakeLevel("R G B / G B Y / B Y G"));
  f.Stock(BoosterType::Switch, 1);
  PlainBoosterButton sw(BoosterType::Switch);
  f.Route(sw);
  Tile* a = f.At(0, 0);
  Tile* b = f.At(1, 0);
  f.Frames(1);
  f.Press(0, 0);
  f.Frames(1);
  f.MoveTo(1, 0);
  f.Frames(1);
  EXPECT_EQ(f.At(1, 0), a) << "exchanged in the grid at once";
  EXPECT_EQ(f.At(0, 0), b);
  // A second drag while the first swap runs would spend the booster twice.
  f.MoveTo(0, 0);
  f.Frames(1);
  f.Release(0, 0);
  f.Press(1, 1);
  f.Frames(1);
  f.MoveTo(1, 2);
  f.Frames(1);
  EXPECT_EQ(f.At(1, 0), a);
  ASSERT_TRUE(f.board->Settle());
  // Extra frames after the board is still give a late undo or a second charge time to show.
  f.Frames(30);
  EXPECT_EQ(f.store.GetInt("num_boosters_2"), 0);
  EXPECT_EQ(sw.shownAmount, 0);
  EXPECT_EQ(f.scene.disabled, 1);
  EXPECT_EQ(f.At(1, 0), a) << "a switch without a match is not undone";
  EXPECT_EQ(f.board->currentLimit, 20);
  ASSERT_EQ(f.events.size(), 1u);
  EXPECT_EQ(f.events[0].tab, "ForceSwap");
}

TEST(Boosters, StockIsNeverStoredBelowZero) {
  BoosterFixture f(MakeLevel("R G B / G B Y / B Y G"));
  PlainBoosterButton hammer(BoosterType::Lollipop);
  f.Stock(BoosterType::Lollipop, 0);
  // Called directly, because UseBoosterAt would refuse an empty stock before reaching this step.
  f.board->ConsumeBooster(hammer);
  // The default of -9 tells a stored zero from a missing key.
  EXPECT_EQ(f.store.GetInt("num_boosters_0", -9), 0);
  EXPECT_EQ(hammer.shownAmount, 0);
  f.Stock(BoosterType::Lollipop, -4);  // a damaged value
  EXPECT_EQ(f.board->BoosterAmount(BoosterType::Lollipop), 0);
}

TEST(StartBoosters, AddMovesGivesTwoMoreMovesHalfASecondAfterTheStart) {
  BoosterFixture f(MakeLevel("R G B / G B Y / B Y G"));
  PuzzleMatchManager::Instance().startDashBooster = StartDashBoosterType::AddMoves;
  f.board->StartGame();
  // The two runs bracket the half second: at 0.45 the limit is still 20, at 0.55 it is 20 + 2 =
  // 22.
  f.rt.RunFor(0.45);
  EXPECT_EQ(f.board->currentLimit, 20);
  f.rt.RunFor(0.1);
  EXPECT_EQ(f.board->currentLimit, 22);
  EXPECT_EQ(f.recorder.limits.back(), 22);
  EXPECT_EQ(PuzzleMatchManager::Instance().startDashBooster, StartDashBoosterType::AddMoves)
      << "the board does not clear the choice";
}

TEST(StartBoosters, ReplaceOnePlainCandyOrDoNothingWhenThereIsNone) {
  struct Case {
    StartDashBoosterType type;
    const char* board;
    // Zero for the boards of blocks and cherries only, which offer no plain candy to replace.
    int specialsAfter;
  };
  const Case cases[] = {
      {StartDashBoosterType::ReplaceWithSpecial, "R G B / G B Y / B Y G", 1},
      {StartDashBoosterType::ReplaceWithColorBomb, "R G B / G B Y / B Y G", 1},
      {StartDashBoosterType::ReplaceWithSpecial, "U M c / U U U / M U c", 0},
      {StartDashBoosterType::ReplaceWithColorBomb, "U M c / U U U / M U c", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.type)) + " on " + c.board);
    BoosterFixture f(MakeLevel(c.board));
    PuzzleMatchManager::Instance().startDashBooster = c.type;
    f.board->StartGame();
    f.rt.RunFor(1.0);
    int specials = 0, bombs = 0;
    for (Tile* t : f.board->tiles) {
      // A colour bomb counts as a special candy as well, so one bomb raises both totals and the
      // same expected number serves for both.
      specials += IsSpecialCandy(t);
      bombs += IsColorBomb(t);
    }
    EXPECT_EQ(specials, c.specialsAfter);
    if (c.type == StartDashBoosterType::ReplaceWithColorBomb) {
      EXPECT_EQ(bombs, c.specialsAfter);
    }
  }
}

TEST(Compliments, EveryKindOfMoveStartsTheCountAgain) {
  // After a long cascade the count is high; whatever the next move is, its first cascade must
  // count from the start again (compliments on the 2nd, 4th and 6th cascade of each move).
  struct Case {
    const char* name;
    const char* board;
    // Takes the fixture, not the board, because the booster case must stock the store before its
    // move.
    std::function<bool(BoosterFixture&)> move;
  };
  const Case cases[] = {
      {"combo", "h v B / G B Y / B Y G", [](BoosterFixture& f) { return f.board->RequestSwap(0, 0, 1, 0); }},
      {"double tap", "h G B / G B Y / B Y G", [](BoosterFixture& f) { return f.board->RequestDoubleTap(0, 0); }},
      {"booster", "R G B / G B Y / B Y G",
       [](BoosterFixture& f) {
         f.Stock(BoosterType::Lollipop, 1);
         PlainBoosterButton hammer(BoosterType::Lollipop);
         return f.board->UseBoosterAt(hammer, 1, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoosterFixture f(MakeLevel(c.board));
    f.board->consecutiveCascades = 4;
    ASSERT_TRUE(c.move(f));
    // Read right after the move is accepted and before Settle, since the cascades that follow
    // would raise the count again.
    EXPECT_EQ(f.board->consecutiveCascades, 0);
  }
}

TEST(StartBoosters, ASpecialLandsOnlyWhereThePlayerCanUseIt) {
  // Every plain candy but the centre one is under ice, which refuses a touch.
  const char* board = "R[Ice] G[Ice] B[Ice] / G[Ice] Y B[Ice] / B[Ice] Y[Ice] G[Ice]";
  for (auto type : {StartDashBoosterType::ReplaceWithSpecial, StartDashBoosterType::ReplaceWithColorBomb}) {
    // A blind pick among nine candies would find the centre about once in nine tries, so five
    // seeds for each type leave little room for luck.
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(std::string(ToString(type)) + " seed " + std::to_string(seed));
      BoosterFixture f(MakeLevel(board));
      // Seeded again after the layout and before StartGame, so the seed affects the booster's
      // draws and not the board, which has no random cells.
      f.board->random->Seed(seed);
      PuzzleMatchManager::Instance().startDashBooster = type;
      f.board->StartGame();
      f.rt.RunFor(1.0);
      EXPECT_TRUE(IsSpecialCandy(f.At(1, 1)) || IsColorBomb(f.At(1, 1)));
    }
  }
}

TEST(StartBoosters, NamesFromTheCommandLine) {
  StartDashBoosterType t = StartDashBoosterType::None;
  // Letter case does not matter here: "addmoves" finds AddMoves.
  EXPECT_TRUE(ParseStartDashBooster("addmoves", t));
  EXPECT_EQ(t, StartDashBoosterType::AddMoves);
  EXPECT_TRUE(ParseStartDashBooster("ReplaceWithColorBomb", t));
  EXPECT_EQ(t, StartDashBoosterType::ReplaceWithColorBomb);
  EXPECT_FALSE(ParseStartDashBooster("Rocket", t));
  // An unknown name leaves the earlier value untouched, so a caller must look at the result and
  // not at t.
  EXPECT_EQ(t, StartDashBoosterType::ReplaceWithColorBomb);
}

}  // namespace
}  // namespace BoardTest
