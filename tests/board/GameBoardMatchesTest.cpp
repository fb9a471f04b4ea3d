// Match resolution and explosions: which match earns which special candy and where it goes, the
// compliments of long cascades, element layers, special blocks next to explosions, collectables,
// colour bombs inside a chain reaction, and pieces that are gone before their turn comes.
#include <gtest/gtest.h>

#include <set>

#include "PieceHelpers.h"

namespace {

using namespace BoardTest;

struct PlayerMatchCase {
  const char* name;
  const char* board;
  int fromX, fromY, toX, toY;  // the dragged piece and the cell it is dragged onto
  int cellX, cellY;            // where the special candy must appear ("" letter: nowhere)
  const char* letter;
};
void PrintTo(const PlayerMatchCase& c, std::ostream* os) { *os << c.name; }

class PlayerMatch : public ::testing::TestWithParam<PlayerMatchCase> {};

TEST_P(PlayerMatch, EarnsItsSpecialCandyWhereTheDraggedCandyLanded) {
  const PlayerMatchCase& c = GetParam();
  BoardFixture f(MakeLevel(
      c.board, {CandyColor::Red, CandyColor::Green, CandyColor::Blue, CandyColor::Yellow, CandyColor::Orange}));
  GameBoard& b = *f.board;
  std::string seen;
  int specials = -1;
  b.onPlayerSwapResolved = [&](bool matched) {
    EXPECT_TRUE(matched);
    seen = Letter(b.GetTile(c.cellX, c.cellY));
    specials = Count(b, IsSpecialCandy);
  };
  ASSERT_TRUE(b.RequestSwap(c.fromX, c.fromY, c.toX, c.toY));
  ASSERT_TRUE(f.rt.RunUntil([&] { return specials >= 0; }, 120));
  if (std::string(c.letter).empty()) {
    EXPECT_EQ(specials, 0);
  } else {
    EXPECT_EQ(seen, c.letter);
    EXPECT_EQ(specials, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Board, PlayerMatch,
    ::testing::Values(
        // A vertical line of four: horizontal stripes.
        PlayerMatchCase{"VerticalFour", "R G B Y G / R B Y G B / G R B Y G / R Y G B Y", 1, 2, 0, 2, 0, 2, "h"},
        // A horizontal line of four: vertical stripes.
        PlayerMatchCase{"HorizontalFour", "R R G R / B G R B / G B Y G", 2, 1, 2, 0, 2, 0, "v"},
        PlayerMatchCase{"LineOfFive", "R R G R R / B G R B Y / G B Y G B", 2, 1, 2, 0, 2, 0, "*"},
        // An L of five with its corner where the dragged candy lands.
        PlayerMatchCase{"LShapeOfFive", "B G Y B / R Y R R / G R B G / Y R G B", 0, 1, 1, 1, 1, 1, "w"},
        // The swap makes green three; the orange four was there before and holds neither piece.
        PlayerMatchCase{"LineWithNeitherSwappedPiece", "G R G G / B Y B Y / Y B Y B / O O O O", 1, 0, 0, 0, 0, 0, ""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(MatchResolution, ACascadeFourPlacesItsStripedCandyOnARandomCellOfTheMatch) {
  std::set<int> cells;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    BoardFixture f(MakeLevel("R R R R / G B Y G / B Y G B"), seed);
    ASSERT_TRUE(f.board->HandleMatches(false));
    int found = 0;
    for (int x = 0; x < 4; ++x)
      if (IsStriped(f.At(x, 0))) {
        EXPECT_EQ(Letter(f.At(x, 0)), "v");
        cells.insert(x);
        ++found;
      }
    EXPECT_EQ(found, 1);
  }
  EXPECT_GE(cells.size(), 2u);
}

TEST(MatchResolution, NothingToResolveAnswersFalseAndStartsNoPass) {
  BoardFixture f(MakeLevel("R G B / G B R / B R G"));
  EXPECT_FALSE(f.board->HandleMatches(false));
  EXPECT_FALSE(f.board->inputLocked);
}

TEST(MatchResolution, ComplimentsOnTheSecondFourthAndSixthCascadeOnly) {
  BoardFixture f(MakeLevel("R R R / G B Y / B Y G"));
  SceneRecorder scene;
  f.board->gameScene = &scene;
  std::vector<size_t> shownAfter;
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(f.board->HandleMatches(false));
    shownAfter.push_back(scene.compliments.size());
    for (int x = 0; x < 3; ++x) PutCandy(*f.board, x, 0, CandyColor::Red);
  }
  EXPECT_EQ(shownAfter, (std::vector<size_t>{0, 1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(scene.compliments,
            (std::vector<ComplimentType>{ComplimentType::Good, ComplimentType::Super, ComplimentType::Yummy}));
  // A player match starts the count again.
  ASSERT_TRUE(f.board->HandleMatches(true));
  EXPECT_EQ(f.board->consecutiveCascades, 0);
}

TEST(Explosions, MarshmallowLayersGoOnlyWhenNoSpecialCandyStartedTheExplosion) {
  for (bool special : {false, true}) {
    SCOPED_TRACE(special ? "started by a special candy" : "started by a match");
    BoardFixture f(MakeLevel("R G B / Y M2 O"));
    GameBoard& b = *f.board;
    auto* m = dynamic_cast<Marshmallow*>(f.At(1, 1));
    ASSERT_NE(m, nullptr);
    b.ExplodeTile(f.At(0, 1), special);
    b.ExplodeTile(f.At(2, 1), special);
    b.ExplodeTile(f.At(1, 0), special);
    if (special) {
      EXPECT_EQ(f.At(1, 1), m);
      EXPECT_EQ(m->Step(), 2);
      EXPECT_EQ(b.gameState.collectedSpecialBlocks[SpecialBlockType::Marshmallow], 0);
    } else {
      // Two extra layers: three hits.
      EXPECT_EQ(f.At(1, 1), nullptr);
      EXPECT_EQ(b.gameState.collectedSpecialBlocks[SpecialBlockType::Marshmallow], 1);
      EXPECT_EQ(std::count(f.recorder.sounds.begin(), f.recorder.sounds.end(), "Marshmallow"), 3);
    }
  }
}

TEST(Explosions, AColourBombOriginAlwaysDamagesNeighbouringMarshmallows) {
  BoardFixture f(MakeLevel("G R G / * M1 B / G Y R"));
  auto* m = dynamic_cast<Marshmallow*>(f.At(1, 1));
  f.board->ExplodeTile(f.At(0, 1), true);  // as if reached by a special candy
  EXPECT_EQ(m->Step(), 0);
  // Green was the most frequent colour; its three candies and the bomb are gone.
  EXPECT_EQ(Picture(*f.board), ". R . / . M B / . Y R");
}

TEST(Explosions, AStripeHittingAMarshmallowDirectlyTakesALayerEvenFromASpecialCandy) {
  BoardFixture f(MakeLevel("h M2 R / G B Y"));
  f.board->ExplodeTile(f.At(0, 0), true);
  auto* m = dynamic_cast<Marshmallow*>(f.At(1, 0));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Step(), 1);
  EXPECT_EQ(Picture(*f.board), ". M . / G B Y");
}

TEST(Explosions, SyrupTwoNeedsTwoHitsCountedAsSyrupTwoThenSyrupOne) {
  BoardFixture f(MakeLevel("R[Syrup2] G B / G B R"), 7, ScoringConfig());
  GameBoard& b = *f.board;
  b.ExplodeTile(f.At(0, 0), false);
  EXPECT_EQ(b.gameState.collectedElements[ElementType::Syrup2], 1);
  EXPECT_EQ(b.gameState.collectedElements[ElementType::Syrup1], 0);
  EXPECT_EQ(b.level->ElementAt(0), ElementType::Syrup1);
  EXPECT_EQ(b.syrups2[0], nullptr);
  ASSERT_NE(b.syrups1[0], nullptr);
  EXPECT_EQ(b.gameState.score, 20);  // the candy and the layer

  PutCandy(b, 0, 0, CandyColor::Red);
  b.ExplodeTile(f.At(0, 0), false);
  EXPECT_EQ(b.gameState.collectedElements[ElementType::Syrup1], 1);
  EXPECT_EQ(b.level->ElementAt(0), ElementType::None);
  EXPECT_EQ(b.syrups1[0], nullptr);
  EXPECT_EQ(b.gameState.score, 40);
  EXPECT_EQ(std::count(f.recorder.sounds.begin(), f.recorder.sounds.end(), "Syrup"), 2);
}

TEST(Explosions, EachElementLosesOneLayerWithItsSound) {
  BoardFixture f(MakeLevel("R[Honey] G[Ice] B[Syrup1] / G B R"));
  GameBoard& b = *f.board;
  for (int x = 0; x < 3; ++x) b.ExplodeTile(f.At(x, 0), false);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(b.level->ElementAt(x), ElementType::None);
  EXPECT_EQ(b.honeys[0], nullptr);
  EXPECT_EQ(b.ices[1], nullptr);
  EXPECT_EQ(b.syrups1[2], nullptr);
  for (const char* s : {"Honey", "Ice", "Syrup"})
    EXPECT_NE(std::find(f.recorder.sounds.begin(), f.recorder.sounds.end(), s), f.recorder.sounds.end()) << s;
  EXPECT_EQ(b.gameState.collectedElements[ElementType::Honey], 1);
  EXPECT_EQ(b.gameState.collectedElements[ElementType::Ice], 1);
}

TEST(Explosions, APieceScoresOnceWhenTheExplosionEnds) {
  BoardFixture f(MakeLevel("h R G B / Y G B R"), 7, ScoringConfig());
  std::vector<int> scores;
  struct Ui : IGameUi {
    std::vector<int>* out;
    void SetScore(int s) override { out->push_back(s); }
  } ui;
  ui.out = &scores;
  f.board->gameUi = &ui;
  f.board->ExplodeTile(f.At(0, 0), true);
  // One sum for the striped candy (50) and its three candies (10 each).
  EXPECT_EQ(scores, std::vector<int>{80});
}

TEST(Explosions, CollectablesAndUnbreakableBlocksSurviveEveryExplosion) {
  BoardFixture f(MakeLevel("h c U R / G B Y G / B Y m B"));
  GameBoard& b = *f.board;
  b.ExplodeTile(f.At(0, 0), true);
  EXPECT_EQ(Picture(b), ". c U . / G B Y G / B Y m B");
  // The bomb booster's block holds the watermelon: it stays too.
  b.ExplodeTileViaBooster(f.At(2, 2));
  EXPECT_TRUE(IsCollectable(f.At(2, 2)));
  EXPECT_EQ(b.gameState.collectedCollectables[CollectableType::Watermelon], 0);
}

TEST(Explosions, BoosterExplosionsScoreButDoNotCountCandies) {
  BoardFixture f(MakeLevel("R G B / Y O R"), 7, ScoringConfig());
  GameBoard& b = *f.board;
  b.ExplodeTileViaBooster(f.At(0, 0));
  EXPECT_EQ(f.At(0, 0), nullptr);
  EXPECT_EQ(b.gameState.score, 10);
  EXPECT_EQ(b.gameState.collectedCandies[CandyColor::Red], 0);
  b.ExplodeTile(f.At(2, 1), false);
  EXPECT_EQ(b.gameState.collectedCandies[CandyColor::Red], 1);
}

TEST(Explosions, AColourBombReachedByAStripeClearsItsOwnColour) {
  BoardFixture f(MakeLevel("G Y G Y G / h R * B O / G B G B Y"));
  f.board->ExplodeTile(f.At(0, 1), true);
  // The stripe took its row; the bomb then took green, the most frequent colour.
  EXPECT_EQ(Picture(*f.board), ". Y . Y . / . . . . . / . B . B Y");
}

TEST(Explosions, TwoColourBombsThatReachEachOtherThroughStripesEachGoOffOnce) {
  // Coloured stripes take part in the bombs' colour choice, so each bomb's chain reaches the other.
  BoardFixture f(MakeLevel("G B G"));
  BoardSceneOptions options;
  options.startGame = false;
  options.pieces.stripedColor = CandyColor::Red;
  std::string error;
  GameBoard* b = f.BuildBoard(MakeLevel("h * R / h * R"), std::make_unique<GameConfiguration>(), options, error);
  ASSERT_NE(b, nullptr) << error;
  b->soundManager = &f.recorder;
  b->ExplodeTile(b->GetTile(0, 0), true);
  EXPECT_EQ(Picture(*b), ". . . / . . .");
}

TEST(Explosions, DestroyingTheLastChocolateIsReported) {
  BoardFixture f(MakeLevel("R X G / B Y B"));
  GameBoard& b = *f.board;
  b.ExplodeTile(f.At(0, 0), false);
  EXPECT_EQ(f.At(1, 0), nullptr);
  EXPECT_TRUE(b.explodedChocolate);
  EXPECT_TRUE(b.gameState.destroyedAllChocolates);
  EXPECT_EQ(b.gameState.collectedSpecialBlocks[SpecialBlockType::Chocolate], 1);
}

TEST(Explosions, APieceThatIsGoneExplodesNothingAtItsOldCell) {
  BoardFixture f(MakeLevel("R G B / Y O R"));
  GameBoard& b = *f.board;
  Tile* red = f.At(0, 0);
  b.ExplodeTile(red, false);
  Tile* newcomer = PutCandy(b, 0, 0, CandyColor::Green);
  b.ExplodeTile(red, false);  // a later match still lists the red one
  EXPECT_EQ(f.At(0, 0), newcomer);
  b.ExplodeTileNonRecursive(red);
  EXPECT_EQ(f.At(0, 0), newcomer);
}

}  // namespace

// A board laid out again with a level of another shape but as many cells around its border (9 x 8,
// then 8 x 9) finds the swaps a fresh board of that level finds: nothing of the first grid's
// layout is left in the search's border.
TEST(PossibleSwaps, ALevelOfAnotherShapeFindsWhatAFreshBoardFinds) {
  const char* wide =
      "R G B Y R G B Y R / G B Y R G B Y R G / B Y R G B Y R G B / Y R G B Y R G B Y /"
      "R G B Y R G B Y R / G B Y R G B Y R G / B Y R G B Y R G B / Y R G B Y R G B Y";
  const char* tall =
      "R R G B Y G B Y / B G Y R G B R R / Y B R G R Y B G / G Y B R Y G R B / R B G Y B R G Y /"
      "B G Y B G Y B R / Y R B Y R G Y G / G B R G Y R B Y / B Y G R B Y R G";
  auto cells = [](const GameBoard& b) {
    std::vector<std::array<int, 4>> out;
    for (const Swap& s : b.possibleSwaps) out.push_back({s.tileA->x, s.tileA->y, s.tileB->x, s.tileB->y});
    std::sort(out.begin(), out.end());
    return out;
  };
  BoardFixture fresh(MakeLevel(tall));
  BoardFixture reused(MakeLevel(wide));
  std::string error;
  ASSERT_TRUE(reused.board->ResetLevelData(MakeLevel(tall), &error)) << error;
  EXPECT_FALSE(cells(*fresh.board).empty());
  EXPECT_EQ(cells(*reused.board), cells(*fresh.board));
}
