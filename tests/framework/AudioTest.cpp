/*
 * Checks what is heard, dropped, muted or swept when clips are played by table id, by name or
 * directly on a source. The AudioTest cases write a small AudioCfg table, play through AudioMgr or
 * the core SoundManager, then read the state of the sources while virtual time is moved on by
 * hand. Both managers keep their switches in the shared store, so a test can check them there or
 * reload them. The last test needs no table and drives a single source with a runtime of its own.
 */
#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "engine/Log.h"
#include "framework/AudioCfg.h"

using namespace Common::GameCore;

namespace {

class AudioTest : public fwtest::FrameworkTest {
 protected:
  void SetUp() override {
    // The base class must run first: it creates the directory that the table is written to and
    // resets the managers, so none holds an older table.
    fwtest::FrameworkTest::SetUp();
    // Clips come from the packaged Audio folder; lengths: Error 0.38 s, Ice 0.60 s.
    WriteTable("AudioCfg", R"([
      {"key":1,"name":"ButtonClick","type":1,"volume":80,"loop":false,"source":0,"skip":false},
      {"key":2,"name":"MapMusic","type":0,"volume":60,"loop":true,"source":0,"skip":false},
      {"key":20,"name":"Error","type":2,"volume":100,"loop":false,"source":3,"skip":true},
      {"key":21,"name":"Ice","type":2,"volume":50,"loop":false,"source":3,"skip":true},
      {"key":22,"name":"Ice","type":2,"volume":50,"loop":false,"source":3,"skip":false},
      {"key":30,"name":"Nope","type":2,"volume":50,"loop":false,"source":0,"skip":false}])");
  }
};

TEST_F(AudioTest, ASkipRowIsDroppedWhileItsChannelPlays) {
  auto& audio = AudioMgr::Instance();
  audio.PlayClipById(20);
  // Rows with source 3 share this one channel, so the pointer stays good for watching which clip
  // holds it.
  const Engine::AudioSource* channel = audio.ChannelSource(3);
  ASSERT_NE(channel, nullptr);
  EXPECT_TRUE(channel->IsPlaying());
  audio.PlayClipById(21);
  EXPECT_EQ(channel->clip->name, "Error");  // dropped
  audio.PlayClipById(22);                   // not a skip row: takes the channel over
  EXPECT_EQ(channel->clip->name, "Ice");
  // The table gives volume in percent, so 50 becomes 0.5.
  EXPECT_FLOAT_EQ(channel->Volume(), 0.5f);
  // One second outlasts the 0.60 s of Ice. With the channel idle, a skip row plays again.
  Rt().RunFor(1.0);
  EXPECT_FALSE(channel->IsPlaying());
  audio.PlayClipById(20);
  EXPECT_EQ(channel->clip->name, "Error");
}

TEST_F(AudioTest, SoundOffBlocksClipsButNotMusicAndTheSwitchesPersist) {
  auto& audio = AudioMgr::Instance();
  EXPECT_TRUE(audio.SoundOn());
  audio.SetSoundOn(false);
  audio.PlayClipById(1);
  // Rows with source 0 use the general sources; a blocked clip must not even create one.
  EXPECT_EQ(audio.GeneralSourceCount(), 0u);
  audio.PlayBGM(2);
  ASSERT_NE(audio.MusicSource(), nullptr);
  EXPECT_TRUE(audio.MusicSource()->IsPlaying());
  EXPECT_FALSE(audio.MusicSource()->Mute());
  audio.SetMusicOn(false);
  EXPECT_TRUE(audio.MusicSource()->Mute());
  audio.SetVibrationOn(false);

  // Both the manager and the open store are dropped, or the switches could be answered from memory
  // and prove nothing about the disk.
  AudioMgr::ResetInstance();
  Engine::Store::CloseShared();  // a new run reads them from disk
  auto& again = AudioMgr::Instance();
  EXPECT_FALSE(again.SoundOn());
  EXPECT_FALSE(again.MusicOn());
  EXPECT_FALSE(again.VibrationOn());
  // The reloaded switch is off, so it has to be turned on before a clip can count.
  again.SetSoundOn(true);
  again.PlayClipById(0);  // 0 means 1
  EXPECT_EQ(again.GeneralSourceCount(), 1u);
}

TEST_F(AudioTest, MissesAreLoggedAndIdleSourcesSweptEveryTenSeconds) {
  auto& audio = AudioMgr::Instance();
  Engine::Log::Capture log;
  audio.PlayClipById(99);
  EXPECT_TRUE(log.Contains("no clip id=99"));
  // Row 30 exists but names a clip that can't be loaded, so it logs a different message from an
  // unknown id.
  audio.PlayClipById(30);
  EXPECT_TRUE(log.Contains("Play clip null: Nope"));

  audio.PlayClipById(1);
  audio.PlayClipById(1);
  EXPECT_EQ(audio.GeneralSourceCount(), 2u);  // both play at once
  // Finished sources still count after 9 s; the sweep at 10 s falls within the next 1.5 s.
  Rt().RunFor(9.0);
  EXPECT_EQ(audio.GeneralSourceCount(), 2u);
  Rt().RunFor(1.5);
  EXPECT_EQ(audio.GeneralSourceCount(), 0u);
}

TEST_F(AudioTest, CoreSoundsFollowThePlainStoreSwitches) {
  auto& sounds = Tilecraft::Core::SoundManager::Instance();
  // These sounds are registered by name, and CandyMatch has no row in the table above.
  sounds.AddSounds(std::vector<std::string>{"CandyMatch", "Error"});
  sounds.PlaySound("CandyMatch");
  sounds.PlaySound("CandyMatch");
  EXPECT_EQ(sounds.PlayingCount("CandyMatch"), 2);
  EXPECT_FLOAT_EQ(sounds.VolumeOf("CandyMatch"), 0.7f);
  EXPECT_FLOAT_EQ(sounds.VolumeOf("Error"), 1.f);
  sounds.StopSound("CandyMatch");
  EXPECT_EQ(sounds.PlayingCount("CandyMatch"), 0);

  sounds.ToggleSound();
  EXPECT_EQ(Engine::Store::Shared().GetInt("sound_enabled", -1), 0);
  sounds.PlaySound("Error");
  EXPECT_EQ(sounds.PlayingCount("Error"), 0);
  sounds.SetSoundEnabled(true);
  // The second argument loops the sound. Error lasts 0.38 s, so without it nothing would be left
  // after 2 s.
  sounds.PlaySound("Error", true);
  Rt().RunFor(2.0);
  EXPECT_EQ(sounds.PlayingCount("Error"), 1);  // looped

  // One background music: a second one removes itself; music off mutes it.
  Engine::Node* m1 = Rt().CreateNode("BackgroundMusic");
  auto* music = m1->AddComponent<Tilecraft::Core::BackgroundMusic>();
  // The first music gets its frame before the second is created, so it is the established one that
  // must survive.
  Rt().Frame();
  Engine::Node* m2 = Rt().CreateNode("BackgroundMusic");
  m2->AddComponent<Tilecraft::Core::BackgroundMusic>();
  Rt().Frame();
  EXPECT_EQ(Rt().FindNode("BackgroundMusic"), m1);
  EXPECT_TRUE(music->Source().IsPlaying());
  sounds.SetMusicEnabled(false);
  EXPECT_EQ(Engine::Store::Shared().GetInt("music_enabled", -1), 0);
  EXPECT_TRUE(music->Source().Mute());
}

TEST(AudioNullMixer, PlaysForTheClipLengthOnTheRealClock) {
  Engine::Runtime rt;
  Engine::Audio::Open(true);
  auto clip = Engine::Audio::LoadClip("Audio/Error");
  ASSERT_TRUE(clip);
  EXPECT_NEAR(clip->length, 0.38, 0.02);
  Engine::AudioSource s;
  s.clip = clip;
  s.Play();
  EXPECT_TRUE(s.IsPlaying());
  // With time scale 0, a source counting scaled time would never finish; after 0.5 s of unscaled
  // time the 0.38 s clip has ended.
  rt.SetTimeScale(0);
  rt.RunFor(0.5);
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(Engine::Audio::LoadClip("Audio/NoSuchClip"), nullptr);
}

}  // namespace
