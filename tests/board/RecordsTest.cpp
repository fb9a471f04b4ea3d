// Level and configuration records: the decoding rules, the level check, level numbers, scores.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "BoardFixture.h"
#include "board/FileUtils.h"
#include "board/GameConfiguration.h"
#include "board/Level.h"
#include "board/PuzzleMatchManager.h"
#include "board/Utils.h"

namespace {

using namespace Tilecraft::Game::Common;

// Decodes the text and then applies the level check, so a test sees one verdict for both steps.
// The decoder's messages already start with the name passed in; the check's do not, so the same
// prefix is added here. On failure the result is null and `error` says why.
std::unique_ptr<Level> DecodeLevel(const std::string& text, std::string& error) {
  auto level = FileUtils::LoadJsonData<Level>(text, "Levels/test", error);
  if (level && !ValidateLevel(*level, error)) {
    error = "Levels/test: " + error;
    level.reset();
  }
  return level;
}

// Six cells for a 3 x 2 grid, one of each form the decoder must tell apart, with enum values given
// both by name and by number (14). The refusal cases edit this text by exact search, so a change
// in its spelling or spacing must be repeated there. The unknown member "editorNote" must not
// cause a refusal.
const char* kSmallLevel = R"({
  "id": 3, "width": 3, "height": 2, "limitType": "Time", "limit": 90,
  "tiles": [
    {"$type": "Tilecraft.Game.Common.CandyTile", "type": "RedCandy", "elementType": "Honey"},
    {"elementType": "Ice"},
    null,
    {"$type": "Tilecraft.Game.Common.HoleTile"},
    {"$type": "Tilecraft.Game.Common.SpecialBlockTile", "type": "Marshmallow", "marshmallowStep": 2},
    {"$type": "Tilecraft.Game.Common.SpecialCandyTile", "type": 14, "elementType": "Syrup2"}
  ],
  "goals": [
    {"$type": "Tilecraft.Game.Common.CollectCandyGoal", "candyType": "Blue", "amount": 12},
    {"$type": "Tilecraft.Game.Common.DestroyAllChocolateGoal", "completed": false}
  ],
  "availableColors": ["Red", "Green", "Blue"],
  "score1": 10, "score2": 20, "score3": 30,
  "awardSpecialCandies": true, "awardedSpecialCandyType": "Wrapped", "collectableChance": 40,
  "availableBoosters": {"Lollipop": true, "Switch": false},
  "editorNote": "ignored"
})";

TEST(LevelDecoding, ReadsEveryKindOfCellAndGoal) {
  std::string error;
  auto level = DecodeLevel(kSmallLevel, error);
  ASSERT_TRUE(level) << error;
  EXPECT_EQ(level->limitType, LimitType::Time);
  ASSERT_EQ(level->tiles.size(), 6u);
  auto* candy = dynamic_cast<CandyTile*>(level->tiles[0].get());
  ASSERT_TRUE(candy);
  EXPECT_EQ(candy->type, CandyType::RedCandy);
  EXPECT_EQ(candy->elementType, ElementType::Honey);
  // Compares the exact type, because a dynamic_cast to LevelTile would also succeed for the
  // derived kinds of cell.
  EXPECT_EQ(typeid(*level->tiles[1]), typeid(LevelTile));  // no "$type": an empty cell with a background
  EXPECT_EQ(level->tiles[1]->elementType, ElementType::Ice);
  EXPECT_EQ(level->tiles[2], nullptr);
  EXPECT_TRUE(dynamic_cast<HoleTile*>(level->tiles[3].get()));
  auto* block = dynamic_cast<SpecialBlockTile*>(level->tiles[4].get());
  ASSERT_TRUE(block);
  EXPECT_EQ(block->marshmallowStep, 2);
  auto* special = dynamic_cast<SpecialCandyTile*>(level->tiles[5].get());
  ASSERT_TRUE(special);
  EXPECT_EQ(special->type, SpecialCandyType::OrangeCandyWrapped);
  ASSERT_EQ(level->goals.size(), 2u);
  EXPECT_EQ(level->goals[0]->ToString(), "Collect 12 Blue");
  EXPECT_EQ(level->goals[1]->ToString(), "Destroy all chocolate");
  EXPECT_EQ(level->awardedSpecialCandyType, AwardedSpecialCandyType::Wrapped);
  EXPECT_EQ(level->availableBoosters.size(), 2u);
  EXPECT_TRUE(level->availableBoosters.at(BoosterType::Lollipop));
  // A booster set to false stays in the map as an entry; it is not left out, which is why the size
  // above is 2.
  EXPECT_FALSE(level->availableBoosters.at(BoosterType::Switch));
}

TEST(LevelDecoding, RefusesBrokenDocumentsWithTheFileAndMember) {
  // Returns a copy of the small level with the first occurrence of `from` replaced. If `from` is
  // not found, the EXPECT reports it and replace then throws std::out_of_range, so a stale case
  // cannot pass unnoticed.
  auto with = [](const std::string& from, const std::string& to) {
    std::string text = kSmallLevel;
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  struct Case {
    std::string text;
    const char* expected;
  };
  // Each row makes one change and names a piece of the message it must cause. The numbers sit on
  // the borders: limit 0 and 1000001 lie just outside 1 to 1000000, and height 3 asks for 3 x 3 =
  // 9 cells where the text has 6. A "$type" that is known but belongs to another family, such as a
  // goal among the tiles, is refused too.
  const Case cases[] = {
      {with("\"RedCandy\"", "\"RedCandi\""), "Levels/test: tiles[0].type: 'RedCandi' is not a value of CandyType"},
      {with("\"type\": 14", "\"type\": 19"), "tiles[5].type: 19 is not a value of SpecialCandyType"},
      {with("Tilecraft.Game.Common.HoleTile", "Tilecraft.Game.Common.ReachScoreGoal"),
       "tiles[3]: \"$type\" 'Tilecraft.Game.Common.ReachScoreGoal' is not a kind of Tilecraft.Game.Common.LevelTile"},
      {with("\"$type\": \"Tilecraft.Game.Common.CollectCandyGoal\",", ""),
       "goals[0]: a Tilecraft.Game.Common.Goal needs \"$type\""},
      {with("\"limit\": 90", "\"limit\": 90.5"), "limit: 90.5 is not a whole number"},
      {with("\"Lollipop\": true", "\"Hammer\": true"),
       "availableBoosters.Hammer: 'Hammer' is not a value of BoosterType"},
      {with("\"limitType\": \"Time\"", "\"limitType\": \"Seconds\""),
       "limitType: 'Seconds' is not a value of LimitType"},
      {with("{\"elementType\": \"Ice\"}", "{\"$ref\": \"2\"}"), "tiles[1].$ref: shared references"},
      {with("\"collectableChance\": 40,", "\"collectableChance\": 40,,"), "Levels/test: (document): malformed JSON"},
      {with("\"width\": 3", "\"width\": 0"), "width: must be positive"},
      {with("\"limit\": 90", "\"limit\": -2147483648"), "limit: must be from 1 to 1000000 (found -2147483648)"},
      {with("\"limit\": 90", "\"limit\": -1"), "limit: must be from 1 to 1000000 (found -1)"},
      {with("\"limit\": 90", "\"limit\": 0"), "limit: must be from 1 to 1000000 (found 0)"},
      {with("\"limit\": 90", "\"limit\": 1000001"), "limit: must be from 1 to 1000000"},
      {with("\"height\": 2", "\"height\": 3"), "tiles: 6 cells where width x height is 9"},
      {with("[\"Red\", \"Green\", \"Blue\"]", "[]"), "availableColors: at least one colour is needed"},
      {with("\"marshmallowStep\": 2", "\"marshmallowStep\": -1"), "tiles[4].marshmallowStep: must not be negative"},
  };
  for (const Case& c : cases) {
    // A fresh string per case, so that a message left by an earlier case cannot satisfy this one.
    std::string error;
    EXPECT_FALSE(DecodeLevel(c.text, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << "wanted: " << c.expected << "\n  gave: " << error;
  }
}

TEST(LevelDecoding, AFreshLevelIsRefusedByTheCheck) {
  std::string error;
  EXPECT_FALSE(DecodeLevel("{}", error));
  // With no members given, width is the first thing the message must complain about; an empty
  // document must not pass as an empty level.
  EXPECT_NE(error.find("width"), std::string::npos);
}

TEST(LevelDecoding, GetTileOutsideTheGridIsAnEmptyCell) {
  std::string error;
  auto level = DecodeLevel(kSmallLevel, error);
  ASSERT_TRUE(level);
  EXPECT_EQ(level->GetTile(-1), nullptr);
  // The small level has cells 0 to 5, so 6 is the first index past the end. The caller gets null
  // or ElementType::None and needs no range check of its own.
  EXPECT_EQ(level->GetTile(6), nullptr);
  EXPECT_EQ(level->ElementAt(99), ElementType::None);
}

TEST(LevelLoading, LevelsAboveFiftyCycleThroughTwentyOneToFifty) {
  // Up to 50 the number stands for itself; above that the cases follow 21 + (n - 51) % 30. So 80
  // gives 21 + 29 = 50, 81 wraps to 21, and 96 gives 21 + 45 % 30 = 36.
  const std::pair<int, int> cases[] = {{1, 1}, {21, 21}, {50, 50}, {51, 21}, {52, 22}, {80, 50}, {81, 21}, {96, 36}};
  for (auto [n, r] : cases) EXPECT_EQ(Utils::LevelResourceNumber(n), r) << n;

  std::string error;
  auto l51 = Utils::LoadLevel(51, error);
  auto l21 = Utils::LoadLevel(21, error);
  ASSERT_TRUE(l51 && l21) << error;
  // The level keeps the number that was asked for, though its layout is the one of level 21; code
  // that reads `id` must not take it for the resource number.
  EXPECT_EQ(l51->id, 51);
  EXPECT_EQ(l21->id, 21);
  EXPECT_EQ(l51->width, l21->width);
  EXPECT_EQ(l51->tiles.size(), l21->tiles.size());
}

TEST(LevelLoading, EveryPackagedLevelDecodesAndPassesTheCheck) {
  for (int n = 1; n <= 50; ++n) {
    std::string error;
    auto level = Utils::LoadLevel(n, error);
    EXPECT_TRUE(level) << error;
    if (level) {
      EXPECT_EQ(level->id, n);
    }
  }
}

TEST(LevelLoading, MissingFilesAndBadNumbersYieldNoLevel) {
  std::string error;
  EXPECT_FALSE(FileUtils::LoadJsonFile<Level>("Levels/999", error));
  // Checked at once, because the calls below share the same error string.
  EXPECT_NE(error.find("Levels/999"), std::string::npos) << error;
  EXPECT_FALSE(FileUtils::LoadJsonFile<Level>("../secrets", error));
  EXPECT_FALSE(Utils::LoadLevel(0, error));
  EXPECT_FALSE(LoadLevelFile("/nonexistent/level.json", error));
  EXPECT_NE(error.find("/nonexistent/level.json"), std::string::npos);
  EXPECT_TRUE(FileUtils::FileExists("Levels/1"));
  EXPECT_FALSE(FileUtils::FileExists("Levels/999"));
}

TEST(LevelLoading, LevelFileFromDiskIsDecodedAndChecked) {
  std::string path = std::string(BV_BINARY_DIR) + "/board-test-level.json";
  { std::ofstream(path) << kSmallLevel; }
  std::string error;
  // The temporary stream above is closed at the end of its statement, so the file is complete
  // before it is read here.
  auto level = LoadLevelFile(path, error);
  ASSERT_TRUE(level) << error;
  EXPECT_EQ(level->width, 3);
  { std::ofstream(path) << R"({"width": 2, "height": 2, "tiles": [], "availableColors": ["Red"]})"; }
  EXPECT_FALSE(LoadLevelFile(path, error));
  // Messages for a level from disk start with the path as given. The 2 x 2 grid needs 4 cells and
  // the list is empty, hence "0 cells".
  EXPECT_NE(error.find(path + ": tiles: 0 cells"), std::string::npos) << error;
  std::remove(path.c_str());
}

TEST(LevelLoading, RemoteLayoutWinsWhenPresentAndValidElseThePackagedFile) {
  std::string remote = kSmallLevel;
  // The provider captures `remote` by reference, so assigning to that string later changes what
  // the next load of level 12 receives. Other numbers get nullopt, which means no remote layout.
  LevelWebConfig::SetProvider([&](int n) -> std::optional<std::string> {
    if (n == 12) return remote;
    return std::nullopt;
  });
  std::string error;
  auto level = Utils::LoadLevel(12, error);
  ASSERT_TRUE(level) << error;
  EXPECT_EQ(level->width, 3);
  // The remote text says id 3, yet the loaded level carries the requested 12.
  EXPECT_EQ(level->id, 12);

  auto packaged = FileUtils::LoadJsonFile<Level>("Levels/12", error);
  ASSERT_TRUE(packaged);
  // Three ways to be unusable: no text, JSON that decodes but lacks the cells a level needs, and
  // text that is not JSON. Each must fall back to the packaged layout and still return a level.
  for (std::string broken : {std::string(""), std::string("{\"width\": 1}"), std::string("not json")}) {
    remote = broken;
    level = Utils::LoadLevel(12, error);
    ASSERT_TRUE(level) << error;
    EXPECT_EQ(level->width, packaged->width) << broken;
    EXPECT_EQ(level->tiles.size(), packaged->tiles.size());
  }
  // The provider outlives the test unless it is cleared, and its lambda refers to the local
  // `remote`, which is gone once the test returns.
  LevelWebConfig::SetProvider(nullptr);
}

TEST(Configuration, PackagedFileDecodesAndTheLivesComeFromTheABRecord) {
  PuzzleMatchManager::SetLivesRecordSource([] { return LivesRecord{10, 7, 120}; });
  std::string error;
  auto config = PuzzleMatchManager::LoadGameConfiguration(error);
  // Cleared before the first ASSERT, which would leave the test early and let the source reach
  // later tests.
  PuzzleMatchManager::SetLivesRecordSource(nullptr);
  ASSERT_TRUE(config) << error;
  // The second and third values of the record, 7 and 120, become the maximum of lives and the time
  // to the next one.
  EXPECT_EQ(config->maxLives, 7);
  EXPECT_EQ(config->timeToNextLife, 120);
  EXPECT_EQ(config->GetElementScore(ElementType::Syrup2), 80);
  EXPECT_EQ(config->GetTileScore(TileScoreType::Collectable), 500);
  EXPECT_FLOAT_EQ(config->GetZoomLevel(1080, 2340), 1.1f);
  // A resolution without an entry of its own falls back to the default zoom.
  EXPECT_FLOAT_EQ(config->GetZoomLevel(999, 999), config->defaultZoomLevel);
}

TEST(Configuration, MissingTuningMembersUseTheirDefaultsAndEmptyOverridesScoreTheDefault) {
  std::string error;
  auto config = FileUtils::LoadJsonData<GameConfiguration>(R"({"defaultTileScore": 15})", "cfg", error);
  ASSERT_TRUE(config) << error;
  EXPECT_FLOAT_EQ(config->doubleClickDeadZone, 0.4f);
  EXPECT_FLOAT_EQ(config->gravitySpeed, 0.1f);
  for (auto t : {TileScoreType::NormalCandy, TileScoreType::SpecialCandy, TileScoreType::SpecialBlock,
                 TileScoreType::Collectable})
    EXPECT_EQ(config->GetTileScore(t), 15);
  for (auto e : {ElementType::Honey, ElementType::Ice, ElementType::Syrup1, ElementType::Syrup2})
    EXPECT_EQ(config->GetElementScore(e), 15);
  // The cast selects the overload that takes a piece; a null piece scores the default.
  EXPECT_EQ(config->GetTileScore(static_cast<const Tile*>(nullptr)), 15);
}

TEST(Configuration, ScoreOverridesPickTheFirstOfTheirKindAndRefuseOtherKinds) {
  std::string error;
  auto config = FileUtils::LoadJsonData<GameConfiguration>(R"({"defaultTileScore": 1, "scoreOverrides": [
      {"$type": "Tilecraft.Game.Common.ElementScore", "type": "Ice", "score": 60},
      {"$type": "Tilecraft.Game.Common.TileScore", "type": "SpecialBlock", "score": 100},
      {"$type": "Tilecraft.Game.Common.TileScore", "type": "SpecialBlock", "score": 5}]})",
                                                           "cfg", error);
  ASSERT_TRUE(config) << error;
  // Two entries fit SpecialBlock, and the earlier one wins: 100, not 5. Order in the file
  // therefore matters, while Honey, which has no entry, falls back to 1.
  EXPECT_EQ(config->GetTileScore(TileScoreType::SpecialBlock), 100);
  EXPECT_EQ(config->GetElementScore(ElementType::Ice), 60);
  EXPECT_EQ(config->GetElementScore(ElementType::Honey), 1);
  EXPECT_EQ(config->scoreOverrides[0]->ToString(), "Ice: 60");

  EXPECT_FALSE(FileUtils::LoadJsonData<GameConfiguration>(
      R"({"scoreOverrides": [{"$type": "Tilecraft.Game.Common.CandyTile"}]})", "cfg", error));
  EXPECT_NE(error.find("cfg: scoreOverrides[0]"), std::string::npos) << error;
}

TEST(Configuration, TileScoresFollowThePieceKind) {
  BoardTest::BoardFixture f(BoardTest::MakeLevel("R h w / * X c"));
  GameConfiguration config;
  config.defaultTileScore = 1;
  // Four different scores, none equal to the default of 1, so a piece judged as the wrong kind
  // shows up. The striped, the wrapped and the `*` piece must share the 80 of a special candy.
  for (auto [type, score] : {std::pair{TileScoreType::NormalCandy, 20},
                             {TileScoreType::SpecialCandy, 80},
                             {TileScoreType::SpecialBlock, 100},
                             {TileScoreType::Collectable, 500}}) {
    auto o = std::make_unique<TileScore>();
    o->type = type;
    o->score = score;
    config.scoreOverrides.push_back(std::move(o));
  }
  EXPECT_EQ(config.GetTileScore(f.At(0, 0)), 20);
  EXPECT_EQ(config.GetTileScore(f.At(1, 0)), 80);
  EXPECT_EQ(config.GetTileScore(f.At(2, 0)), 80);
  EXPECT_EQ(config.GetTileScore(f.At(0, 1)), 80);
  EXPECT_EQ(config.GetTileScore(f.At(1, 1)), 100);
  EXPECT_EQ(config.GetTileScore(f.At(2, 1)), 500);
}

TEST(GameStateAndGoals, ResetEntersEveryKeyAndGoalsJudgeTheTally) {
  GameState s;
  s.AddCandy(CandyColor::Red);
  s.destroyedAllChocolates = true;
  // The Red added before this must be forgotten: if it stayed, the single Red added below would
  // make 2 and complete the goal too early. The sizes show that Reset also enters the keys at
  // once, without waiting for something to be collected.
  s.Reset();
  EXPECT_EQ(s.collectedCandies.size(), 6u);
  EXPECT_EQ(s.collectedElements.size(), 5u);
  EXPECT_EQ(s.collectedSpecialBlocks.size(), 3u);
  EXPECT_EQ(s.collectedCollectables.size(), 2u);
  EXPECT_FALSE(s.destroyedAllChocolates);

  CollectCandyGoal candies;
  candies.candyType = CandyColor::Red;
  candies.amount = 2;
  s.AddCandy(CandyColor::Red);
  EXPECT_FALSE(candies.IsComplete(s));
  s.AddCandy(CandyColor::Red);
  EXPECT_TRUE(candies.IsComplete(s));

  ReachScoreGoal score;
  score.score = 1000;
  EXPECT_EQ(score.ToString(), "Reach 1000 points");
  // Reaching the score exactly is enough; the goal does not ask for more than 1000.
  s.score = 1000;
  EXPECT_TRUE(score.IsComplete(s));

  // Only the goal display marks it: no chocolate left is not enough by itself.
  DestroyAllChocolateGoal chocolate;
  s.destroyedAllChocolates = true;
  EXPECT_FALSE(chocolate.IsComplete(s));
  chocolate.completed = true;
  EXPECT_TRUE(chocolate.IsComplete(s));

  CollectElementGoal syrup;
  syrup.elementType = ElementType::Syrup2;
  syrup.amount = 3;
  EXPECT_EQ(syrup.ToString(), "Collect 3 Syrup2");
}

}  // namespace

#include "engine/Random.h"
#include "engine/Resources.h"

namespace {

// Damaged copies of a real level: each is either refused with a message or lays out; none crashes.
TEST(LevelDecoding, DamagedLevelFilesAreRefusedOrPlayableNeverACrash) {
  auto text = Engine::Resources::TryLoadText("Levels/10");
  ASSERT_TRUE(text);
  Engine::Random rng(2024);
  const char pieces[] = "{}[],:\"0123456789-.eE tfnaxyz$";
  int refused = 0, accepted = 0;
  for (int i = 0; i < 200; ++i) {
    std::string damaged = *text;
    // One to three edits per copy, since Range excludes its upper bound. The fixed seed repeats
    // the same damage on each run.
    int edits = rng.Range(1, 4);
    for (int e = 0; e < edits; ++e) {
      size_t at = static_cast<size_t>(rng.Range(0, static_cast<int>(damaged.size())));
      switch (rng.Range(0, 3)) {
        case 0:
          // sizeof counts the closing null character of the literal, so one is taken off to keep
          // it out of the draw.
          damaged[at] = pieces[rng.Range(0, static_cast<int>(sizeof pieces) - 1)];
          break;
        case 1:
          // Cuts up to 39 characters; erase stops at the end of the text by itself when fewer are
          // left.
          damaged.erase(at, static_cast<size_t>(rng.Range(1, 40)));
          break;
        default:
          damaged.insert(at, 1, pieces[rng.Range(0, static_cast<int>(sizeof pieces) - 1)]);
          break;
      }
    }
    std::string error;
    auto level = DecodeLevel(damaged, error);
    if (!level) {
      ++refused;
      EXPECT_NE(error.find("Levels/test"), std::string::npos) << error;
      continue;
    }
    ++accepted;
    // An accepted level is moved into a fixture, which builds a board from it: passing the check
    // has to mean that the level can be laid out, whatever the damage did to its cells.
    BoardTest::BoardFixture f(std::move(level), static_cast<uint64_t>(i));
    EXPECT_TRUE(f.board);
  }
  // Both outcomes must occur, or the loop would have tried just one of the two paths.
  EXPECT_GT(refused, 0);
  EXPECT_GT(accepted, 0);
}

}  // namespace

#include <filesystem>

#include "engine/Store.h"

namespace {

TEST(PuzzleMatchManagerTest, FirstRunDefaultsFillOnlyAbsentKeys) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(BV_BINARY_DIR) / "board-store-test";
  // Removes what an interrupted run may have left, since a key already stored would hide whether
  // the default was written.
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    Engine::Store store(dir);
    // Set before the defaults are written and to a value other than the default, so an overwrite
    // would show.
    store.SetInt("music_enabled", 0);
    PuzzleMatchManager::WriteFirstRunDefaults(store);
    EXPECT_EQ(store.GetInt("num_lives"), 10);  // the A/B record's live_init
    EXPECT_EQ(store.GetInt("sound_enabled"), 1);
    EXPECT_EQ(store.GetInt("music_enabled"), 0);
    // A changed value must survive a second call; otherwise each start would refill the lives to
    // 10.
    store.SetInt("num_lives", 3);
    PuzzleMatchManager::WriteFirstRunDefaults(store);
    EXPECT_EQ(store.GetInt("num_lives"), 3);
  }
  // The inner block has ended, so the store is destroyed before its directory is removed.
  fs::remove_all(dir);
}

}  // namespace
