/*
 * Plays table-driven sound effects, music and vibration. A request by id goes from table row to
 * loaded clip to source: a row with a channel number reuses that channel's own source, while other
 * rows take an idle general source or a new one. The switches are read from Settings when the
 * instance is built; each setter updates the member and the stored value, and the music and sound
 * setters also mute or unmute existing sources. Effect plays make sure a repeating sweep of idle
 * general sources is running.
 */
#include "framework/AudioMgr.h"

#include "engine/Device.h"
#include "engine/Log.h"
#include "framework/AudioCfg.h"
#include "framework/ResMgr.h"
#include "framework/Settings.h"
#include "framework/Timers.h"

namespace Common::GameCore {
namespace {
std::unique_ptr<AudioMgr>& Slot() {
  static std::unique_ptr<AudioMgr> slot;
  return slot;
}
constexpr Engine::JsonEnumName kAudioTypeNames[] = {{"BG", 0}, {"UI", 1}, {"Scene", 2}};
}  // namespace

std::span<const Engine::JsonEnumName> JsonEnumNames(EAudioType*) { return kAudioTypeNames; }

void JsonFields(Engine::JsonFieldReader& f, AudioCfg& r) {
  f("key", r.key)("name", r.name)("type", r.type)("volume", r.volume)("loop", r.loop)("source", r.source)("skip",
                                                                                                          r.skip);
}

AudioMgr& AudioMgr::Instance() {
  if (!Slot()) Slot().reset(new AudioMgr());
  return *Slot();
}

void AudioMgr::ResetInstance() { Slot().reset(); }

AudioMgr::AudioMgr() {
  auto& s = Settings::Instance();
  musicOn_ = s.GetBool(kMusicKey, true);
  soundOn_ = s.GetBool(kSoundKey, true);
  vibrationOn_ = s.GetBool(kVibrationKey, true);
}

void AudioMgr::SetMusicOn(bool on) {
  musicOn_ = on;
  Settings::Instance().SetBool(kMusicKey, on);
  if (m_BgmSource) m_BgmSource->SetMute(!on);
}

void AudioMgr::SetSoundOn(bool on) {
  soundOn_ = on;
  Settings::Instance().SetBool(kSoundKey, on);
  for (auto& s : m_SourceList) s->SetMute(!on);
  for (auto& [id, s] : sourceGroup) s->SetMute(!on);
}

void AudioMgr::SetVibrationOn(bool on) {
  vibrationOn_ = on;
  Settings::Instance().SetBool(kVibrationKey, on);
}

// The pointer survives growth of the list, which holds unique_ptrs, but the sweep deletes the
// source once it is idle. Use it at once and do not keep it.
Engine::AudioSource* AudioMgr::FreeGeneralSource() {
  for (auto& s : m_SourceList)
    if (!s->IsPlaying()) return s.get();
  m_SourceList.push_back(std::make_unique<Engine::AudioSource>());
  // SetSoundOn only reaches sources that already exist, so one made later takes the switch here.
  m_SourceList.back()->SetMute(!soundOn_);
  return m_SourceList.back().get();
}

void AudioMgr::PlayClipById(int id) {
  if (!soundOn_) return;
  if (id == 0) id = 1;
  const AudioCfg* row = ConfigMgr::Instance().GetConfig<AudioCfg>(id);
  if (!row) {
    Engine::Log::Error("no clip id=" + std::to_string(id));
    return;
  }
  auto clip = ResMgr::Instance().LoadClip("Audio/" + row->name);
  if (!clip) {
    Engine::Log::Error("Play clip null: " + row->name);
    return;
  }
  EnsureSweep();
  Engine::AudioSource* source;
  if (row->source != 0) {
    auto& slot = sourceGroup[row->source];
    if (!slot) {
      slot = std::make_unique<Engine::AudioSource>();
      slot->SetMute(!soundOn_);
    }
    // Without skip, a busy channel is taken over: its clip is replaced and playback starts again.
    if (slot->IsPlaying() && row->skip) return;
    source = slot.get();
  } else {
    source = FreeGeneralSource();
  }
  source->clip = clip;
  source->loop = row->loop;
  // A table volume of 50 arrives here as 0.5.
  source->SetVolume(row->Volume());
  source->Play();
}

// Music being off does not block the request: the track starts muted, so SetMusicOn(true) can
// unmute it without a second call.
void AudioMgr::PlayBGM(int id) {
  const AudioCfg* row = ConfigMgr::Instance().GetConfig<AudioCfg>(id);
  if (!row) {
    Engine::Log::Error("no clip id=" + std::to_string(id));
    return;
  }
  auto clip = ResMgr::Instance().LoadClip("Audio/" + row->name);
  if (!clip) {
    Engine::Log::Error("Play clip null: " + row->name);
    return;
  }
  if (!m_BgmSource) {
    m_BgmSource = std::make_unique<Engine::AudioSource>();
    m_BgmSource->group = Engine::AudioGroup::Music;
  }
  m_BgmSource->clip = clip;
  m_BgmSource->loop = row->loop;
  m_BgmSource->SetVolume(row->Volume());
  m_BgmSource->SetMute(!musicOn_);
  m_BgmSource->Play();
}

void AudioMgr::StopBGM() {
  if (m_BgmSource) m_BgmSource->Stop();
}

void AudioMgr::Vibrate(int milliseconds) {
  if (vibrationOn_) Engine::Device::Vibrate(milliseconds);
}

void AudioMgr::PlayClip(const std::shared_ptr<Engine::AudioClip>& clip, bool loop, float volume) {
  if (!clip) return;
  EnsureSweep();
  Engine::AudioSource* s = FreeGeneralSource();
  s->clip = clip;
  s->loop = loop;
  s->SetVolume(volume);
  s->Play();
}

const Engine::AudioSource* AudioMgr::ChannelSource(int channel) const {
  auto it = sourceGroup.find(channel);
  return it == sourceGroup.end() ? nullptr : it->second.get();
}

void AudioMgr::RemoveIdleSources() {
  std::erase_if(m_SourceList, [](const std::unique_ptr<Engine::AudioSource>& s) { return !s->IsPlaying(); });
}

Engine::Sequence AudioMgr::SweepLoop(std::weak_ptr<char> life) {
  while (true) {
    co_await Engine::WaitRealSeconds(10);
    // Tested before Instance() is called, which would otherwise build a new manager after
    // ResetInstance just to sweep it. life_ dies with its manager, and that ends this loop.
    if (life.expired()) co_return;
    Instance().RemoveIdleSources();
  }
}

void AudioMgr::EnsureSweep() {
  // The sweep runs on the framework's host node; a new runtime (tests) needs a new one.
  if (sweep_.IsRunning()) return;
  // With no host node nothing starts; the next effect play tries again.
  if (TimerHost()) sweep_ = StartTimedSequence(SweepLoop(life_));
}

}  // namespace Common::GameCore
