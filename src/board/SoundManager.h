// The match-3 core's sounds, played by clip name ("CandyMatch", "Error", ...). Clips are
// registered by name (AddSounds loads "Audio/<name>"); each PlaySound takes a one-shot player
// from a small pool. The switches live in the plain store: "sound_enabled" and "music_enabled"
// (1 = on, absent = on). Without a sound device the engine's null mixer keeps every call working.
//
//   auto& sounds = Tilecraft::Core::SoundManager::Instance();
//   sounds.AddSounds(Tilecraft::Core::SoundManager::BoardSoundNames());
//   board->soundManager = &sounds;
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardInterfaces.h"

namespace Engine {
class AudioClip;
class AudioSource;
class Store;
}  // namespace Engine

namespace Tilecraft::Core {

class SoundManager : public Game::Common::ISoundManager {
 public:
  // The app-wide instance (created on first use, kept for the run).
  static SoundManager& Instance();
  SoundManager();
  ~SoundManager() override;

  // The clips the board plays.
  static const std::vector<std::string>& BoardSoundNames();

  // Store holding the switches; null = Engine::Store::Shared(). Tests hand in their own.
  void SetStore(Engine::Store* store) { store_ = store; }

  // Plays a registered clip once (or looped) when sound is on; unknown names are ignored.
  void PlaySound(const std::string& name, bool loop = false) override;
  void PlaySound(const std::shared_ptr<Engine::AudioClip>& clip, bool loop = false);
  // Stops every player that is playing that clip.
  void StopSound(const std::string& name);
  // Registers "Audio/<name>" under its name (missing files are a logged miss, left out).
  void AddSounds(const std::vector<std::string>& names);
  void RemoveSounds(const std::vector<std::string>& names);
  bool HasSound(const std::string& name) const { return nameToSound_.count(name) != 0; }

  bool SoundEnabled() const;
  bool MusicEnabled() const;
  void SetSoundEnabled(bool enabled);
  // Also mutes or unmutes the background music player, when one is set.
  void SetMusicEnabled(bool enabled);
  void ToggleSound() { SetSoundEnabled(!SoundEnabled()); }
  void ToggleMusic() { SetMusicEnabled(!MusicEnabled()); }
  // The background music player (owned elsewhere); it is muted while music is off.
  void SetBackgroundMusic(Engine::AudioSource* music);

  // Volume a clip plays at (0..1): sounds heard many times a second play softer.
  static float VolumeOf(const std::string& name);
  // Players currently playing (tests).
  int PlayingCount() const;
  // How many PlaySound calls reached a player, by clip name (tests, the bot's statistics).
  const std::map<std::string, int>& PlayedCounts() const { return played_; }

 private:
  Engine::Store& Store() const;
  Engine::AudioSource* FreePlayer();

  Engine::Store* store_ = nullptr;
  std::map<std::string, std::shared_ptr<Engine::AudioClip>> nameToSound_;
  std::vector<std::unique_ptr<Engine::AudioSource>> soundPool_;
  Engine::AudioSource* bgMusic_ = nullptr;
  std::map<std::string, int> played_;
};

}  // namespace Tilecraft::Core
