// The match-3 core's sounds: clips by name, played by one-shot players from a small pool, with
// the two switches in the plain store ("sound_enabled", "music_enabled", 1 = on), and the one
// background music object of a scene.
//
// Clips come from the scene's list (AddSounds with names under "Audio/") and play at the clip's
// table volume: the match pop ("CandyMatch") goes off many times at once in a cascade, so it
// plays at 70 %.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Audio.h"
#include "engine/Node.h"
#include "engine/Weak.h"

namespace Tilecraft::Core {

class BackgroundMusic;

class SoundManager {
 public:
  static SoundManager& Instance();
  static void ResetInstance();

  // Plays a registered clip once or looped, when sound is on.
  void PlaySound(const std::string& name, bool loop = false);
  void PlaySound(const std::shared_ptr<Engine::AudioClip>& clip, bool loop = false);
  // Stops every player playing that clip.
  void StopSound(const std::string& name);
  // Registers clips by content path or name ("CandyMatch" means "Audio/CandyMatch").
  void AddSounds(const std::vector<std::string>& names);
  void AddSounds(const std::vector<std::shared_ptr<Engine::AudioClip>>& clips);
  void RemoveSounds(const std::vector<std::string>& names);
  bool HasSound(const std::string& name) const { return nameToSound.count(name) != 0; }

  void SetSoundEnabled(bool enabled);
  void SetMusicEnabled(bool enabled);
  void ToggleSound();
  void ToggleMusic();
  bool SoundEnabled() const;
  bool MusicEnabled() const;

  // Volume a clip plays at (1 unless the table below says otherwise).
  float VolumeOf(const std::string& name) const;

  // Players handed out so far, and how many play this clip now (tests, diagnostics).
  size_t PlayerCount() const { return soundPool.size(); }
  int PlayingCount(const std::string& name) const;

  void SetBackgroundMusic(BackgroundMusic* music);
  BackgroundMusic* GetBackgroundMusic() const { return bgMusic.Get(); }

  static constexpr const char* kSoundKey = "sound_enabled";
  static constexpr const char* kMusicKey = "music_enabled";

 private:
  SoundManager();
  Engine::AudioSource* FreePlayer();

  std::map<std::string, std::shared_ptr<Engine::AudioClip>> nameToSound;
  std::vector<std::unique_ptr<Engine::AudioSource>> soundPool;
  std::map<std::string, float> clipVolumes;
  Engine::Weak<BackgroundMusic> bgMusic;
};

// The scene's music, on a node named "BackgroundMusic". Only one lives: a second one destroys
// itself. It starts playing on Start, muted when music is off.
class BackgroundMusic : public Engine::Behaviour {
 public:
  std::string clipPath = "Audio/MapMusic";
  float volume = 0.6f;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void SetMute(bool mute) { source_.SetMute(mute); }
  const Engine::AudioSource& Source() const { return source_; }
  void ReadTemplate(const nlohmann::json& fields);

 private:
  Engine::AudioSource source_;
  bool duplicate_ = false;
};

// A scene component that forwards to the sound manager (buttons and animations call it by name).
class PlaySound : public Engine::Component {
 public:
  void Play(const std::string& name) { SoundManager::Instance().PlaySound(name, false); }
  void PlayLooped(const std::string& name) { SoundManager::Instance().PlaySound(name, true); }
  void Stop(const std::string& name) { SoundManager::Instance().StopSound(name); }
};

}  // namespace Tilecraft::Core
