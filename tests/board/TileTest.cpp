// The kind bits a piece carries give the same answers as dynamic_cast, for every piece the pools
// hand out and for every piece class made directly.
#include <gtest/gtest.h>

#include "BoardFixture.h"

namespace {

using namespace BoardTest;

// Both tests pass their pieces as base pointers to one helper, which compares each kind bit with
// the cast to the class of that name. It checks the "no" answers as well as the "yes" ones, so a
// bit too many fails just like a missing one. A class that derives from another piece class must
// therefore carry its base's kind too, since dynamic_cast succeeds for bases.
void ExpectKindsMatchClasses(const Tile* t, const std::string& what) {
  EXPECT_EQ(t->Is(TileKind::Candy), dynamic_cast<const Candy*>(t) != nullptr) << what;
  EXPECT_EQ(t->Is(TileKind::StripedCandy), dynamic_cast<const StripedCandy*>(t) != nullptr) << what;
  EXPECT_EQ(t->Is(TileKind::WrappedCandy), dynamic_cast<const WrappedCandy*>(t) != nullptr) << what;
  EXPECT_EQ(t->Is(TileKind::ColorBomb), dynamic_cast<const ColorBomb*>(t) != nullptr) << what;
  EXPECT_EQ(t->Is(TileKind::SpecialBlock), dynamic_cast<const SpecialBlock*>(t) != nullptr) << what;
  EXPECT_EQ(t->Is(TileKind::Marshmallow), dynamic_cast<const Marshmallow*>(t) != nullptr) << what;
  EXPECT_EQ(t->Is(TileKind::Chocolate), dynamic_cast<const Chocolate*>(t) != nullptr) << what;
  EXPECT_EQ(t->Is(TileKind::Unbreakable), dynamic_cast<const Unbreakable*>(t) != nullptr) << what;
  EXPECT_EQ(t->Is(TileKind::Collectable), dynamic_cast<const Collectable*>(t) != nullptr) << what;
}

TEST(TileKinds, PooledPiecesAnswerAsTheirClasses) {
  BoardFixture f(MakeLevel("R G B O P Y / h v w * M M2 / X U c m R G"));
  int pieces = 0;
  for (const Tile* t : f.board->tiles) {
    // The helper dereferences the piece, so an empty cell has to end the test here.
    ASSERT_TRUE(t);
    ExpectKindsMatchClasses(t, t->GetNode()->Name());
    ++pieces;
  }
  // Three rows of six letters, 3 x 6 = 18, so the loop cannot pass by visiting too few cells.
  EXPECT_EQ(pieces, 18);
  // The helpers take a null piece and answer no; one yes among the three fails the check.
  EXPECT_FALSE(IsCandy(nullptr) || IsChocolate(nullptr) || AsCandy(static_cast<Tile*>(nullptr)));
}

TEST(TileKinds, EveryPieceClassMadeDirectly) {
  Engine::Node root{"Root"};
  // No pool or board touches these pieces, so their bits must come from the class itself. A new
  // piece class needs an entry here and a line in the helper.
  const Tile* made[] = {
      root.CreateChild("a")->AddComponent<Candy>(),        root.CreateChild("b")->AddComponent<StripedCandy>(),
      root.CreateChild("c")->AddComponent<WrappedCandy>(), root.CreateChild("d")->AddComponent<ColorBomb>(),
      root.CreateChild("e")->AddComponent<SpecialBlock>(), root.CreateChild("f")->AddComponent<Marshmallow>(),
      root.CreateChild("g")->AddComponent<Chocolate>(),    root.CreateChild("h")->AddComponent<Unbreakable>(),
      root.CreateChild("i")->AddComponent<Collectable>()};
  for (const Tile* t : made) ExpectKindsMatchClasses(t, t->GetNode()->Name());
}

}  // namespace
