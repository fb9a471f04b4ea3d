// Laying out a level, the pools, and the creation operations.
#include <gtest/gtest.h>

#include <set>

#include "BoardFixture.h"
#include "board/Utils.h"
#include "engine/SpriteRenderer.h"

namespace {

using namespace BoardTest;

// Each cell that isn't a hole owns one background, light or dark, so callers compare this sum with
// the number of cells minus the holes.
int ActiveBackgrounds(const GameBoard& b) {
  return b.tilePool->lightBgPool->ActiveNum() + b.tilePool->darkBgPool->ActiveNum();
}
int Order(Engine::Node* n) { return n->GetComponent<Engine::SpriteRenderer>()->sortingOrder; }

TEST(BoardSetup, CellsAreMeasuredFromTheBackgroundArtAndCentred) {
  BoardFixture f(MakeLevel("R G B / G B R"));
  GameBoard& b = *f.board;
  EXPECT_NEAR(b.tileW, 1.1f, 1e-5);
  // With 1.1 wide cells, three columns have their centres at -1.1, 0 and 1.1, and two rows at 0.55
  // and -0.55. Positions are stored row by row, so (2, 1) is index 2 + 1 * 3 = 5.
  EXPECT_NEAR(b.tileH, 1.1f, 1e-5);
  // Centred on x = 0 and on the board centre (y = 0 without one); y grows downwards.
  EXPECT_NEAR(b.tilePositions[0].x, -1.1f, 1e-5);
  EXPECT_NEAR(b.tilePositions[0].y, 0.55f, 1e-5);
  EXPECT_NEAR(b.tilePositions[5].x, 1.1f, 1e-5);
  EXPECT_NEAR(b.tilePositions[5].y, -0.55f, 1e-5);
  EXPECT_EQ(f.At(2, 1)->GetNode()->localPosition, b.tilePositions[5]);
  EXPECT_EQ(f.At(2, 1)->x, 2);
  EXPECT_EQ(f.At(2, 1)->y, 1);
  // The back pointer and the x and y fields must agree with the grid slot.
  EXPECT_EQ(f.At(2, 1)->board, &b);
  // Half-height (screen h / w) x 9.5 x 0.5625: 9.5 on the 720 x 1280 headless screen.
  EXPECT_NEAR(f.camera->orthographicSize, 9.5f, 1e-4);
}

TEST(BoardSetup, AOneByOneLevelSitsOnTheBoardCentre) {
  BoardFixture f(MakeLevel("G / R"));
  Engine::Node* centre = f.rt.SceneRoot().CreateChild("BoardCenter");
  centre->localPosition = {3, 2.5f, 0};
  f.board->boardCenter = centre;
  // The fixture has already laid out a board without a centre, so the centre takes effect through
  // this second layout. Only its height is used: a centre at x = 3 still gives a cell at x = 0,
  // while y follows it to 2.5.
  ASSERT_TRUE(f.board->ResetLevelData(MakeLevel("R")));
  EXPECT_EQ(f.board->tilePositions.size(), 1u);
  EXPECT_NEAR(f.board->tilePositions[0].x, 0, 1e-6);
  EXPECT_NEAR(f.board->tilePositions[0].y, 2.5f, 1e-6);
}

TEST(BoardSetup, HolesHaveNothingEmptyCellsHaveABackground) {
  BoardFixture f(MakeLevel("R _ # / . G #"));
  GameBoard& b = *f.board;
  // The list keeps a slot for all six cells, holes and empty cells included, which keeps index = x
  // + y * width valid. A null slot alone therefore can't tell a hole from an empty cell; the
  // backgrounds can.
  EXPECT_EQ(b.tiles.size(), 6u);
  EXPECT_EQ(f.At(1, 0), nullptr);
  EXPECT_EQ(f.At(2, 0), nullptr);
  EXPECT_EQ(f.At(0, 1), nullptr);
  // Six cells minus the two # holes leaves four backgrounds; the empty cells at (1, 0) and (0, 1)
  // still have theirs.
  EXPECT_EQ(ActiveBackgrounds(b), 4);
  // Dark where x + y is even: (0,0), (1,1); light at (1,0), (0,1).
  EXPECT_EQ(b.tilePool->darkBgPool->ActiveNum(), 2);
  EXPECT_EQ(b.tilePool->lightBgPool->ActiveNum(), 2);
}

TEST(BoardSetup, ElementLayersSitBehindOrInFrontOfThePiece) {
  BoardFixture f(MakeLevel("R[Honey] G[Ice] B[Syrup1] Y[Syrup2] R"));
  GameBoard& b = *f.board;
  // Each layer has its own list, indexed like the tiles and as long as the board, with null where
  // a cell lacks that layer. An ice on cell 1 is thus found at ices[1].
  for (auto* list : {&b.honeys, &b.ices, &b.syrups1, &b.syrups2}) ASSERT_EQ(list->size(), 5u);
  ASSERT_TRUE(b.honeys[0] && b.ices[1] && b.syrups1[2] && b.syrups2[3]);
  EXPECT_EQ(b.ices[0], nullptr);
  EXPECT_EQ(b.honeys[4], nullptr);
  // Pieces draw at order 0, as the last check shows, so -1 puts honey and both syrups behind the
  // piece and 1 puts ice over it.
  EXPECT_EQ(Order(b.honeys[0]), -1);
  EXPECT_EQ(Order(b.ices[1]), 1);
  EXPECT_EQ(Order(b.syrups1[2]), -1);
  EXPECT_EQ(Order(b.syrups2[3]), -1);
  EXPECT_EQ(b.ices[1]->localPosition, b.tilePositions[1]);
  EXPECT_EQ(Order(f.At(0, 0)->GetNode()), 0);
}

TEST(BoardSetup, SpecialCandyValuesPickOnlyTheKind) {
  auto level = MakeLevel("R R R R R");
  const SpecialCandyType values[] = {SpecialCandyType::GreenCandyHorizontalStriped,
                                     SpecialCandyType::PurpleCandyVerticalStriped, SpecialCandyType::BlueCandyWrapped,
                                     SpecialCandyType::OrangeCandyWrapped, SpecialCandyType::ColorBomb};
  // The plain cells from MakeLevel are swapped for special ones before the fixture takes the
  // level, because the layout runs while the fixture is built.
  for (int i = 0; i < 5; ++i) {
    auto cell = std::make_unique<SpecialCandyTile>();
    cell->type = values[i];
    level->tiles[i] = std::move(cell);
  }
  BoardFixture f(std::move(level));
  // The colour in each enum name is dropped: green horizontal becomes h, purple vertical v, and
  // blue and orange wrapped both become the same w.
  EXPECT_EQ(Picture(*f.board), "h v w w *");
  // 12 and 14 come from the same wrapped template, with its colour.
  EXPECT_EQ(f.At(2, 0)->GetNode()->GetComponent<Tilecraft::Core::PooledObject>()->pool, f.board->tilePool->wrappedPool);
  EXPECT_EQ(f.board->tilePool->wrappedPool->ActiveNum(), 2);
  EXPECT_EQ(dynamic_cast<Candy*>(f.At(2, 0))->color, dynamic_cast<Candy*>(f.At(3, 0))->color);
}

TEST(BoardSetup, BlocksAndCollectablesFromTheFile) {
  BoardFixture f(MakeLevel("M2 X U c m M"));
  EXPECT_EQ(Picture(*f.board), "M X U c m M");
  // The digit after M is the number of layers left: M2 starts at step 2, and a bare M starts at
  // step 0.
  EXPECT_EQ(dynamic_cast<Marshmallow*>(f.At(0, 0))->Step(), 2);
  EXPECT_EQ(dynamic_cast<Marshmallow*>(f.At(5, 0))->Step(), 0);
  EXPECT_FALSE(f.At(2, 0)->destructable);
  EXPECT_TRUE(f.At(1, 0)->destructable);
  EXPECT_TRUE(GameBoard::IsFixedBlock(f.At(0, 0)));
  EXPECT_FALSE(GameBoard::IsFixedBlock(f.At(3, 0)));
  // Null counts as not fixed, so a caller may pass an empty cell's tile without checking it first.
  EXPECT_FALSE(GameBoard::IsFixedBlock(nullptr));
}

TEST(BoardSetup, CollectablesOnTheBoardCountAgainstTheGoals) {
  auto level = MakeLevel("c R G / B G R");
  // Two goals for the same type are used to show that their amounts add up instead of one
  // replacing the other.
  for (int i = 0; i < 2; ++i) {
    auto goal = std::make_unique<CollectCollectableGoal>();
    goal->collectableType = CollectableType::Cherry;
    goal->amount = 3;
    level->goals.push_back(std::move(goal));
  }
  BoardFixture f(std::move(level));
  // Two goals of 3 owe 6 collectables, and the one already on the board is taken off, which leaves
  // 5. The list holds one entry per piece still owed, so duplicates are expected.
  EXPECT_EQ(f.board->eligibleCollectables.size(), 5u);
}

TEST(BoardSetup, GridAccessOutsideIsEmptyAndIgnored) {
  BoardFixture f(MakeLevel("R G / B Y"));
  GameBoard& b = *f.board;
  // Both forms of GetTile return null past either end. On this 2 x 2 board the valid indices are 0
  // to 3, so 4 is the first one outside.
  EXPECT_EQ(b.GetTile(-1, 0), nullptr);
  EXPECT_EQ(b.GetTile(2, 0), nullptr);
  EXPECT_EQ(b.GetTile(0, 2), nullptr);
  EXPECT_EQ(b.GetTile(4), nullptr);
  EXPECT_EQ(b.GetTile(-1), nullptr);
  // Writing to a cell outside the grid must do nothing. Were (5, 5) turned into an index
  // unchecked, it would be 5 + 5 * 2 = 15, far past the four slots.
  b.SetTile(f.At(0, 0), 5, 5);
  EXPECT_EQ(Picture(b), "R G / B Y");
  EXPECT_FALSE(b.SetTilesSortingOrder({0, 9}, 3));  // stops at the first empty cell
  // Cell 0 was handled before index 9 stopped the loop, and its new order stays: a false result
  // does not mean that nothing changed.
  EXPECT_EQ(Order(f.At(0, 0)->GetNode()), 3);
  b.SetSyrup1SortingOrder({500, -2}, 4);  // out-of-range children are skipped
}

TEST(BoardSetup, ResettingReturnsEveryPooledObjectFirst) {
  BoardFixture f(MakeLevel("R G B / G B R / B[Ice] R G"));
  GameBoard& b = *f.board;
  auto active = [&] {
    int n = 0;
    // Summing over every tile pool catches a leak of any kind of object, be it piece, background
    // or element layer.
    for (auto* p : b.tilePool->All()) n += p->ActiveNum();
    return n;
  };
  int before = active();
  // Nine pieces, nine backgrounds and one ice.
  EXPECT_EQ(before, 9 + 9 + 1);
  // The bomb comes from a pool that the new layout does not draw on. If the reset failed to give
  // it back, colorBombPool would still show one active object.
  b.CreateColorBomb(0, 0);
  ASSERT_TRUE(b.ResetLevelData(MakeLevel("R G B / G B R / B[Ice] R G")));
  EXPECT_EQ(active(), before);
  EXPECT_EQ(b.tilePool->colorBombPool->ActiveNum(), 0);
}

TEST(BoardSetup, ALevelThatFailsTheCheckIsRefused) {
  BoardFixture f(MakeLevel("R G"));
  auto bad = MakeLevel("R G / B Y");
  // Width and height still say 2 x 2 = 4 cells while the list now holds 3, which is the mismatch
  // the message must report.
  bad->tiles.pop_back();
  std::string error;
  EXPECT_FALSE(f.board->ResetLevelData(std::move(bad), &error));
  EXPECT_NE(error.find("tiles: 3 cells where width x height is 4"), std::string::npos) << error;
  // The shape is valid here, so the empty colour list is what gets the level refused.
  auto noColors = MakeLevel("R G", {});
  EXPECT_FALSE(f.board->ResetLevelData(std::move(noColors), &error));
  EXPECT_NE(error.find("availableColors"), std::string::npos);
}

// --- CreateTile ---

std::set<CandyColor> DrawnColors(GameBoard& b, int x, int y, int draws) {
  // Each piece goes straight back to its pool, so the neighbours that steer the draw stay the same
  // throughout. Passing false keeps collectables out, which makes the cast to Candy valid. With
  // two equally likely colours, 40 draws miss one of them with a chance of about 2 in 2^40.
  std::set<CandyColor> seen;
  for (int i = 0; i < draws; ++i) {
    Tile* t = b.CreateTile(x, y, false);
    seen.insert(dynamic_cast<Candy*>(t)->color);
    b.ReturnToPool(t);
  }
  return seen;
}

TEST(CreateTile, AvoidsAThirdInARowToTheLeftAndAbove) {
  const std::vector<CandyColor> rg = {CandyColor::Red, CandyColor::Green};
  {
    BoardFixture f(MakeLevel("R R _", rg));
    // The two reds to the left rule out Red, and Green is all that remains.
    EXPECT_EQ(DrawnColors(*f.board, 2, 0, 40), std::set<CandyColor>{CandyColor::Green});
  }
  {
    BoardFixture f(MakeLevel("G / G / _", rg));
    EXPECT_EQ(DrawnColors(*f.board, 0, 2, 40), std::set<CandyColor>{CandyColor::Red});
  }
  {
    // Striped candies count as candies of their template's colour (Purple here).
    BoardFixture f(MakeLevel("h h _", {CandyColor::Red, CandyColor::Purple}));
    EXPECT_EQ(DrawnColors(*f.board, 2, 0, 40), std::set<CandyColor>{CandyColor::Red});
  }
  {
    // Two pieces are needed: at x = 1 nothing is removed.
    BoardFixture f(MakeLevel("R _", rg));
    EXPECT_EQ(DrawnColors(*f.board, 1, 0, 40).size(), 2u);
  }
  {
    // Cells right of or below are not looked at.
    BoardFixture f(MakeLevel("_ R R", rg));
    EXPECT_EQ(DrawnColors(*f.board, 0, 0, 40).size(), 2u);
  }
}

TEST(CreateTile, WithNothingLeftToDrawFallsBackToEveryAvailableColour) {
  BoardFixture f(MakeLevel("R R _ / _ _ _", {CandyColor::Red}));
  // The pair on the left removes Red, the sole colour, and leaves nothing to draw from. A run of
  // three is then accepted rather than returning no piece.
  EXPECT_EQ(DrawnColors(*f.board, 2, 0, 5), std::set<CandyColor>{CandyColor::Red});
}

TEST(CreateTile, RandomCandyCellsDrawFromTheAvailableColours) {
  BoardFixture f(
      MakeLevel("? ? ? ? ? ? / ? ? ? ? ? ? / ? ? ? ? ? ?", {CandyColor::Orange, CandyColor::Yellow, CandyColor::Blue}));
  // Three colours are enough to avoid runs everywhere: the pair to the left can rule out one
  // colour and the pair above another, so at least one is left and the fallback isn't needed.
  for (Tile* t : f.board->tiles) {
    auto c = dynamic_cast<Candy*>(t)->color;
    EXPECT_TRUE(c == CandyColor::Orange || c == CandyColor::Yellow || c == CandyColor::Blue);
  }
  // The avoidance keeps the layout free of runs.
  EXPECT_TRUE(f.board->horizontalMatchDetector.DetectMatches(*f.board).empty());
  EXPECT_TRUE(f.board->verticalMatchDetector.DetectMatches(*f.board).empty());
}

TEST(CreateTile, CollectablesAreDrawnInTheDocumentedOrder) {
  // Replays the shared generator's draws: chance r in [0, 100), then which collectable, else the colour.
  for (int chance : {0, 40, 100}) {
    auto level = MakeLevel("_ _ / _ _", {CandyColor::Red, CandyColor::Green, CandyColor::Blue});
    level->collectableChance = chance;
    BoardFixture f(std::move(level), 99);
    GameBoard& b = *f.board;
    // The copy is taken after the layout has used the generator, so it starts at the same state as
    // the board's next draw. From here each draw by the board needs a matching one on the copy, in
    // the same order, or all later rounds disagree.
    Engine::Random replay = f.random;
    int collectables = 0;
    for (int i = 0; i < 300; ++i) {
      // Refilled each round because a spawned collectable takes its entry off the list, as the
      // size check below shows.
      b.eligibleCollectables = {CollectableType::Cherry, CollectableType::Watermelon};
      Tile* t = b.CreateTile(0, 0, true);
      // r runs from 0 to 99 and the comparison includes equality: a chance of 40 spawns for r = 0
      // to 40, 41 values in 100, and a chance of 100 spawns every time.
      bool spawns = chance >= replay.Range(0, 100);
      if (spawns) {
        int pick = replay.Range(0, 2);
        ASSERT_TRUE(IsCollectable(t));
        EXPECT_EQ(dynamic_cast<Collectable*>(t)->type,
                  pick == 0 ? CollectableType::Cherry : CollectableType::Watermelon);
        EXPECT_EQ(b.eligibleCollectables.size(), 1u);
        ++collectables;
      } else {
        // Cell (0, 0) of an empty board has no pairs beside it, so no colour is removed and the
        // index refers to the full list of three.
        int colour = replay.Range(0, 3);
        ASSERT_TRUE(IsNormalCandy(t));
        EXPECT_EQ(dynamic_cast<Candy*>(t)->color, b.level->availableColors[colour]);
      }
      b.ReturnToPool(t);
    }
    if (chance == 100) {
      EXPECT_EQ(collectables, 300);
    }
    if (chance == 0) {
      // About 3 spawns are expected in 300 draws, so 15 leaves ample room.
      EXPECT_LT(collectables, 15);  // r = 0 still spawns: about 1 in 100
    }
    // Not at set-up, and never when none is owed.
    b.eligibleCollectables.clear();
    Tile* t = b.CreateTile(0, 0, true);
    EXPECT_TRUE(IsCandy(t));
    b.ReturnToPool(t);
    b.eligibleCollectables = {CollectableType::Cherry};
    t = b.CreateTile(0, 0, false);
    EXPECT_TRUE(IsCandy(t));
    b.ReturnToPool(t);
  }
}

// --- Creation and replacement ---

TEST(CreationOperations, PlaceThePieceInItsCellWithSpawnParticles) {
  BoardFixture f(MakeLevel("R G B / G B R"));
  GameBoard& b = *f.board;
  Tile* old = f.At(1, 0);
  int spawns = b.fxPool->spawnParticlesPool->ActiveNum();
  Tile* bomb = b.CreateColorBomb(1, 0);
  EXPECT_EQ(f.At(1, 0), bomb);
  EXPECT_EQ(bomb->GetNode()->localPosition, b.tilePositions[1]);
  EXPECT_EQ(bomb->x, 1);
  // The count is compared with the one taken before the call, so effects left by the layout don't
  // matter.
  EXPECT_EQ(b.fxPool->spawnParticlesPool->ActiveNum(), spawns + 1);
  EXPECT_NE(old, bomb);
  Tile* striped = b.CreateVerticalStripedTile(2, 1, CandyColor::Red);
  EXPECT_EQ(dynamic_cast<StripedCandy*>(striped)->direction, StripeDirection::Vertical);
  EXPECT_TRUE(IsWrapped(b.CreateWrappedTile(0, 0, CandyColor::Green)));
  EXPECT_TRUE(IsStriped(b.CreateHorizontalStripedTile(0, 1, CandyColor::Blue)));
  EXPECT_TRUE(dynamic_cast<Chocolate*>(b.CreateChocolate(1, 1)));
  // Reading the calls back by cell: w at (0, 0), * at (1, 0), h at (0, 1), X for chocolate at (1,
  // 1) and v at (2, 1). The B at (2, 0) is the one piece left from the level.
  EXPECT_EQ(Picture(b), "w * B / h X v");
  // Effects go back to their pool after their lifetime.
  f.rt.RunFor(1.0);
  EXPECT_EQ(b.fxPool->spawnParticlesPool->ActiveNum(), 0);
}

TEST(ReplaceTile, PicksOnlyAmongQualifyingCellsAndGivesUpWhenThereAreNone) {
  BoardFixture f(MakeLevel("X R X / X X G"));
  GameBoard& b = *f.board;
  std::set<int> picked;
  // Two cells hold a plain candy: index 1 at (1, 0) and index 5 at (2, 1). Over 40 rounds both
  // should be picked, and no block among them.
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(b.ReplaceTile(IsNormalCandy, [&](int x, int y) {
      picked.insert(x + y * 3);
      b.CreateColorBomb(x, y);
    }));
    Tile* t = b.tiles[*picked.rbegin()];
    // Put a plain candy back so both cells keep qualifying.
    for (int idx : {1, 5})
      if (IsColorBomb(b.tiles[idx])) {
        b.ReturnToPool(b.tiles[idx]);
        // The grid slot and the position are set by hand, since CreateTile hands back a piece and
        // leaves placing it to the caller.
        b.tiles[idx] = b.CreateTile(idx % 3, idx / 3, false);
        b.tiles[idx]->GetNode()->localPosition = b.tilePositions[idx];
      }
    (void)t;
  }
  EXPECT_EQ(picked, (std::set<int>{1, 5}));

  BoardFixture blocks(MakeLevel("X U / M c"));
  bool called = false;
  // With no plain candy on the board the result is false and the callback does not run, so nothing
  // is created or replaced.
  EXPECT_FALSE(blocks.board->ReplaceTile(IsNormalCandy, [&](int, int) { called = true; }));
  EXPECT_FALSE(called);
  EXPECT_EQ(Picture(*blocks.board), "X U / M c");
}

// --- Pools ---

TEST(ObjectPoolTest, HandsOutTakesBackAndCountsOnce) {
  Engine::Runtime rt;
  Engine::Node* n = rt.SceneRoot().CreateChild("pool");
  auto* pool = n->AddComponent<Tilecraft::Core::ObjectPool>();
  pool->initialSize = 2;
  int built = 0;
  pool->builder = [&] {
    ++built;
    return std::make_unique<Engine::Node>("item");
  };
  // Initialize builds initialSize objects ahead of use. They are in store and not counted as
  // active.
  pool->Initialize();
  EXPECT_EQ(built, 2);
  EXPECT_EQ(pool->ActiveNum(), 0);
  Engine::Node* a = pool->GetObject();
  Engine::Node* b = pool->GetObject();
  Engine::Node* c = pool->GetObject();  // the stack is empty: one more is made
  EXPECT_EQ(built, 3);
  EXPECT_TRUE(a->ActiveSelf() && b->ActiveSelf() && c->ActiveSelf());
  EXPECT_EQ(pool->ActiveNum(), 3);
  pool->ReturnObject(a);
  pool->ReturnObject(a);  // twice: counted once
  EXPECT_FALSE(a->ActiveSelf());
  // Three were out and one came back. Counting the second return as well would give 1 and let the
  // number drift below the truth.
  EXPECT_EQ(pool->ActiveNum(), 2);
  // Both prebuilt nodes and the extra one are out except a, so a is the one node in store.
  EXPECT_EQ(pool->GetObject(), a);  // reused
  // Reset takes back all nodes still in use without building new ones, so built stays at 3.
  pool->Reset();
  EXPECT_EQ(pool->ActiveNum(), 0);
  EXPECT_EQ(built, 3);

  // This node was not made by a pool, so there is none to return it to and the call reports false.
  Engine::Node stray("stray");
  EXPECT_FALSE(Tilecraft::Core::ObjectPool::Return(&stray));
}

TEST(ObjectPoolTest, EffectsReturnThemselvesAfterTheirLifetime) {
  Engine::Runtime rt;
  Engine::Node* n = rt.SceneRoot().CreateChild("pool");
  auto* pool = n->AddComponent<Tilecraft::Core::ObjectPool>();
  pool->builder = [] {
    auto fx = std::make_unique<Engine::Node>("fx");
    fx->AddComponent<Tilecraft::Core::AutoKillPooled>()->time = 0.5f;
    return fx;
  };
  pool->Initialize();
  pool->GetObject();
  // The lifetime is 0.5 seconds: the effect is still out after 0.45 and back in the pool after
  // 0.55.
  rt.RunFor(0.45);
  EXPECT_EQ(pool->ActiveNum(), 1);
  rt.RunFor(0.1);
  EXPECT_EQ(pool->ActiveNum(), 0);
  // The timer restarts on the next use.
  pool->GetObject();
  // Had the first use's 0.55 seconds been kept, the effect would have expired at once; being
  // active after 0.3 shows a timer started from zero.
  rt.RunFor(0.3);
  EXPECT_EQ(pool->ActiveNum(), 1);
}

}  // namespace

namespace {

TEST(PackagedLevels, EveryLevelLaysOutWithPiecesBackgroundsAndAMove) {
  for (int n = 1; n <= 50; ++n) {
    std::string error;
    auto level = Utils::LoadLevel(n, error);
    ASSERT_TRUE(level) << error;
    // Holes and cells are counted before the level is moved into the fixture, as the local pointer
    // is empty afterwards.
    int holes = 0;
    for (auto& t : level->tiles) holes += dynamic_cast<HoleTile*>(t.get()) != nullptr;
    const int cells = level->width * level->height;
    // A fixed seed per level makes a failing layout repeat on the next run.
    BoardFixture f(std::move(level), 1000 + n);
    ASSERT_TRUE(f.board) << "level " << n;
    EXPECT_EQ(static_cast<int>(f.board->tiles.size()), cells);
    EXPECT_EQ(ActiveBackgrounds(*f.board), cells - holes) << "level " << n;
    EXPECT_FALSE(f.board->possibleSwaps.empty()) << "level " << n << " starts stuck";
  }
}

TEST(PackagedLevels, TheSameSeedLaysOutTheSameBoard) {
  std::string error;
  // Each fixture takes ownership of its level, so the same file is loaded three times.
  auto a = Utils::LoadLevel(5, error);
  auto b = Utils::LoadLevel(5, error);
  auto c = Utils::LoadLevel(5, error);
  ASSERT_TRUE(a && b && c) << error;
  BoardFixture one(std::move(a), 42), two(std::move(b), 42), other(std::move(c), 43);
  EXPECT_EQ(Picture(*one.board), Picture(*two.board));
  // A different seed must give a different board; otherwise the equality above would also pass if
  // the seed were ignored.
  EXPECT_NE(Picture(*one.board), Picture(*other.board));
}

}  // namespace
