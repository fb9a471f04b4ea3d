// Touch input: selection, drags onto neighbours, the three kinds of swap and their timings on the
// virtual clock, double taps, and the tutorial's veto.
#include <gtest/gtest.h>

#include <algorithm>

#include "BoardFixture.h"

namespace {

using namespace BoardTest;

// One frame of the virtual clock, used as the unit for timing tolerances. For example 2.5 frames
// are about 0.042 s, so a 0.15 s swap may measure between about 0.108 and 0.192 s.
constexpr double kFrame = 1.0 / 60;

// Runs frames until the swap animation is over; answers the seconds it took.
double RunUntilSwapEnds(BoardFixture& f) {
  // Callers get here after the frame in which the drag began the swap, so the result can be
  // slightly off the animation's own length. Their tolerances allow for that.
  double start = f.rt.Time().time;
  EXPECT_TRUE(f.rt.RunUntil([&] { return !f.board->currentlySwapping; }, 600));
  return f.rt.Time().time - start;
}

// The cell of the piece with the given letter when it is unique on the board.
TEST(Input, APressSelectsAndADragOntoANeighbourMakesAValidSwap) {
  // Dragging the red from (1, 0) to (0, 0) turns the top row into R G G G. The match is made by
  // the green that was pushed aside, so a swap is valid when either of its pieces lines up.
  BoardFixture f(MakeLevel("G R G G / B Y B Y / Y B Y B"));
  GameBoard& b = *f.board;
  Tile* red = f.At(1, 0);
  Tile* green = f.At(0, 0);
  bool resolved = false;
  // Only the moment of the call matters here, so the flag it passes is ignored. It separates the
  // grid change, which is immediate, from the search for matches, which waits for the animation.
  b.onPlayerSwapResolved = [&](bool) { resolved = true; };

  f.Press(1, 0);
  f.Frames(1);
  EXPECT_EQ(b.selectedTile, red);
  EXPECT_TRUE(b.drag);
  f.MoveTo(0, 0);
  f.Frames(1);

  // The grid, the last-swap record and the move change at once, before the animation.
  EXPECT_TRUE(b.currentlySwapping);
  EXPECT_EQ(b.tiles[0], red);
  EXPECT_EQ(b.tiles[1], green);
  EXPECT_EQ(red->x, 0);
  EXPECT_EQ(green->x, 1);
  EXPECT_EQ(b.lastSelectedTile, red);
  // The last-swap record holds positions after the exchange: the dragged red now has x 0 and the
  // green x 1.
  EXPECT_EQ(b.lastSelectedTileX, 0);
  EXPECT_EQ(b.lastSelectedCandyColor, CandyColor::Red);
  EXPECT_EQ(b.lastOtherSelectedTile, green);
  EXPECT_EQ(b.lastOtherSelectedTileX, 1);
  EXPECT_EQ(b.lastOtherSelectedCandyColor, CandyColor::Green);
  EXPECT_EQ(b.selectedTile, nullptr);
  EXPECT_EQ(b.currentLimit, 19);
  EXPECT_EQ(f.recorder.limits, std::vector<int>{19});
  EXPECT_EQ(f.recorder.moveQuestions, (std::vector<std::pair<int, int>>{{0, 1}}));  // (target, dragged)
  EXPECT_FALSE(resolved);

  double took = RunUntilSwapEnds(f);
  EXPECT_NEAR(took, 0.15, 2.5 * kFrame);
  EXPECT_TRUE(resolved);  // the matches are looked for when the dragged piece arrives
  EXPECT_TRUE(f.recorder.sounds.empty() || f.recorder.sounds[0] != "Error");
}

TEST(Input, AnInvalidSwapGoesOutAndBackInPointThreeSecondsAndSpendsNothing) {
  BoardFixture f(MakeLevel("R G B Y / G B Y R / B Y R G"));
  GameBoard& b = *f.board;
  // Picture turns the grid into text, so comparing it later shows that no piece changed its cell,
  // even for a single frame of the animation.
  const std::string before = Picture(b);
  Tile* red = f.At(0, 0);
  Tile* green = f.At(1, 0);
  f.Press(0, 0);
  f.Frames(1);
  f.MoveTo(1, 0);
  f.Frames(1);
  EXPECT_TRUE(b.currentlySwapping);
  // The refusal is decided when the drag reaches the neighbour: the sound plays and the selection
  // is dropped before the pieces have travelled out and back.
  EXPECT_EQ(f.recorder.sounds, std::vector<std::string>{"Error"});
  EXPECT_EQ(b.selectedTile, nullptr);

  // Half way the two pieces stand on each other's cells; the grid never changes.
  double start = f.rt.Time().time;
  float furthest = red->GetNode()->localPosition.x;
  ASSERT_TRUE(f.rt.RunUntil(
      [&] {
        // Sampled in the condition that RunUntil evaluates as it goes, so the peak is caught while
        // the piece is moving. Taking the maximum works because the target cell lies to the right
        // of the start.
        furthest = std::max(furthest, red->GetNode()->localPosition.x);
        EXPECT_EQ(Picture(b), before);
        return !b.currentlySwapping;
      },
      600));
  EXPECT_NEAR(furthest, b.tilePositions[1].x, 1e-4);
  double took = f.rt.Time().time - start;
  EXPECT_GE(took, 0.3 - 1e-6);
  // Out and back are two trips of 0.15 s each. The four frames of slack allow up to about 0.367 s,
  // while the lower bound permits only rounding.
  EXPECT_LE(took, 0.3 + 4 * kFrame);
  EXPECT_EQ(red->GetNode()->localPosition, b.tilePositions[0]);
  EXPECT_EQ(green->GetNode()->localPosition, b.tilePositions[1]);
  EXPECT_EQ(Picture(b), before);
  EXPECT_EQ(b.currentLimit, 20);
  EXPECT_TRUE(f.recorder.limits.empty());
}

TEST(Input, TouchesAreIgnoredWhileASwapRunsOrTheBoardIsLocked) {
  BoardFixture f(MakeLevel("R G B Y / G B Y R / B Y R G"));
  GameBoard& b = *f.board;
  f.Press(0, 0);
  f.Frames(1);
  f.MoveTo(1, 0);
  f.Frames(1);
  ASSERT_TRUE(b.currentlySwapping);
  // The pointer has to go up first, so that the press on (3, 2) is a new one and not a
  // continuation of the drag.
  f.Release(1, 0);
  f.Frames(1);
  f.Press(3, 2);
  f.Frames(1);
  EXPECT_EQ(b.selectedTile, nullptr);
  RunUntilSwapEnds(f);

  // Either flag alone must block input, so each is raised by itself. It is lowered after the last
  // frame of its round and the next one goes up before another frame runs, so the press still held
  // never meets an unlocked board.
  for (bool* flag : {&b.inputLocked, &b.currentlyAwarding}) {
    *flag = true;
    f.Release(3, 2);
    f.Frames(1);
    f.Press(3, 2);
    f.Frames(1);
    EXPECT_EQ(b.selectedTile, nullptr);
    *flag = false;
  }
}

TEST(Input, IceAndSpecialBlocksRefuseTouchesAndDragsButTheDragGoesOn) {
  // The boards differ only in what stands at (1, 0): an iced candy or one of two blocks. Each
  // refuses both to be pressed and to be the target of a drag.
  for (const char* board : {"R G[Ice] B / Y B Y / B Y B", "R X B / Y B Y / B Y B", "R M1 B / Y B Y / B Y B"}) {
    BoardFixture f(MakeLevel(board));
    GameBoard& b = *f.board;
    f.Press(1, 0);
    f.Frames(1);
    EXPECT_EQ(b.selectedTile, nullptr) << board;
    f.Release(1, 0);
    f.Frames(1);

    f.rt.RunFor(0.5);  // no double tap with the next press
    f.Press(0, 0);
    f.Frames(1);
    ASSERT_EQ(b.selectedTile, f.At(0, 0)) << board;
    f.MoveTo(1, 0);
    f.Frames(2);
    EXPECT_FALSE(b.currentlySwapping) << board;
    EXPECT_EQ(b.selectedTile, f.At(0, 0));
    // The same press carries on to (0, 1). That exchange lines up nothing, but even a swap that
    // will be undone sets currentlySwapping, which is enough to show that the drag survived the
    // refusal.
    f.MoveTo(0, 1);
    f.Frames(1);
    EXPECT_TRUE(b.currentlySwapping) << board;
  }
}

TEST(Input, DiagonalAndFarDragsDoNothingUntilAnOrthogonalNeighbour) {
  BoardFixture f(MakeLevel("R G B / Y B Y / B Y B"));
  GameBoard& b = *f.board;
  f.Press(0, 0);
  f.Frames(1);
  // One press is held throughout while the pointer visits a diagonal cell, two cells that are two
  // steps away in a straight line, and the far corner. None of them may start a swap or use up the
  // drag.
  for (auto [x, y] : {std::pair{1, 1}, {2, 0}, {0, 2}, {2, 2}}) {
    f.MoveTo(x, y);
    f.Frames(1);
    EXPECT_FALSE(b.currentlySwapping) << x << "," << y;
  }
  EXPECT_TRUE(f.recorder.moveQuestions.empty());  // refused before the tutorial is asked
  f.MoveTo(1, 0);
  f.Frames(1);
  EXPECT_TRUE(b.currentlySwapping);
}

TEST(Input, TheTutorialCanVetoAMoveAndTheSelectionStays) {
  BoardFixture f(MakeLevel("G R G G / B Y B Y / Y B Y B"));
  // This is the board and drag that make a valid swap when allowed, so the veto is the only thing
  // that can stop it. A refused move costs nothing and leaves the piece selected.
  f.recorder.allowMove = false;
  f.Press(1, 0);
  f.Frames(1);
  f.MoveTo(0, 0);
  f.Frames(1);
  EXPECT_FALSE(f.board->currentlySwapping);
  EXPECT_EQ(f.board->selectedTile, f.At(1, 0));
  EXPECT_EQ(f.recorder.moveQuestions.front(), (std::pair<int, int>{0, 1}));
  EXPECT_EQ(f.board->currentLimit, 20);
}

TEST(Input, WhatASwapSpendsByLimitType) {
  struct Case {
    const char* name;
    LimitType type;
    int limit;  // at the swap
    int after;
  } cases[] = {
      {"a moves level spends one move", LimitType::Moves, 5, 4},
      {"a moves level at its last move spent stays at zero", LimitType::Moves, 0, 0},
      {"a time level spends no move", LimitType::Time, 60, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto level = MakeLevel("G R G G / B Y B Y / Y B Y B");
    level->limitType = c.type;
    level->limit = std::max(c.limit, 1);  // a level starts with one at least
    BoardFixture f(std::move(level));
    // Set after construction, because the zero case cannot be given as a level limit. A swap at
    // zero must stay at 0 and not go to -1.
    f.board->currentLimit = c.limit;
    // Leaves only what the swap itself reports. On a moves level that is one number, even when it
    // is 0 again.
    f.recorder.limits.clear();
    f.Press(1, 0);
    f.Frames(1);
    f.MoveTo(0, 0);
    f.Frames(1);
    EXPECT_TRUE(f.board->currentlySwapping);
    EXPECT_EQ(f.board->currentLimit, c.after);
    if (c.type == LimitType::Moves) {
      EXPECT_EQ(f.recorder.limits, std::vector<int>{c.after});
    }
  }
}

TEST(Input, AStripedCandyWithAPlainCandyIsACombo) {
  // No three line up after this exchange, and the move is still spent at once.
  BoardFixture f(MakeLevel("R h B / Y B Y / B Y B"));
  // Dragging the striped candy left gives a top row of h R B, which matches nothing. Without the
  // combo rule this would be an invalid swap, with the error sound and no move spent.
  GameBoard& b = *f.board;
  Tile* striped = f.At(1, 0);
  Tile* red = f.At(0, 0);
  f.Press(1, 0);
  f.Frames(1);
  f.MoveTo(0, 0);
  f.Frames(1);
  EXPECT_TRUE(b.currentlySwapping);
  EXPECT_EQ(b.currentLimit, 19);
  EXPECT_EQ(b.lastSelectedTile, striped);
  EXPECT_EQ(b.lastSelectedTileX, 0);
  EXPECT_EQ(b.lastOtherSelectedTile, red);
  EXPECT_TRUE(std::find(f.recorder.sounds.begin(), f.recorder.sounds.end(), "Error") == f.recorder.sounds.end());
  EXPECT_NEAR(RunUntilSwapEnds(f), 0.15, 2.5 * kFrame);
}

// --- Double taps ---

struct Tap {
  int x, y;
};
// The press and the release take a frame each, so the second press comes framesBetween + 2 frames
// after the first. When secondAt is given, the second press goes to that point instead of the
// first cell. The pointer is left down at the end.
void DoubleTap(BoardFixture& f, Tap first, int framesBetween, Engine::Vec2* secondAt = nullptr) {
  f.Press(first.x, first.y);
  f.Frames(1);
  f.Release(first.x, first.y);
  f.Frames(1);
  f.Frames(framesBetween);
  if (secondAt)
    f.PressAt(*secondAt);
  else
    f.Press(first.x, first.y);
  f.Frames(1);
}

TEST(DoubleTap, OnAStripedOrWrappedCandyFiresAndSpendsOneMove) {
  for (const char* board : {"R h B / Y B Y / B Y B", "R w B / Y B Y / B Y B"}) {
    BoardFixture f(MakeLevel(board));
    DoubleTap(f, {1, 0}, 20);  // the second press 22 frames (0.37 s) after the first
    // Exactly one entry is expected, so the two presses together cost one move, from 20 to 19.
    EXPECT_EQ(f.recorder.limits, std::vector<int>{19}) << board;
    EXPECT_EQ(f.board->selectedTile, nullptr);
    EXPECT_FALSE(f.board->doubleTapFirstTap || f.board->doubleTapSecondTap);
  }
}

TEST(DoubleTap, OnOtherPiecesDoesNothingAndSpendsNothing) {
  for (Tap t : {Tap{0, 0}, Tap{1, 0}, Tap{2, 0}}) {  // candy, colour bomb, cherry
    BoardFixture f(MakeLevel("R * c / Y B Y / B Y B"));
    const std::string before = Picture(*f.board);
    // Three frames between put the second press five frames, about 0.08 s, after the first. That
    // is well inside the dead zone, so the kind of piece is what prevents any effect.
    DoubleTap(f, t, 3);
    EXPECT_TRUE(f.recorder.limits.empty());
    EXPECT_EQ(f.board->selectedTile, nullptr);  // cleared in every case
    EXPECT_EQ(Picture(*f.board), before);
  }
}

TEST(DoubleTap, TheSecondPressMustComeWithinTheDeadZone) {
  BoardFixture f(MakeLevel("R h B / Y B Y / B Y B"));
  DoubleTap(f, {1, 0}, 24);  // 26 frames: 0.43 s > 0.4 s
  EXPECT_TRUE(f.recorder.limits.empty());
  // The late press is not thrown away: it selects the candy again and begins a new pair, so only
  // the first-tap flag is up.
  EXPECT_EQ(f.board->selectedTile, f.At(1, 0));  // a fresh first tap
  EXPECT_TRUE(f.board->doubleTapFirstTap);
  EXPECT_FALSE(f.board->doubleTapSecondTap);
}

TEST(DoubleTap, ASecondPressThatMissesEveryPieceActsOnTheFirstSelection) {
  BoardFixture f(MakeLevel("R h B / Y B Y / B Y B"));
  // A point where no piece stands. The second press need not hit the candy again, since the
  // selection made by the first one decides what fires.
  Engine::Vec2 corner{5, 5};
  DoubleTap(f, {1, 0}, 3, &corner);
  EXPECT_EQ(f.recorder.limits, std::vector<int>{19});
}

TEST(DoubleTap, TheTutorialCanVetoIt) {
  BoardFixture f(MakeLevel("R h B / Y B Y / B Y B"));
  f.recorder.allowDoubleClick = false;
  // The same taps fire the candy when they are allowed, so an untouched grid and an unspent move
  // come from the veto alone.
  DoubleTap(f, {1, 0}, 3);
  EXPECT_TRUE(f.recorder.limits.empty());
  EXPECT_EQ(Picture(*f.board), "R h B / Y B Y / B Y B");
}

TEST(Input, ASelectionWhosePieceLeftTheBoardIsDropped) {
  BoardFixture f(MakeLevel("R h B / Y B Y / B Y B"));
  GameBoard& b = *f.board;
  f.Press(1, 0);
  f.Frames(1);
  ASSERT_EQ(b.selectedTile, f.At(1, 0));
  // Only the grid entry is cleared; selectedTile still points to the piece. The board has to
  // notice within the next frame that the selected piece is no longer in its cell.
  b.tiles[1] = nullptr;  // taken off the board by something else (a booster, a reshuffle)
  f.Frames(1);
  EXPECT_EQ(b.selectedTile, nullptr);
}

}  // namespace

namespace {

TEST(BoardScene, BuildsCameraAndBoardAndRoutesTouches) {
  Engine::Runtime rt;
  std::string error;
  BoardTest::BoardSceneOptions options;
  options.level = 51;  // plays the layout of level 21
  GameBoard* board = CreateBoardScene(rt.SceneRoot(), options, error);
  ASSERT_TRUE(board) << error;
  // The level keeps the number that was asked for, although its layout is borrowed from level 21.
  EXPECT_EQ(board->level->id, 51);
  ASSERT_TRUE(rt.SceneRoot().Find("Main Camera"));
  ASSERT_TRUE(rt.SceneRoot().Find("BoardHost"));
  EXPECT_EQ(Engine::Camera::Main(), rt.SceneRoot().Find("Main Camera")->GetComponent<Engine::Camera>());

  // A press on a selectable piece selects it through the host's per-frame routing.
  for (int i = 0; i < board->CellCount(); ++i) {
    Tile* t = board->GetTile(i);
    if (!t || IsSpecialBlock(t) || board->level->ElementAt(i) == ElementType::Ice) continue;
    // The pointer works in screen coordinates, so the cell's world position goes through the
    // camera. A mismatch between the camera and the board would show up here as a wrong or missing
    // selection.
    rt.GetInput().PointerDown(Engine::Camera::Main()->WorldToScreen(board->tilePositions[i]));
    rt.Frame();
    EXPECT_EQ(board->selectedTile, t);
    break;
  }
}

TEST(BoardScene, ALevelThatFailsToLoadLeavesNothingBehind) {
  Engine::Runtime rt;
  std::string error;
  BoardTest::BoardSceneOptions options;
  options.levelFile = "/nonexistent/level.json";
  EXPECT_EQ(CreateBoardScene(rt.SceneRoot(), options, error), nullptr);
  // The error has to name the path that could not be loaded, and a failed build must leave the
  // scene root without children.
  EXPECT_NE(error.find("/nonexistent/level.json"), std::string::npos);
  EXPECT_EQ(rt.SceneRoot().ChildCount(), 0u);

  auto bad = BoardTest::MakeLevel("R G");
  // Two cells were parsed, but a width of 3 calls for three in the single row. The mismatch must
  // be reported as an error before anything is added to the scene.
  bad->width = 3;
  EXPECT_EQ(CreateBoardScene(rt.SceneRoot(), std::move(bad), std::make_unique<GameConfiguration>(), {}, error),
            nullptr);
  EXPECT_NE(error.find("tiles: 2 cells"), std::string::npos) << error;
  EXPECT_EQ(rt.SceneRoot().ChildCount(), 0u);
}

}  // namespace
