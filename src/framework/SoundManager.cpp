/*
 * Plays one-shot and looped clips through a growing pool of audio sources and keeps a single
 * background music object registered. Clips must be registered by AddSounds before they can be
 * played by name; playing a clip pointer skips that table. Both routes end in the same overload,
 * which checks the stored sound switch and takes an idle source. BackgroundMusic owns its own
 * source outside the pool, claims the manager's slot in Awake, starts in Start and gives the slot
 * up in OnDestroy.
 */
#include "framework/SoundManager.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Store.h"
#include "engine/Template.h"

namespace Tilecraft::Core {
namespace {
// Holds the one instance. ResetInstance empties it and the next Instance() call builds a new
// manager, so a reference kept across a reset dangles.
std::unique_ptr<SoundManager>& Slot() {
  static std::unique_ptr<SoundManager> slot;
  return slot;
}
std::string ClipPath(const std::string& name) { return name.find('/') == std::string::npos ? "Audio/" + name : name; }
// Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare name comes back whole;
// "Audio/CandyMatch" gives "CandyMatch".
std::string ClipName(const std::string& path) { return path.substr(path.rfind('/') + 1); }
}  // namespace

SoundManager& SoundManager::Instance() {
  if (!Slot()) Slot().reset(new SoundManager());
  return *Slot();
}

void SoundManager::ResetInstance() { Slot().reset(); }

SoundManager::SoundManager() {
  // The match pop plays many times at once during cascades; at full volume the overlap clips.
  clipVolumes["CandyMatch"] = 0.7f;
}

float SoundManager::VolumeOf(const std::string& name) const {
  auto it = clipVolumes.find(name);
  return it == clipVolumes.end() ? 1.f : it->second;
}

// A missing key reads as 1, so sound and music start switched on.
bool SoundManager::SoundEnabled() const { return Engine::Store::Shared().GetInt(kSoundKey, 1) == 1; }
bool SoundManager::MusicEnabled() const { return Engine::Store::Shared().GetInt(kMusicKey, 1) == 1; }

// Reuses the first idle source, otherwise adds one; the pool grows to the peak number of
// overlapping sounds and does not shrink.
Engine::AudioSource* SoundManager::FreePlayer() {
  for (auto& p : soundPool)
    if (!p->IsPlaying()) return p.get();
  soundPool.push_back(std::make_unique<Engine::AudioSource>());
  return soundPool.back().get();
}

void SoundManager::PlaySound(const std::string& name, bool loop) {
  auto it = nameToSound.find(name);
  if (it == nameToSound.end()) {
    Engine::Log::Warning("PlaySound: no clip named " + name);
    return;
  }
  PlaySound(it->second, loop);
}

void SoundManager::PlaySound(const std::shared_ptr<Engine::AudioClip>& clip, bool loop) {
  if (!clip || !SoundEnabled()) return;
  Engine::AudioSource* p = FreePlayer();
  // A reused source still carries its previous clip's settings, so each one is set again before
  // Play.
  p->clip = clip;
  p->loop = loop;
  p->SetVolume(VolumeOf(clip->name));
  p->SetMute(false);
  p->Play();
}

void SoundManager::StopSound(const std::string& name) {
  for (auto& p : soundPool)
    if (p->IsPlaying() && p->clip && p->clip->name == name) p->Stop();
}

int SoundManager::PlayingCount(const std::string& name) const {
  int n = 0;
  for (auto& p : soundPool)
    if (p->IsPlaying() && p->clip && p->clip->name == name) ++n;
  return n;
}

void SoundManager::AddSounds(const std::vector<std::string>& names) {
  for (const auto& n : names)
    if (auto clip = Engine::Audio::LoadClip(ClipPath(n))) nameToSound[ClipName(clip->path)] = clip;
}

void SoundManager::AddSounds(const std::vector<std::shared_ptr<Engine::AudioClip>>& clips) {
  for (const auto& c : clips)
    if (c) nameToSound[c->name] = c;
}

void SoundManager::RemoveSounds(const std::vector<std::string>& names) {
  for (const auto& n : names) nameToSound.erase(ClipName(n));
}

void SoundManager::SetSoundEnabled(bool enabled) { Engine::Store::Shared().SetInt(kSoundKey, enabled ? 1 : 0); }

void SoundManager::SetMusicEnabled(bool enabled) {
  Engine::Store::Shared().SetInt(kMusicKey, enabled ? 1 : 0);
  // Running music is muted rather than stopped, so switching it back on needs no new Play.
  if (BackgroundMusic* m = bgMusic.Get()) m->SetMute(!enabled);
}

void SoundManager::ToggleSound() { SetSoundEnabled(!SoundEnabled()); }
void SoundManager::ToggleMusic() { SetMusicEnabled(!MusicEnabled()); }

void SoundManager::SetBackgroundMusic(BackgroundMusic* music) { bgMusic = music; }

void BackgroundMusic::ReadTemplate(const nlohmann::json& fields) {
  Engine::TemplateFields::Read(fields, "clip", clipPath);
  Engine::TemplateFields::Read(fields, "volume", volume);
}

void BackgroundMusic::Awake() {
  BackgroundMusic* existing = SoundManager::Instance().GetBackgroundMusic();
  if (existing && existing != this) {
    // Start and OnDestroy check this flag, so the rejected object neither plays nor clears the
    // first one's registration.
    duplicate_ = true;
    GetNode()->Destroy();
    return;
  }
  SoundManager::Instance().SetBackgroundMusic(this);
}

void BackgroundMusic::Start() {
  if (duplicate_) return;
  source_.clip = Engine::Audio::LoadClip(clipPath);
  source_.loop = true;
  source_.group = Engine::AudioGroup::Music;
  source_.SetVolume(volume);
  source_.SetMute(!SoundManager::Instance().MusicEnabled());
  source_.Play();
}

void BackgroundMusic::OnDestroy() {
  source_.Stop();
  if (!duplicate_ && SoundManager::Instance().GetBackgroundMusic() == this)
    SoundManager::Instance().SetBackgroundMusic(nullptr);
}

}  // namespace Tilecraft::Core
