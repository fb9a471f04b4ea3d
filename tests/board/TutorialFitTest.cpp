// The tutorial scripts of levels 1-4, 6, 8, 11 and 13 name fixed cells of the packaged layouts. This
// plays each script's taught moves on the real level file with a fixed seed and checks that every
// cell a step raises holds a piece when the step is shown and that every taught swap is a move the
// board accepts (a listed swap or a combo) and every taught double tap hits a striped or wrapped
// candy.
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "board/PuzzleMatchManager.h"
#include "board/Utils.h"

namespace BoardTest {
namespace {

enum class Action { Swap, DoubleTap, TapLayer };

struct GuideStep {
  const char* name;
  Action action;
  int from = -1, to = -1;  // swap: the hand moves from `from` to `to`; double tap: `from`
  std::vector<int> raised;
  bool delayed = false;  // shown 0.8 s after the previous step's action
};

std::vector<int> Range(int a, int b) {
  std::vector<int> out;
  for (int i = a; i <= b; ++i) out.push_back(i);
  return out;
}
std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Script {
  int level;
  std::vector<GuideStep> steps;
};
void PrintTo(const Script& s, std::ostream* os) { *os << "level " << s.level; }

const std::vector<Script>& Scripts() {
  static const std::vector<Script> scripts = {
      {1,
       {{"Match1", Action::Swap, 30, 29, {21, 29, 30, 37}}, {"Match2", Action::Swap, 26, 18, {17, 18, 19, 26}, true}}},
      {2,
       {{"Tool1", Action::Swap, 27, 28, {22, 27, 28, 34, 40}},
        {"Tool2", Action::Swap, 40, 41, {40, 41}, true},
        {"Tool3", Action::Swap, 31, 37, {31, 36, 37, 38, 39}, true},
        {"Tool4", Action::DoubleTap, 37, -1, {37}, true}}},
      {3,
       {{"Balloon1", Action::Swap, 14, 21, {14, 21, 22, 23, 28, 35}},
        {"Balloon2", Action::Swap, 35, 28, {35, 28}, true},
        {"Balloon3", Action::Swap, 38, 39, {32, 38, 39, 40, 41, 46}, true},
        {"Balloon4", Action::DoubleTap, 46, -1, {46}, true}}},
      {4,
       {{"Flower1", Action::Swap, 32, 38, {32, 36, 37, 38, 39, 40}},
        {"Flower2", Action::Swap, 38, 44, {38, 44}, true}}},
      {6,
       {{"Leaf1", Action::TapLayer, -1, -1, Join({Range(25, 30), Range(33, 38), Range(41, 46)})},
        {"Leaf2", Action::Swap, 37, 38, {30, 37, 38, 46}}}},
      {8,
       {{"MagicHat1", Action::TapLayer, -1, -1,
         Join({Range(18, 21), Range(26, 29), Range(34, 37), Range(42, 45), Range(50, 53)})},
        {"MagicHat2", Action::Swap, 5, 13, {5, 11, 12, 13, 19, 20, 21}}}},
      {11,
       {{"CollectionOne1", Action::TapLayer, -1, -1, {3}},
        {"CollectionOne2", Action::TapLayer, -1, -1, Range(42, 48)}}},
      {13,
       {{"CollectionTwo1", Action::TapLayer, -1, -1, {2, 4}},
        {"CollectionTwo2", Action::TapLayer, -1, -1, Range(56, 62)}}},
  };
  return scripts;
}

class TutorialFit : public ::testing::TestWithParam<Script> {};

TEST_P(TutorialFit, EveryStepFitsThePackagedLayout) {
  const Script& script = GetParam();
  PuzzleMatchManager::Instance().startDashBooster = StartDashBoosterType::None;
  std::string error;
  auto level = Utils::LoadLevel(script.level, error);
  ASSERT_TRUE(level) << error;
  auto config = PuzzleMatchManager::LoadGameConfiguration(error);
  ASSERT_TRUE(config) << error;
  BoardFixture f(std::move(level), 20261223, std::move(config));
  ASSERT_TRUE(f.board);
  const int w = f.board->Width();

  auto raisedHoldPieces = [&](const GuideStep& step) {
    for (int idx : step.raised)
      EXPECT_NE(f.board->GetTile(idx), nullptr) << step.name << ": raised cell " << idx << " holds no piece";
  };

  for (size_t i = 0; i < script.steps.size(); ++i) {
    const GuideStep& step = script.steps[i];
    SCOPED_TRACE(step.name);
    if (!step.delayed) raisedHoldPieces(step);
    // The player acts once the board is still.
    ASSERT_TRUE(f.board->Settle());
    switch (step.action) {
      case Action::TapLayer:
        break;
      case Action::DoubleTap: {
        Tile* t = f.board->GetTile(step.from);
        ASSERT_TRUE(IsStriped(t) || IsWrapped(t)) << "cell " << step.from << " holds " << Letter(t);
        ASSERT_TRUE(f.board->RequestDoubleTap(step.from % w, step.from / w));
        break;
      }
      case Action::Swap: {
        Tile* dragged = f.board->GetTile(step.from);
        Tile* target = f.board->GetTile(step.to);
        ASSERT_TRUE(dragged && target) << "cells " << step.from << ", " << step.to;
        bool listed = false;
        for (const Swap& s : f.board->possibleSwaps)
          listed = listed || (s.tileA == dragged && s.tileB == target) || (s.tileA == target && s.tileB == dragged);
        const bool combo = f.board->comboDetector.GetCombo(target, dragged) != nullptr;
        EXPECT_TRUE(listed || combo) << "the taught swap " << step.from << " -> " << step.to << " makes no match on\n"
                                     << Picture(*f.board);
        const int before = f.board->currentLimit;
        ASSERT_TRUE(f.board->RequestSwap(step.from % w, step.from / w, step.to % w, step.to / w));
        EXPECT_EQ(f.board->currentLimit, before - 1) << "a valid swap spends its move";
        break;
      }
    }
    // A delayed next step is raised 0.8 s after this action, while the board may still move.
    if (i + 1 < script.steps.size() && script.steps[i + 1].delayed) {
      f.rt.RunFor(0.8);
      raisedHoldPieces(script.steps[i + 1]);
    }
  }
  EXPECT_TRUE(f.board->Settle());
}

INSTANTIATE_TEST_SUITE_P(Levels, TutorialFit, ::testing::ValuesIn(Scripts()),
                         [](const ::testing::TestParamInfo<Script>& param) {
                           return "Level" + std::to_string(param.param.level);
                         });

}  // namespace
}  // namespace BoardTest
