// One judge: the same seeded games, played by the bot on its own board and by the bot through the
// game scene (HUD, goal display, dialogs), end the same way on every packaged level.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "FlowFixture.h"
#include "board/LevelBot.h"
#include "economy/PlayerPrefsMgr.h"
#include "engine/Random.h"
#include "flow/NoMoveDialog.h"
#include "flow/RetryDialog.h"
#include "flow/WinDialog.h"
#include "guide/GuideControl.h"

namespace FlowTest {
namespace {

class SeededGamesTest : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    // The tutorial vetoes every move but the taught one; the bot on its own board has none.
    for (int step = 1; step <= static_cast<int>(Common::GuideStep::MagicHat2); ++step)
      Brightvale::PlayerPrefsMgr::Instance().SetGuideShowed(
          Common::GuideStepName(static_cast<Common::GuideStep>(step)));
  }
  void TearDown() override {
    Scenes::NextGameSceneOptions() = {};
    FlowFixture::TearDown();
  }

  LevelCheck::GameResult PlayThroughScene(const LevelCheck::BotOptions& options) {
    Engine::Random boardRandom(options.seed);
    Scenes::NextGameSceneOptions().random = &boardRandom;
    Scenes::NextGameSceneOptions().effects = false;
    Brightvale::LivesSystem::Instance().RefillLives();
    Common::PuzzleMatchManager::Instance().lastSelectedLevel = options.level;
    Scenes::NextGameSceneOptions().levelFile = options.levelFile;
    rt->LoadScene(Scenes::kGameSceneName);
    rt->Frame();  // the scene is built at the end of this frame; it starts in the next
    Scenes::GameScene* scene = Scenes::GameScene::Instance;
    EXPECT_NE(scene, nullptr);
    if (!scene || !scene->gameBoard) return {};
    auto ended = [this] {
      return IsOpen<Brightvale::Game::WinDialog>() || IsOpen<Brightvale::Game::NoMoveDialog>() ||
             IsOpen<Brightvale::Game::RetryDialog>();
    };
    auto result = LevelCheck::PlayOn(*rt, *scene->gameBoard, scene->Judge(), options, ended,
                                     [scene] { return scene->AcceptsBoardInput(); });
    auto* ui = ::Common::GameCore::UIMgr::Existing();
    ui->GetView<Brightvale::Game::WinDialog>().CloseImmediately();
    ui->GetView<Brightvale::Game::NoMoveDialog>().CloseImmediately();
    ui->GetView<Brightvale::Game::RetryDialog>().CloseImmediately();
    return result;
  }
};

// The packaged level, or a copy with a third of its limit (so that games are lost too: the
// pending loss, the out-of-moves road, a clock that runs out during a cascade).
std::string LevelFile(const std::filesystem::path& dir, const std::filesystem::path& packaged, bool shortLimit) {
  if (!shortLimit) return packaged.string();
  std::ifstream in(packaged);
  nlohmann::json level = nlohmann::json::parse(in);
  level["limit"] = std::max(1, level.value("limit", 3) / 3);
  const std::filesystem::path out = dir / ("short-" + packaged.filename().string());
  std::ofstream(out) << level.dump();
  return out.string();
}

TEST_F(SeededGamesTest, TheGameSceneAndTheBotJudgeEveryPackagedLevelAlike) {
  const std::filesystem::path levels = std::filesystem::path(BV_TEST_SOURCE_DIR) / "content/Levels";
  int played = 0, won = 0;
  for (int level = 1; std::filesystem::exists(levels / (std::to_string(level) + ".json")); ++level) {
    for (bool shortLimit : {false, true}) {
      for (uint64_t seed : {11u, 12u}) {
        SCOPED_TRACE("level " + std::to_string(level) + (shortLimit ? " with a third of its limit" : "") + ", seed " +
                     std::to_string(seed));
        LevelCheck::BotOptions options;
        options.levelFile = LevelFile(dir, levels / (std::to_string(level) + ".json"), shortLimit);
        options.seed = seed;
        const LevelCheck::GameResult bot = LevelCheck::PlayOneGame(options);
        ASSERT_TRUE(bot.loaded) << bot.error;
        const LevelCheck::GameResult scene = PlayThroughScene(options);
        EXPECT_EQ(scene.won, bot.won);
        EXPECT_EQ(scene.stuck, bot.stuck);
        EXPECT_EQ(scene.score, bot.score);
        EXPECT_EQ(scene.movesMade, bot.movesMade);
        EXPECT_EQ(scene.limitLeft, bot.limitLeft);
        ++played;
        won += bot.won;
      }
    }
  }
  EXPECT_GE(played, 200) << "the packaged levels were not found";
  EXPECT_GT(won, 0);
  EXPECT_LT(won, played) << "no game was lost: the loss roads went untested";
}

}  // namespace
}  // namespace FlowTest
