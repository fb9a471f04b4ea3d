// The core sound manager: clips by name, one-shot players, the "sound_enabled" / "music_enabled"
// switches in the plain store, and the softer volume of the most frequent clip.
#include <gtest/gtest.h>

#include <filesystem>

#include "board/SoundManager.h"
#include "engine/Audio.h"
#include "engine/Runtime.h"
#include "engine/Store.h"

namespace {

using Tilecraft::Core::SoundManager;

// Each test gets its own scratch directory, a store in it and a sound manager whose switches live
// in that store. SetUp hands the manager a raw pointer to the store and registers the board clips;
// TearDown takes the clips out again, then drops the store before its directory is deleted. The
// tests run no frames, so the playing counts are those right after the calls.
class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so two tests running side by side do not share stored
    // switches.
    dir = std::filesystem::temp_directory_path() /
          ("bv-sound-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    store = std::make_unique<Engine::Store>(dir);
    Engine::Audio::Open(true);
    sounds.SetStore(store.get());
    sounds.AddSounds(SoundManager::BoardSoundNames());
  }
  void TearDown() override {
    sounds.RemoveSounds(SoundManager::BoardSoundNames());
    store.reset();
    std::filesystem::remove_all(dir);
  }
  Engine::Runtime rt;
  std::filesystem::path dir;
  std::unique_ptr<Engine::Store> store;
  SoundManager sounds;
};

TEST_F(SoundManagerTest, EveryBoardClipIsPackagedAndPlaysByName) {
  for (const std::string& name : SoundManager::BoardSoundNames()) EXPECT_TRUE(sounds.HasSound(name)) << name;
  sounds.PlaySound("CandyMatch");
  sounds.PlaySound("CandyMatch");
  sounds.PlaySound("Ice");
  sounds.PlaySound("NoSuchClip");  // ignored
  // Two CandyMatch and one Ice: a repeated clip takes another player instead of restarting the
  // first.
  EXPECT_EQ(sounds.PlayingCount(), 3);
  EXPECT_EQ(sounds.PlayedCounts().at("CandyMatch"), 2);
  EXPECT_EQ(sounds.PlayedCounts().count("NoSuchClip"), 0u);
  // Stopping by name ends both CandyMatch players, 3 - 2 = 1, and leaves Ice.
  sounds.StopSound("CandyMatch");
  EXPECT_EQ(sounds.PlayingCount(), 1);
  EXPECT_FLOAT_EQ(SoundManager::VolumeOf("CandyMatch"), 0.7f);
  EXPECT_FLOAT_EQ(SoundManager::VolumeOf("ColorBomb"), 1.0f);
}

TEST_F(SoundManagerTest, TheStoredSwitchesDecide) {
  EXPECT_TRUE(sounds.SoundEnabled());  // absent means on
  sounds.ToggleSound();
  // The default of -1 tells a stored 0 from a key that was not written.
  EXPECT_EQ(store->GetInt("sound_enabled", -1), 0);
  sounds.PlaySound("Error");
  EXPECT_EQ(sounds.PlayingCount(), 0);
  sounds.SetSoundEnabled(true);
  sounds.PlaySound("Error");
  EXPECT_EQ(sounds.PlayingCount(), 1);

  Engine::AudioSource music;
  sounds.SetBackgroundMusic(&music);
  sounds.ToggleMusic();
  EXPECT_EQ(store->GetInt("music_enabled", -1), 0);
  EXPECT_TRUE(music.Mute());
  sounds.SetMusicEnabled(true);
  EXPECT_FALSE(music.Mute());
  // The source is a local and the manager outlives it, so it is detached before it goes.
  sounds.SetBackgroundMusic(nullptr);
}

TEST_F(SoundManagerTest, ABurstBeyondThePlayersIsDroppedNotQueued) {
  for (int i = 0; i < 40; ++i) sounds.PlaySound("CandyMatch");
  // Of the 40 requests 16 hold a player and the other 24 leave no trace.
  EXPECT_EQ(sounds.PlayingCount(), 16);
}

}  // namespace
