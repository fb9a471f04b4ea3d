// Record and replay: a game played with scripted drags is written as a recording; the game
// program replays it headless and in the real window and must end on the same score and board.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "app/AppOptions.h"
#include "app/Scenes.h"
#include "board/GameBoard.h"
#include "board/LevelBot.h"
#include "board/Tile.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Device.h"
#include "engine/Random.h"
#include "engine/Recording.h"
#include "engine/Runtime.h"
#include "engine/Store.h"
#include "guide/GuideControl.h"
#include "support/Need.h"
#include "support/Xvfb.h"

using namespace Engine;
using Tilecraft::Game::Common::GameBoard;

namespace {

constexpr uint64_t kSeed = 20261223;
constexpr int kLevel = 4;

struct Played {
  int score = 0;
  uint64_t hash = 0;
};

// Plays a few moves the way the app would run them, recording every frame.
Played RecordGame(const std::string& path, const std::filesystem::path& profile) {
  Device::SetProfileDirectory(profile);
  Store::CloseShared();
  Random::SeedShared(kSeed);
  Runtime rt;
  App::AppOptions options;
  options.level = kLevel;
  options.seed = kSeed;
  rt.LoadScene(App::RegisterScenes(rt, options));
  Engine::Recorder recorder;
  std::string error;
  Engine::Recording header;
  header.seed = kSeed;
  header.level = kLevel;
  EXPECT_TRUE(recorder.Open(path, header, error)) << error;
  auto frame = [&] {
    rt.Frame();
    recorder.AddFrame(rt.Time().clockStep, rt.GetInput().AppliedThisFrame());
  };
  frame();
  Node* node = rt.FindNode("GameBoard");
  EXPECT_NE(node, nullptr);
  GameBoard* board = node ? node->GetComponent<GameBoard>() : nullptr;
  if (!board) return {};
  // A new player is taught the level first: the recording does what the guide shows.
  auto* guide = dynamic_cast<Tilecraft::Game::Common::GuideControl*>(board->guideControl);
  using GuideKind = Tilecraft::Game::Common::GuideAction::Kind;
  for (int move = 0; move < 4; ++move) {
    for (int i = 0; i < 600 && (!board->IsSettled() || board->possibleSwaps.empty()); ++i) frame();
    if (board->possibleSwaps.empty()) break;
    Camera* cam = Camera::Main();
    Vec2 a, b;
    if (guide && guide->IsInGuide()) {
      for (int i = 0; i < 600 && guide->NextAction().kind == GuideKind::Wait; ++i) frame();
      const auto action = guide->NextAction();
      if (action.kind != GuideKind::Swap) {  // a tap on the guide's panel
        const Vec2 centre = Canvas::ScreenSize() * 0.5f;
        rt.GetInput().PointerDown(centre);
        frame();
        rt.GetInput().PointerUp(centre);
        frame();
        continue;
      }
      a = cam->WorldToScreen(board->tilePositions[static_cast<size_t>(action.from)]);
      b = cam->WorldToScreen(board->tilePositions[static_cast<size_t>(action.to)]);
    } else {
      auto swap = board->possibleSwaps[static_cast<size_t>(move) % board->possibleSwaps.size()];
      a = cam->WorldToScreen(swap.tileA->GetNode()->WorldPosition());
      b = cam->WorldToScreen(swap.tileB->GetNode()->WorldPosition());
    }
    rt.GetInput().PointerDown(a);
    frame();
    rt.GetInput().PointerMove(b);
    frame();
    rt.GetInput().PointerUp(b);
    frame();
  }
  for (int i = 0; i < 600 && !board->IsSettled(); ++i) frame();
  for (int i = 0; i < 30; ++i) frame();
  recorder.Close();
  return {board->gameState.score, board->BoardHash()};
}

// Runs the game program and returns the JSON line it prints at the end of the replay.
nlohmann::json RunReplay(const std::string& args) {
  std::string cmd = std::string(BV_BINARY_DIR) + "/brightvale " + args + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::array<char, 4096> buf{};
  nlohmann::json last;
  while (fgets(buf.data(), buf.size(), pipe.get())) {
    auto j = nlohmann::json::parse(buf.data(), nullptr, false);
    if (j.is_object() && j.contains("score")) last = j;
  }
  return last;
}

}  // namespace

TEST(Replay, HeadlessAndWindowReplaysEndOnTheRecordedGame) {
  // Fresh profiles each time: what a new player sees (the tutorial) is part of the game replayed.
  // Per process: checkouts beside this one run the same test at the same time.
  auto dir = std::filesystem::temp_directory_path() / ("bv_replay_test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string rec = (dir / "game.jsonl").string();
  Played played = RecordGame(rec, dir / "recording-profile");
  ASSERT_GT(played.score, 0);

  std::string common = "--replay " + rec + " --profile ";
  nlohmann::json headless = RunReplay(common + (dir / "profile-headless").string() + " --headless");
  ASSERT_TRUE(headless.is_object()) << "no summary line from the headless replay";
  EXPECT_EQ(headless["level"], kLevel);
  EXPECT_EQ(headless["score"], played.score);
  EXPECT_EQ(headless["board_hash"], played.hash);

  TestSupport::Xvfb xvfb;
  BV_NEED(xvfb.Start(), "no Xvfb for the window replay: " << xvfb.Error());
  nlohmann::json window = RunReplay(common + (dir / "profile-window").string() + " --software");
  ASSERT_TRUE(window.is_object()) << "no summary line from the window replay";
  EXPECT_EQ(window["score"], played.score);
  EXPECT_EQ(window["board_hash"], played.hash);
  std::filesystem::remove_all(dir);
}

TEST(Replay, TheLevelCheckersRecordingsReplayInTheGameToTheBotsResult) {
  // Every packaged level, one game each: the checker's recordings start with the level's play
  // and carry no tutorial; the game replays them on a fresh profile.
  auto dir = std::filesystem::temp_directory_path() / ("bv_checker_replays-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const std::string checker = std::string(BV_BINARY_DIR) + "/tools/levels/brightvale-levels";
  const std::string record = checker + " -k 1 --seed 5 -j 4 --record " + (dir / "rec").string() + " > /dev/null 2>&1";
  // Exit status 1 only says some level was never won in one game: the recordings are what counts.
  const int status = std::system(record.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << record;
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "rec")) {
    SCOPED_TRACE(entry.path().filename().string());
    Engine::Recording rec;
    std::string error;
    ASSERT_TRUE(Engine::LoadRecording(entry.path().string(), rec, error)) << error;
    LevelCheck::BotOptions options;
    options.level = rec.level;
    options.seed = rec.seed;
    const LevelCheck::GameResult bot = LevelCheck::PlayOneGame(options);
    const std::string profile = (dir / ("profile-" + std::to_string(replayed))).string();
    nlohmann::json replay = RunReplay("--headless --replay " + entry.path().string() + " --profile " + profile);
    ASSERT_TRUE(replay.is_object()) << "no summary line from the replay";
    EXPECT_EQ(replay["level"], rec.level);
    EXPECT_EQ(replay["score"], bot.score) << replay.dump();
    EXPECT_EQ(replay["outcome"], bot.won ? "won" : "lost");
    ++replayed;
  }
  EXPECT_GE(replayed, 50) << "one recording per packaged level";
  std::filesystem::remove_all(dir);
}
