/*
 * Plays named sound effects through a pool of reusable players and keeps the sound and music
 * switches in the store. AddSounds must load a name before PlaySound can find it; unknown names
 * are ignored. The sound switch is checked at each start, whereas the music switch mutes the
 * attached source at once.
 */
#include "board/SoundManager.h"

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Store.h"

namespace Tilecraft::Core {
namespace {
// Enough for a colour bomb's burst of pops; a sound asked for while every player is busy is
// dropped rather than cutting another one off.
constexpr size_t kMaxPlayers = 16;
constexpr const char* kSoundKey = "sound_enabled";
constexpr const char* kMusicKey = "music_enabled";
}  // namespace

SoundManager& SoundManager::Instance() {
  static SoundManager instance;
  return instance;
}

SoundManager::SoundManager() = default;
SoundManager::~SoundManager() = default;

const std::vector<std::string>& SoundManager::BoardSoundNames() {
  static const std::vector<std::string> names = {
      "CandyMatch", "Honey",     "Syrup",          "Ice",        "Chocolate", "ChocolateExpand", "Marshmallow",
      "Collectable", "LineVerticalHorizontal", "CandyWrap", "ColorBomb", "ComplimentText", "Error", "BoosterAward"};
  return names;
}

float SoundManager::VolumeOf(const std::string& name) {
  // A match of five plays it five times at once.
  return name == "CandyMatch" ? 0.7f : 1.0f;
}

Engine::Store& SoundManager::Store() const { return store_ ? *store_ : Engine::Store::Shared(); }

// An absent key reads as on, and any stored value other than 1 reads as off.
bool SoundManager::SoundEnabled() const { return Store().GetInt(kSoundKey, 1) == 1; }
bool SoundManager::MusicEnabled() const { return Store().GetInt(kMusicKey, 1) == 1; }

// Sounds already playing run on to their end; only later PlaySound calls see the change.
void SoundManager::SetSoundEnabled(bool enabled) { Store().SetInt(kSoundKey, enabled ? 1 : 0); }

void SoundManager::SetMusicEnabled(bool enabled) {
  Store().SetInt(kMusicKey, enabled ? 1 : 0);
  if (bgMusic_) bgMusic_->SetMute(!enabled);
}

void SoundManager::SetBackgroundMusic(Engine::AudioSource* music) {
  // Kept as a plain pointer and not owned, so pass null before the source is destroyed.
  bgMusic_ = music;
  if (bgMusic_) bgMusic_->SetMute(!MusicEnabled());
}

void SoundManager::AddSounds(const std::vector<std::string>& names) {
  Engine::Audio::Open();
  for (const std::string& name : names) {
    // A loaded name is kept as is. A clip that failed to load isn't recorded, so a later call
    // tries it again.
    if (nameToSound_.count(name)) continue;
    if (auto clip = Engine::Audio::LoadClip("Audio/" + name)) nameToSound_[name] = clip;
  }
}

void SoundManager::RemoveSounds(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // Stopped before erasing, because the player's own shared_ptr would keep the clip sounding.
    StopSound(name);
    nameToSound_.erase(name);
  }
}

// Reuses an idle player before growing the pool; with 16 busy it returns null.
Engine::AudioSource* SoundManager::FreePlayer() {
  for (auto& p : soundPool_)
    if (!p->IsPlaying()) return p.get();
  if (soundPool_.size() >= kMaxPlayers) return nullptr;
  soundPool_.push_back(std::make_unique<Engine::AudioSource>());
  return soundPool_.back().get();
}

void SoundManager::PlaySound(const std::string& name, bool loop) {
  auto it = nameToSound_.find(name);
  if (it == nameToSound_.end()) return;
  PlaySound(it->second, loop);
}

void SoundManager::PlaySound(const std::shared_ptr<Engine::AudioClip>& clip, bool loop) {
  if (!clip || !SoundEnabled()) return;
  Engine::AudioSource* player = FreePlayer();
  if (!player) return;
  player->clip = clip;
  player->loop = loop;
  // Set on each start, since a reused player may still have the 0.7 of "CandyMatch".
  player->SetVolume(VolumeOf(clip->name));
  player->Play();
  // Counts actual starts: muted or dropped requests have returned earlier.
  ++played_[clip->name];
}

void SoundManager::StopSound(const std::string& name) {
  for (auto& p : soundPool_)
    if (p->IsPlaying() && p->clip && p->clip->name == name) p->Stop();
}

int SoundManager::PlayingCount() const {
  int n = 0;
  for (auto& p : soundPool_) n += p->IsPlaying();
  return n;
}

}  // namespace Tilecraft::Core
