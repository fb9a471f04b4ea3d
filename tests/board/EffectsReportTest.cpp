// What the board tells the HUD for its effects: one score number per match at the match's centre
// with the points the match scored, every counted piece where it stood, and nothing at all while
// nobody watches (effects off), with the game played the same either way.
#include <gtest/gtest.h>

#include "PieceHelpers.h"

namespace {

using namespace BoardTest;

struct EffectsRecorder : Recorder {
  struct Popup {
    int points, color, scoreThen;
    Engine::Vec3 centre;
  };
  std::vector<Popup> popups;
  std::vector<std::pair<CollectedPiece, Engine::Vec3>> collected;
  const GameBoard* board = nullptr;
  void ShowScorePopup(int points, Engine::Vec3 centre, int color) override {
    popups.push_back({points, color, board->gameState.score, centre});
  }
  void ShowCollected(CollectedPiece piece, Engine::Vec3 position) override { collected.push_back({piece, position}); }
};

// Dragging the red of the middle row up makes the top row red; nothing else matches.
constexpr const char* kRedRow = "R R G Y / Y B R G / G Y B B";

struct Watched {
  explicit Watched(bool effects)
      : f(MakeLevel(kRedRow, {CandyColor::Blue, CandyColor::Green, CandyColor::Yellow}), 7, ScoringConfig()) {
    rec.board = f.board;
    f.board->gameUi = &rec;
    f.board->fxPool->showEffects = effects;
  }
  void PlayTheRedRow() {
    ASSERT_TRUE(f.board->RequestSwap(2, 1, 2, 0));
    f.board->Settle();
  }
  BoardFixture f;
  EffectsRecorder rec;
};

TEST(EffectsReport, AMatchShowsItsPointsAtItsCentreAndEveryPieceItCounted) {
  Watched w(true);
  const std::vector<Engine::Vec3> cells = {w.f.board->tilePositions[0], w.f.board->tilePositions[1],
                                           w.f.board->tilePositions[2]};
  w.PlayTheRedRow();

  ASSERT_FALSE(w.rec.popups.empty());
  const auto& first = w.rec.popups.front();
  EXPECT_EQ(first.points, 30) << "three candies at 10";
  EXPECT_EQ(first.scoreThen, 30) << "the number is what the match added";
  EXPECT_EQ(first.color, static_cast<int>(CandyColor::Red));
  const Engine::Vec3 centre = (cells[0] + cells[1] + cells[2]) * (1.0f / 3);
  EXPECT_NEAR(first.centre.x, centre.x, 1e-4);
  EXPECT_NEAR(first.centre.y, centre.y, 1e-4);

  ASSERT_GE(w.rec.collected.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(w.rec.collected[i].first.kind, CollectedPiece::Kind::Candy);
    EXPECT_EQ(w.rec.collected[i].first.value, static_cast<int>(CandyColor::Red));
    EXPECT_NEAR(w.rec.collected[i].second.x, cells[i].x, 1e-4) << i;
    EXPECT_NEAR(w.rec.collected[i].second.y, cells[i].y, 1e-4) << i;
  }
  // Cascades add numbers of their own; together they are the score.
  int shown = 0;
  for (const auto& p : w.rec.popups) shown += p.points;
  EXPECT_EQ(shown, w.f.board->gameState.score);
}

TEST(EffectsReport, EffectsOffAsksForNothingAndPlaysTheSameGame) {
  Watched on(true), off(false);
  on.PlayTheRedRow();
  off.PlayTheRedRow();
  EXPECT_TRUE(off.rec.popups.empty());
  EXPECT_TRUE(off.rec.collected.empty());
  EXPECT_FALSE(on.rec.popups.empty());
  EXPECT_EQ(on.f.board->BoardHash(), off.f.board->BoardHash());
  EXPECT_EQ(on.f.board->gameState.score, off.f.board->gameState.score);
}

}  // namespace
