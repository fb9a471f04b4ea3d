// Sound playback over SDL2_mixer, with a null mixer for machines without a sound device.
//
// Audio::Open() opens the device; when that fails it retries with SDL's dummy driver, and when
// even that fails (or the runtime is headless) it runs the null mixer: clips load their length
// only and sources "play" for that long on the runtime's real clock, silently. The game never
// needs sound, and tests see exact, repeatable playing states.
//
//   auto clip = Engine::Audio::LoadClip("Audio/CandyMatch");   // cached; null and a warning when missing
//   Engine::AudioSource source;
//   source.clip = clip; source.volume = 0.7f; source.Play();
//
// Main thread only. A source stops its sound when it is destroyed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

// The two sound levels a player sets (settings popup): every source belongs to one.
enum class AudioGroup { Sound, Music };

class AudioClip {
 public:
  std::string path;   // content path ("Audio/CandyMatch")
  std::string name;   // after the last slash ("CandyMatch")
  double length = 0;  // seconds
  // The mixer's sample data, decoded when the clip is first played (start-up reads only the
  // files' headers); null in the null mixer and until then.
  std::shared_ptr<void> chunk;
  std::string file;          // the sound file on disk
  bool undecodable = false;  // decoding failed once (warned); never tried again
};

class Audio {
 public:
  enum class Mode { Closed, Device, Null };

  // Opens the mixer once (later calls do nothing); a headless runtime or forceNull picks the null
  // mixer straight away. Returns the mode it runs in.
  static Mode Open(bool forceNull = false);
  static Mode CurrentMode();
  // Holds every playing sound (music included) where it is, and lets them go on again: the
  // window in the background. Sounds started while paused play.
  static void SetPaused(bool paused);
  static bool Paused();
  // Stops every sound and closes the device; clips loaded before stay usable only in null mode.
  static void Close();

  // Cached clip by content path; null and a logged warning when the file is missing or unreadable.
  static std::shared_ptr<AudioClip> LoadClip(std::string_view path);
  // Decodes the clip's samples if not done yet; false when there is no device or the file
  // cannot be decoded (warned once).
  static bool Decode(AudioClip& clip);
  static void ClearClips();

  // A group's level (0..1), multiplied into each of its sources' own volume, at once for the
  // sounds playing. The listener hears every change (the app stores the levels).
  static void SetGroupVolume(AudioGroup group, float volume);
  static float GroupVolume(AudioGroup group);
  static void SetGroupVolumeListener(std::function<void(AudioGroup, float)> listener);
};

class AudioSource {
 public:
  AudioSource() = default;
  ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  AudioGroup group = AudioGroup::Sound;  // music sources say so before they play

  // Starts the clip from its beginning (restarts when playing).
  void Play();
  void Stop();
  bool IsPlaying() const;
  // 0..1; applied at once to a playing sound.
  void SetVolume(float volume);
  float Volume() const { return volume_; }
  void SetMute(bool mute);
  bool Mute() const { return mute_; }

 private:
  friend class Audio;
  void Apply() const;
  float volume_ = 1;
  bool mute_ = false;
  int channel_ = -1;       // device mode
  double startedAt_ = -1;  // null mode: real time the sound started
  double length_ = 0;
  bool nullLoop_ = false;
};

}  // namespace Engine
