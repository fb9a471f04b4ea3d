// A level start counts the attempt and spends a life in one commit: a game killed between the
// writes leaves both or neither, never a counted attempt with its life unspent.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/Scenes.h"
#include "app/Startup.h"
#include "economy/CommonPrefsMgr.h"
#include "economy/LivesSystem.h"
#include "economy/PlayerPrefsMgr.h"
#include "engine/Device.h"
#include "engine/Runtime.h"
#include "engine/Store.h"

using namespace Engine;

namespace {

constexpr int kLevel = 2;

struct Attempt {
  int playCount;
  int lives;
};

// As a fresh process would: the protected settings' read cache forgets the other profile.
void UseProfile(const std::filesystem::path& profile) {
  Device::SetProfileDirectory(profile);
  Store::CloseShared();
  Common::CommonPrefsMgr::Instance().ClearCache();
}

// Runs the game in a child up to the first level start; with killAtLives the child is killed
// when the life is written, after the play count and before anything could commit.
void PlayInChild(const std::filesystem::path& profile, bool killAtLives) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    UseProfile(profile);
    Runtime rt;
    App::AppOptions options;
    options.level = kLevel;
    std::string error;
    if (!App::InstallPlatform(rt, options, error)) _exit(2);
    if (killAtLives)
      Store::SetWriteObserver([](std::string_view key) {
        if (key == Brightvale::PlainKeys::NumLives) raise(SIGKILL);
      });
    rt.LoadScene(App::RegisterScenes(rt, options));
    rt.RunFor(0.2);
    Store::SetWriteObserver(nullptr);
    App::UninstallPlatform();
    Store::CloseShared();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (killAtLives) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed at the life";
  } else {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

Attempt Read(const std::filesystem::path& profile) {
  UseProfile(profile);
  Attempt a{Brightvale::PlayerPrefsMgr::Instance().GetPlayCount(kLevel),
            static_cast<int>(Store::Shared().GetInt(Brightvale::PlainKeys::NumLives, -1))};
  Store::CloseShared();
  return a;
}

}  // namespace

TEST(StartAttempt, AKillBetweenItsWritesLeavesNeitherAndAFullStartLeavesBoth) {
  auto base = std::filesystem::temp_directory_path() / ("bv-attempt-" + std::to_string(::getpid()));
  std::filesystem::remove_all(base);

  PlayInChild(base / "whole", false);
  Attempt whole = Read(base / "whole");
  EXPECT_EQ(whole.playCount, 1);
  ASSERT_GT(whole.lives, -1);

  PlayInChild(base / "killed", true);
  Attempt killed = Read(base / "killed");
  EXPECT_EQ(killed.playCount, 0);
  EXPECT_EQ(killed.lives, whole.lives + 1) << "the life was spent without the attempt being counted";

  std::filesystem::remove_all(base);
}
