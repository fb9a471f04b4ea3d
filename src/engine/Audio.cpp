/*
 * Plays clips on mixer channels while a device is open, and otherwise keeps only a start time and
 * a length, from which playing is computed on the runtime's clock. Loading a clip finds its file,
 * reads the length from the header and caches the result; loading and playing both call Open()
 * themselves, so callers need no set-up step. The static functions and the sources share the mode,
 * the clip cache and the channel owner table. A source halts a channel, or reports it as playing,
 * only while the table still names it as owner.
 */
#include "engine/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"

namespace Engine {
namespace {

Audio::Mode g_mode = Audio::Mode::Closed;
// The transparent comparator lets LoadClip search with a string_view without building a string.
std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> g_clips;
// Which source owns each mixer channel, so a source never reports (or stops) a sound that a later
// source started on the same channel.
std::vector<const AudioSource*> g_channelOwner;
// Sizes both the mixer's channels and the owner table, so a channel number indexes the table
// directly.
constexpr int kChannels = 32;
bool g_paused = false;

double RealNow() {
  Runtime* rt = Runtime::Current();
  return rt ? rt->Time().unscaledTime : 0;
}

// Seconds of sound in a RIFF/WAVE file, from its fmt and data chunks; 0 when unreadable.
double WavLength(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  char riff[12];
  if (!in.read(riff, 12) || std::string(riff, 4) != "RIFF" || std::string(riff + 8, 4) != "WAVE") return 0;
  uint32_t byteRate = 0;
  while (in) {
    char head[8];
    if (!in.read(head, 8)) break;
    // Sizes are little-endian. The unsigned casts stop bytes above 127 from sign-extending, and
    // the top byte is widened before its shift so it cannot overflow an int. Bytes 10 B1 02 00
    // (hex) give 176400.
    uint32_t size = static_cast<unsigned char>(head[4]) | static_cast<unsigned char>(head[5]) << 8 |
                    static_cast<unsigned char>(head[6]) << 16 |
                    static_cast<uint32_t>(static_cast<unsigned char>(head[7])) << 24;
    std::string id(head, 4);
    if (id == "fmt ") {
      std::vector<char> fmt(size);
      if (!in.read(fmt.data(), size) || size < 12) return 0;
      // The byte rate sits at offsets 8 to 11 of the chunk, hence the minimum size of 12 above.
      byteRate = static_cast<unsigned char>(fmt[8]) | static_cast<unsigned char>(fmt[9]) << 8 |
                 static_cast<unsigned char>(fmt[10]) << 16 |
                 static_cast<uint32_t>(static_cast<unsigned char>(fmt[11])) << 24;
    } else if (id == "data") {
      // 352800 data bytes at 176400 bytes per second give 2 seconds. A data chunk that comes
      // before fmt gives 0.
      return byteRate ? static_cast<double>(size) / byteRate : 0;
    } else {
      // Chunks are padded to an even length: a size of 5 skips 6 bytes.
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return 0;
}

// ALSA prints its own errors straight to stderr (nine lines on a machine without a sound card)
// while SDL probes it. SDL loads libasound itself; when it is there, give it a handler that drops
// them: the one line below says what matters.
extern "C" void DropAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
  static bool done = false;
  if (done) return;
  // Set before the attempt, so a missing library is not searched for again.
  done = true;
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(&DropAlsaError);
  // Kept loaded: the handler must stay installed while SDL uses the library.
}

bool TryOpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    // SDL counts subsystem starts; without this the retry in Open() would keep the driver already
    // chosen.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(kChannels);
  g_channelOwner.assign(kChannels, nullptr);
  return true;
}

}  // namespace

Audio::Mode Audio::Open(bool forceNull) {
  if (g_mode != Mode::Closed) return g_mode;
  Runtime* rt = Runtime::Current();
  if (forceNull || (rt && rt->Backend().IsHeadless())) {
    g_mode = Mode::Null;
    return g_mode;
  }
  QuietAlsa();
  if (TryOpenDevice()) {
    g_mode = Mode::Device;
    return g_mode;
  }
  // Copied before the retry, which may replace SDL's error text.
  const std::string why = SDL_GetError();
  // The hint alone loses against an SDL_AUDIODRIVER already set in the environment.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (TryOpenDevice()) {
    Log::Warning("no sound device (" + why + "): playing without sound");
    // The dummy driver counts as a device: clips are decoded and channels run, just unheard.
    g_mode = Mode::Device;
    return g_mode;
  }
  Log::Warning("no sound device (" + why + "): playing without sound; the silent driver failed too (" + SDL_GetError() +
               ")");
  g_mode = Mode::Null;
  return g_mode;
}

Audio::Mode Audio::CurrentMode() { return g_mode; }

void Audio::SetPaused(bool paused) {
  if (paused == g_paused) return;
  g_paused = paused;
  if (g_mode != Mode::Device) return;
  if (paused)
    Mix_Pause(-1);
  else
    Mix_Resume(-1);
}

bool Audio::Paused() { return g_paused; }

void Audio::Close() {
  if (g_mode == Mode::Device) {
    Mix_HaltChannel(-1);
    g_clips.clear();  // chunks must go before the mixer closes
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_channelOwner.clear();
  }
  // Comes last because the chunk deleter frees only while the mode is still Device.
  g_mode = Mode::Closed;
}

std::shared_ptr<AudioClip> Audio::LoadClip(std::string_view path) {
  if (auto it = g_clips.find(path); it != g_clips.end()) return it->second;
  auto file = Resources::AudioFile(path);
  if (!file) return nullptr;
  auto clip = std::make_shared<AudioClip>();
  clip->path = std::string(path);
  // Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole path becomes the
  // name.
  clip->name = clip->path.substr(clip->path.rfind('/') + 1);
  clip->file = file->string();
  clip->length = WavLength(clip->file);
  // Without a length in the header the samples tell it: decode now (else on the first play).
  if (Open() == Mode::Device && clip->length <= 0) {
    if (!Decode(*clip)) return nullptr;
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    // alen counts bytes and the 2 is bytes per sample: at 44100 Hz stereo, 88200 bytes last 0.5
    // seconds.
    if (freq > 0 && channels > 0)
      clip->length = static_cast<double>(static_cast<Mix_Chunk*>(clip->chunk.get())->alen) / (freq * channels * 2);
  }
  g_clips.emplace(clip->path, clip);
  return clip;
}

bool Audio::Decode(AudioClip& clip) {
  if (clip.chunk) return true;
  // A refusal for want of a device does not mark the clip, so it can still be decoded later.
  if (clip.undecodable || Open() != Mode::Device) return false;
  Mix_Chunk* chunk = Mix_LoadWAV(clip.file.c_str());
  if (!chunk) {
    Log::Warning("audio clip " + clip.path + ": " + Mix_GetError());
    clip.undecodable = true;
    return false;
  }
  // A clip held by a source can outlive Close(); its chunk is then not handed to a mixer that is
  // gone.
  clip.chunk = std::shared_ptr<void>(chunk, [](void* c) {
    if (g_mode == Mode::Device) Mix_FreeChunk(static_cast<Mix_Chunk*>(c));
  });
  return true;
}

void Audio::ClearClips() { g_clips.clear(); }

namespace {
float g_groupVolume[2] = {1, 1};
std::function<void(AudioGroup, float)> g_groupListener;
}  // namespace

void Audio::SetGroupVolume(AudioGroup group, float volume) {
  volume = volume < 0 ? 0 : volume > 1 ? 1 : volume;
  g_groupVolume[static_cast<int>(group)] = volume;
  // The table is empty until a device opens; sources started later pick the level up in Play().
  for (const AudioSource* s : g_channelOwner)
    if (s && s->group == group) s->Apply();
  if (g_groupListener) g_groupListener(group, volume);
}

float Audio::GroupVolume(AudioGroup group) { return g_groupVolume[static_cast<int>(group)]; }

void Audio::SetGroupVolumeListener(std::function<void(AudioGroup, float)> listener) {
  g_groupListener = std::move(listener);
}

AudioSource::~AudioSource() { Stop(); }

void AudioSource::Play() {
  Stop();
  if (!clip) return;
  // Without a device, or with a clip that cannot be decoded, control falls through to the clock
  // timing below.
  if (Audio::Open() == Audio::Mode::Device && Audio::Decode(*clip)) {
    channel_ = Mix_PlayChannel(-1, static_cast<Mix_Chunk*>(clip->chunk.get()), loop ? -1 : 0);
    if (channel_ >= 0 && channel_ < static_cast<int>(g_channelOwner.size())) {
      // Replaces any earlier owner, whose Stop() then leaves this sound alone.
      g_channelOwner[static_cast<size_t>(channel_)] = this;
      Apply();
    } else {
      channel_ = -1;  // every channel busy: this sound is dropped
    }
    return;
  }
  startedAt_ = RealNow();
  length_ = clip->length;
  // Copied at the start, so changing loop later does not affect a sound already running.
  nullLoop_ = loop;
}

void AudioSource::Stop() {
  if (channel_ >= 0 && Audio::CurrentMode() == Audio::Mode::Device &&
      channel_ < static_cast<int>(g_channelOwner.size()) && g_channelOwner[static_cast<size_t>(channel_)] == this) {
    Mix_HaltChannel(channel_);
    g_channelOwner[static_cast<size_t>(channel_)] = nullptr;
  }
  channel_ = -1;
  startedAt_ = -1;
}

bool AudioSource::IsPlaying() const {
  if (channel_ >= 0) {
    return Audio::CurrentMode() == Audio::Mode::Device && channel_ < static_cast<int>(g_channelOwner.size()) &&
           g_channelOwner[static_cast<size_t>(channel_)] == this && Mix_Playing(channel_);
  }
  if (startedAt_ < 0) return false;
  // The small margin absorbs rounding in summed frame times: a 0.5 second sound started at 1.0 has
  // ended by 1.5.
  return nullLoop_ || RealNow() < startedAt_ + length_ - 1e-6;
}

void AudioSource::SetVolume(float volume) {
  volume_ = volume < 0 ? 0 : volume > 1 ? 1 : volume;
  Apply();
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  Apply();
}

// Adding 0.5 rounds to the nearest mixer step: 0.7 at full group level is 89.6 of 128, so 90.
// Muting leaves volume_ untouched, so unmuting restores it.
void AudioSource::Apply() const {
  if (channel_ >= 0 && Audio::CurrentMode() == Audio::Mode::Device)
    Mix_Volume(channel_, mute_ ? 0 : static_cast<int>(volume_ * Audio::GroupVolume(group) * MIX_MAX_VOLUME + 0.5f));
}

}  // namespace Engine
