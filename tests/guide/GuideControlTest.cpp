// The tutorial scripts on the real level files: every taught action matches at its step whatever
// the seed, the gate refuses what a step does not teach, and each script is marked shown only
// once it completes.
#include <gtest/gtest.h>

#include "engine/Canvas.h"

#include "board/BoardFixture.h"
#include "board/PuzzleMatchManager.h"
#include "board/Utils.h"
#include "economy/EconomyTestSupport.h"
#include "economy/PlayerPrefsMgr.h"
#include "guide/GuideControl.h"

namespace BoardTest {
namespace {

using Tilecraft::Game::Common::GuideControl;
using Tilecraft::Game::Common::GuideStep;
using Tilecraft::Game::Common::GuideStepName;
using Tilecraft::Game::Common::StepData;

// Reads the flag stored under the step's name. It is true for a script that was never finished,
// even on a fresh profile, and the tests set the same flag through "_can_show_guide_" plus the
// name to run a script again.
bool CanShow(GuideStep s) { return Brightvale::PlayerPrefsMgr::Instance().CanShowGuide(GuideStepName(s)); }

// A level from the packaged files, laid out with a seed, with the guide asked by the board.
struct GuidedLevel {
  // The order matters: the board is laid out first, then guide and board are linked both ways, and
  // only then does StarGame pick the script, since it looks at the board's cells. No start booster
  // may be set, as it could change the pieces a script counts on. The checks are EXPECT because
  // ASSERT returns from the function and can't be used in a constructor.
  explicit GuidedLevel(int number, uint64_t seed, int shrinkTo = 0) {
    PuzzleMatchManager::Instance().startDashBooster = StartDashBoosterType::None;
    std::string error;
    auto level = Utils::LoadLevel(number, error);
    EXPECT_TRUE(level) << error;
    if (shrinkTo > 0) {  // a remote layout smaller than the packaged one
      level->width = level->height = shrinkTo;
      // The tile list has to match the new size, one entry per cell.
      level->tiles.resize(static_cast<size_t>(shrinkTo * shrinkTo));
    }
    auto config = PuzzleMatchManager::LoadGameConfiguration(error);
    EXPECT_TRUE(config) << error;
    fixture = std::make_unique<BoardFixture>(std::move(level), seed, std::move(config));
    guide = fixture->rt.SceneRoot().CreateChild("Guide")->AddComponent<GuideControl>();
    guide->gameBoard = fixture->board;
    fixture->board->guideControl = guide;
    guide->StarGame(number);
  }
  GameBoard& board() { return *fixture->board; }
  // Cells count row by row from zero, so the column is the remainder and the row the quotient: on
  // a board 8 wide, 30 is column 6, row 3. The width is read from the board because levels differ;
  // level 3 is 7 wide.
  bool Swap(int from, int to) {
    const int w = board().Width();
    return board().RequestSwap(from % w, from / w, to % w, to / w);
  }
  bool DoubleTap(int cell) { return board().RequestDoubleTap(cell % board().Width(), cell / board().Width()); }

  std::unique_ptr<BoardFixture> fixture;
  // Sits on a node in the fixture's scene, so it is valid only as long as the fixture.
  GuideControl* guide = nullptr;
};

// These steps only show a panel and move on through OnClick. They are not counted as taught
// actions, so the list has to agree with boardSteps in the scripts below.
bool TapPanelStep(GuideStep s) {
  return s == GuideStep::Match3 || s == GuideStep::Match4 || s == GuideStep::Tool5 || s == GuideStep::Balloon5 ||
         s == GuideStep::Flower3;
}

class GuideTest : public BvTest::ProfileTest {};

struct Script {
  int level;
  // Also names the flag for the whole script, since completion is stored under the first step.
  GuideStep first;
  int boardSteps;  // steps that teach a swap, a double tap or a tap on the layer
};
// Panels are left out of the counts: level 1 has Match1 and Match2 as swaps, while Match3 and
// Match4 are only tapped, which gives 2.
const Script kScripts[] = {{1, GuideStep::Match1, 2},          {2, GuideStep::Tool1, 4},
                           {3, GuideStep::Balloon1, 4},        {4, GuideStep::Flower1, 2},
                           {6, GuideStep::Leaf1, 2},           {8, GuideStep::MagicHat1, 2},
                           {11, GuideStep::CollectionOne1, 2}, {13, GuideStep::CollectionTwo1, 2}};

TEST_F(GuideTest, EveryTaughtActionMatchesAtItsStepOverManySeeds) {
  for (const Script& script : kScripts) {
    for (uint64_t seed = 1; seed <= 24; ++seed) {
      SCOPED_TRACE("level " + std::to_string(script.level) + " seed " + std::to_string(seed));
      // The previous seed finished the script and marked it shown, so without this only seed 1
      // would be guided.
      Common::CommonPrefsMgr::Instance().SetBool("_can_show_guide_" + std::string(GuideStepName(script.first)), true);
      GuidedLevel g(script.level, seed);
      ASSERT_EQ(g.guide->guideStep, script.first);
      int taught = 0;
      // The guard ends a script that never finishes; IsInGuide after the loop then reports it.
      for (int guard = 0; g.guide->IsInGuide() && guard < 20; ++guard) {
        const GuideStep step = g.guide->guideStep;
        SCOPED_TRACE(std::string(GuideStepName(step)));
        // A delayed step is shown 0.8 s after the action before it; the player acts once it shows.
        g.fixture->rt.RunFor(GuideControl::kNextStepDelay);
        // When the delayed show finds a piece missing, the script ends, which would appear here as
        // a changed step.
        ASSERT_EQ(g.guide->guideStep, step) << "the step's pieces were not all there when it was shown";
        // Falling pieces have to land before cells and possible swaps can be read.
        ASSERT_TRUE(g.board().Settle());
        const auto& data = StepData(step);
        for (int idx : data.highlight[0]) ASSERT_NE(g.board().GetTile(idx), nullptr) << "raised cell " << idx;
        // What a player following the guide is told to do.
        const auto action = g.guide->NextAction();
        using Kind = Tilecraft::Game::Common::GuideAction::Kind;
        // A negative cell means the step has none. A swap is looked for first, then a double tap,
        // and with neither the guide asks for a tap on the screen.
        if (data.movePair[0] >= 0) {
          EXPECT_EQ(action.kind, Kind::Swap);
          EXPECT_EQ(action.from, data.movePair[0]);
          EXPECT_EQ(action.to, data.movePair[1]);
        } else if (data.clickCell >= 0) {
          EXPECT_EQ(action.kind, Kind::DoubleTap);
          EXPECT_EQ(action.from, data.clickCell);
        } else {
          EXPECT_EQ(action.kind, Kind::TapScreen);
        }
        if (TapPanelStep(step)) {
          g.guide->OnClick();
        } else if (data.clickCell >= 0) {
          Tile* t = g.board().GetTile(data.clickCell);
          // A double tap needs a special piece, so an earlier step has to have left a striped or
          // wrapped one exactly here.
          ASSERT_TRUE(IsStriped(t) || IsWrapped(t)) << "cell " << data.clickCell << " holds " << Letter(t) << "\n"
                                                    << Picture(g.board());
          ASSERT_TRUE(g.DoubleTap(data.clickCell));
          ++taught;
        } else if (data.movePair[0] >= 0) {
          Tile* dragged = g.board().GetTile(data.movePair[0]);
          Tile* target = g.board().GetTile(data.movePair[1]);
          bool listed = false;
          // A listed swap may hold its two tiles in either order. Two special pieces can also be
          // swapped without forming a line, so a combo counts as well.
          for (const Swap& s : g.board().possibleSwaps)
            listed = listed || (s.tileA == dragged && s.tileB == target) || (s.tileA == target && s.tileB == dragged);
          const bool combo = g.board().comboDetector.GetCombo(target, dragged) != nullptr;
          ASSERT_TRUE(listed || combo) << "the taught swap " << data.movePair[0] << " -> " << data.movePair[1]
                                       << " makes no match on\n"
                                       << Picture(g.board());
          const int before = g.board().currentLimit;
          ASSERT_TRUE(g.Swap(data.movePair[0], data.movePair[1]));
          // Read before the board settles: the move is spent when the swap is accepted, not when
          // its cascade ends.
          EXPECT_EQ(g.board().currentLimit, before - 1) << "a valid swap spends its move";
          ++taught;
        } else {
          // A step with neither cells to swap nor one to double tap teaches a tap on the layer
          // itself, which counts as a taught action.
          g.guide->OnMaskClick();
          ++taught;
        }
        // The step has to change within the call; otherwise the loop would repeat the same action
        // until the guard runs out.
        ASSERT_NE(g.guide->guideStep, step) << "the action did not advance the script";
      }
      EXPECT_FALSE(g.guide->IsInGuide());
      EXPECT_EQ(taught, script.boardSteps);
      EXPECT_FALSE(CanShow(script.first)) << "a completed script is marked shown";
      EXPECT_TRUE(g.board().Settle());
    }
  }
}

TEST_F(GuideTest, TheTaughtPairSwapsEitherWayAndAnyOtherSwapIsRefused) {
  for (std::array<int, 2> pair : {std::array<int, 2>{30, 29}, std::array<int, 2>{29, 30}}) {
    Common::CommonPrefsMgr::Instance().SetBool("_can_show_guide_Match1", true);
    GuidedLevel g(1, 5);
    ASSERT_EQ(g.guide->guideStep, GuideStep::Match1);
    const int moves = g.board().currentLimit;
    // 22 lies directly above 30, so the two are neighbours and only the guide can be the one to
    // refuse.
    EXPECT_FALSE(g.Swap(30, 22)) << "not the taught swap";
    EXPECT_FALSE(g.guide->CanDoubleClick(37));
    EXPECT_EQ(g.board().currentLimit, moves);
    EXPECT_EQ(g.guide->guideStep, GuideStep::Match1);
    ASSERT_TRUE(g.Swap(pair[0], pair[1]));
    EXPECT_EQ(g.guide->guideStep, GuideStep::Match2) << "the next step's gate applies during the delay";
    // Within the 0.8 s the next taught swap is already accepted, and the late show is skipped.
    g.fixture->rt.RunFor(0.3);
    EXPECT_FALSE(g.guide->CanMoveTile(30, 29));
    // Asking is not free of effects: an accepted CanMoveTile moves the script on, here from Match2
    // to Match3, although no tile was swapped. The refused question before it changes nothing.
    EXPECT_TRUE(g.guide->CanMoveTile(18, 26));
    EXPECT_EQ(g.guide->guideStep, GuideStep::Match3);
    // This runs past the 0.8 s at which Match2 would have been shown, so a late show that pulled
    // the script back would be noticed.
    g.fixture->rt.RunFor(1);
    EXPECT_EQ(g.guide->guideStep, GuideStep::Match3);
  }
}

// "You have a limited number of moves" lights the moves counter above the panel, and the next tap
// puts it back.
TEST_F(GuideTest, TheLimitedMovesPanelLightsTheMovesCounter) {
  GuidedLevel g(1, 7);
  // A bare node without a Canvas, so one found later can only come from the guide.
  Engine::Node* counter = g.fixture->rt.SceneRoot().CreateChild("LimitBadge");
  g.guide->limitCounter = {counter};
  // Jumping to the step skips the first swap; the accepted pair then leads into the panel under
  // test.
  g.guide->guideStep = GuideStep::Match2;
  ASSERT_TRUE(g.guide->CanMoveTile(18, 26));
  ASSERT_EQ(g.guide->guideStep, GuideStep::Match3);
  auto* canvas = counter->GetComponent<Engine::Canvas>();
  ASSERT_NE(canvas, nullptr) << "the counter is not raised";
  EXPECT_TRUE(canvas->overrideSorting);
  EXPECT_EQ(canvas->sortingOrder, GuideControl::kRaisedControlOrder);
  g.guide->OnClick();
  EXPECT_EQ(g.guide->guideStep, GuideStep::Match4);
  EXPECT_EQ(counter->GetComponent<Engine::Canvas>(), nullptr);
}

TEST_F(GuideTest, ADoubleTapOutsideItsStepIsRefusedAndWithoutAGuideAllowed) {
  GuidedLevel g(2, 3);
  ASSERT_EQ(g.guide->guideStep, GuideStep::Tool1);
  EXPECT_FALSE(g.guide->CanDoubleClick(37)) << "Tool1 teaches a swap";
  // Set directly, without playing the three swaps before it. The guide still knows which script it
  // started, as the flag written at the end is the one of Tool1.
  g.guide->guideStep = GuideStep::Tool4;
  EXPECT_FALSE(g.guide->CanDoubleClick(36));
  // As with swaps, a yes moves the script on, so the same question a moment later meets the panel
  // and is refused.
  EXPECT_TRUE(g.guide->CanDoubleClick(37));
  EXPECT_EQ(g.guide->guideStep, GuideStep::Tool5);
  EXPECT_FALSE(g.guide->CanDoubleClick(37)) << "a tap panel takes no gestures";
  EXPECT_FALSE(g.guide->CanMoveTile(27, 28));
  g.guide->OnClick();
  EXPECT_FALSE(g.guide->IsInGuide());
  EXPECT_FALSE(CanShow(GuideStep::Tool1));
  EXPECT_TRUE(CanShow(GuideStep::Tool4)) << "only the first step is ever written";
  // With the script over, the gate lets gestures through again, and whether they do anything is
  // left to the board.
  EXPECT_TRUE(g.guide->CanDoubleClick(37));
  EXPECT_TRUE(g.guide->CanMoveTile(0, 1));
}

TEST_F(GuideTest, LeavingMidScriptReplaysItAndACompletedScriptNeverRunsAgain) {
  {
    GuidedLevel g(1, 9);
    ASSERT_TRUE(g.Swap(30, 29));
    ASSERT_TRUE(g.board().Settle());
    // The pair is swapped in the opposite direction here and in the run below, and both have to
    // count.
    ASSERT_TRUE(g.Swap(26, 18));
    EXPECT_EQ(g.guide->guideStep, GuideStep::Match3);
  }  // the player quits during Match3
  EXPECT_TRUE(CanShow(GuideStep::Match1));
  {
    GuidedLevel g(1, 9);
    EXPECT_EQ(g.guide->guideStep, GuideStep::Match1) << "the whole script again";
    ASSERT_TRUE(g.Swap(29, 30));
    ASSERT_TRUE(g.board().Settle());
    ASSERT_TRUE(g.Swap(18, 26));
    g.guide->OnClick();
    EXPECT_EQ(g.guide->guideStep, GuideStep::Match4);
    // The first click leaves Match3 and this one Match4; only now is the script complete and its
    // flag written.
    g.guide->OnClick();
    EXPECT_FALSE(g.guide->IsInGuide());
  }
  // The flag has to outlast a restart. The swap tried afterwards, 30 with 22, is one that Match1
  // refuses while it runs.
  Restart();
  GuidedLevel again(1, 9);
  EXPECT_FALSE(again.guide->IsInGuide());
  EXPECT_TRUE(again.guide->CanMoveTile(30, 22));
}

TEST_F(GuideTest, ALayoutTooSmallForTheScriptEndsItUnmarked) {
  for (const Script& script : kScripts) {
    SCOPED_TRACE("level " + std::to_string(script.level));
    // The last argument cuts the level to a single cell, so the pieces a script wants to raise are
    // not there.
    GuidedLevel g(script.level, 1, 1);
    EXPECT_FALSE(g.guide->IsInGuide()) << "a raised cell outside the board counts as empty";
    EXPECT_TRUE(CanShow(script.first));
    // Cell 1 doesn't exist on this board; the guide only answers whether a script forbids the
    // swap.
    EXPECT_TRUE(g.guide->CanMoveTile(0, 1));
  }
}

TEST_F(GuideTest, TheGiftGuideShowsOnceOnAChestLevelAndRefusesGesturesUntilThePress) {
  {
    GuidedLevel g(5, 1);
    EXPECT_EQ(g.guide->guideStep, GuideStep::GiftButton);
    EXPECT_FALSE(g.guide->CanMoveTile(0, 1));
    EXPECT_FALSE(g.guide->CanDoubleClick(0));
    // The press both ends the guide and stores that it was shown, so level 10, another level with
    // a chest, starts without one.
    g.guide->OnGiftButtonGuidePress();
    EXPECT_FALSE(g.guide->IsInGuide());
    EXPECT_TRUE(g.guide->CanMoveTile(0, 1));
  }
  EXPECT_FALSE(CanShow(GuideStep::GiftButton));
  GuidedLevel later(10, 1);
  EXPECT_FALSE(later.guide->IsInGuide());
}

// Level 3's T-shape step comes after two cascades, so some boards offer another five (a T, an L or a
// row) next to the taught one. That swap is refused without spending a move, and the hand starts
// again from the taught pair so the player sees at once which move the step wants.
TEST_F(GuideTest, ATemptingSwapBesideTheTaughtTShapeIsRefusedAndTheHandShowsThePairAgain) {
  struct Case {
    uint64_t seed;
    int from, to;  // a swap that makes a five on that seed's board at the T-shape step
  };
  // The level is 7 wide, so 31 and 32 or 30 and 31 are neighbours in a row, and 32 and 39 lie one
  // above the other. The seeds were picked for these boards; a change to the level file or the
  // layout can call for new ones.
  for (const Case& c : {Case{6, 31, 32}, Case{54, 30, 31}, Case{73, 32, 39}}) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    Common::CommonPrefsMgr::Instance().SetBool("_can_show_guide_Balloon1", true);
    GuidedLevel g(3, c.seed);
    // The hand's place is checked below, so the guide needs a node it can move.
    g.guide->hand = g.fixture->rt.SceneRoot().CreateChild("Hand");
    // Plays Balloon1 and Balloon2 with their taught swaps, whose cascades leave the board that the
    // T-shape step starts from.
    for (int i = 0; i < 2; ++i) {
      g.fixture->rt.RunFor(GuideControl::kNextStepDelay);
      ASSERT_TRUE(g.board().Settle());
      const auto& pair = StepData(g.guide->guideStep).movePair;
      ASSERT_TRUE(g.Swap(pair[0], pair[1]));
    }
    g.fixture->rt.RunFor(GuideControl::kNextStepDelay);
    ASSERT_TRUE(g.board().Settle());
    ASSERT_EQ(g.guide->guideStep, GuideStep::Balloon3);
    Tile* a = g.board().GetTile(c.from);
    Tile* b = g.board().GetTile(c.to);
    bool matches = false;
    for (const Swap& s : g.board().possibleSwaps)
      matches = matches || (s.tileA == a && s.tileB == b) || (s.tileA == b && s.tileB == a);
    // Without a real match the board itself would turn the swap down, and the refusal below would
    // prove nothing about the guide.
    ASSERT_TRUE(matches) << "the case's swap no longer matches on\n" << Picture(g.board());

    // If the hand were still at the first cell, the position check below would pass even without a
    // restart.
    g.fixture->rt.RunFor(0.7);  // the hand is on its way to the second cell
    const int moves = g.board().currentLimit;
    EXPECT_FALSE(g.Swap(c.from, c.to));
    EXPECT_EQ(g.board().currentLimit, moves);
    EXPECT_EQ(g.guide->guideStep, GuideStep::Balloon3);
    EXPECT_EQ(g.board().GetTile(c.from), a) << "nothing moved";
    // No frame runs between the refusal and this reading, so the hand has to jump back within the
    // refused call. 38 is the first cell of the taught pair 38 and 39.
    const Engine::Vec3 at = g.guide->hand->WorldPosition(), start = g.guide->HandPositionAt(38);
    EXPECT_NEAR(at.x, start.x, 1e-3);
    EXPECT_NEAR(at.y, start.y, 1e-3);
    EXPECT_TRUE(g.guide->HandVisible());
    ASSERT_TRUE(g.Swap(38, 39)) << "the taught swap still counts";
    EXPECT_EQ(g.guide->guideStep, GuideStep::Balloon4);
  }
}

}  // namespace
}  // namespace BoardTest
