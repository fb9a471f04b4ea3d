// The framework's audio: clips by audio-table id on general or dedicated channels, the music,
// the three persisted switches (music, sound, vibration) and vibration.
//
// Sound off blocks PlayClipById and mutes every sound source; music off mutes the music only.
// General sources that stopped playing are dropped every 10 seconds.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Sequence.h"
#include "engine/Weak.h"

namespace Common::GameCore {

class AudioMgr {
 public:
  static AudioMgr& Instance();
  // Drops the instance (tests: the next Instance() reads the stored switches again).
  static void ResetInstance();

  bool MusicOn() const { return musicOn_; }
  void SetMusicOn(bool on);
  bool SoundOn() const { return soundOn_; }
  void SetSoundOn(bool on);
  bool VibrationOn() const { return vibrationOn_; }
  void SetVibrationOn(bool on);

  // Plays the audio-table row's clip (id 0 means 1); logged misses for an unknown id or clip.
  void PlayClipById(int id);
  void PlayBGM(int id);
  void StopBGM();
  void Vibrate(int milliseconds);
  // A clip on a free general source.
  void PlayClip(const std::shared_ptr<Engine::AudioClip>& clip, bool loop, float volume);

  // Inspection (tests, diagnostics).
  size_t GeneralSourceCount() const { return m_SourceList.size(); }
  const Engine::AudioSource* ChannelSource(int channel) const;
  const Engine::AudioSource* MusicSource() const { return m_BgmSource.get(); }
  // Drops general sources that are not playing (the 10-second sweep).
  void RemoveIdleSources();

  static constexpr const char* kMusicKey = "_MusicOn";
  static constexpr const char* kSoundKey = "_SoundOn";
  static constexpr const char* kVibrationKey = "_VibrationOn";

 private:
  AudioMgr();
  Engine::AudioSource* FreeGeneralSource();
  void EnsureSweep();
  static Engine::Sequence SweepLoop(std::weak_ptr<char> life);

  std::vector<std::unique_ptr<Engine::AudioSource>> m_SourceList;
  std::unique_ptr<Engine::AudioSource> m_BgmSource;
  std::map<int, std::unique_ptr<Engine::AudioSource>> sourceGroup;
  bool musicOn_ = true, soundOn_ = true, vibrationOn_ = true;
  Engine::SequenceHandle sweep_;
  std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

}  // namespace Common::GameCore
