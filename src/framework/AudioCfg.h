// Rows of the audio table "Data/AudioCfg": which clip an id plays, how loud, on which channel.
#pragma once

#include <string>
#include <string_view>

#include "framework/ConfigMgr.h"

namespace Common::GameCore {

enum class EAudioType : int { BG = 0, UI = 1, Scene = 2 };
std::span<const Engine::JsonEnumName> JsonEnumNames(EAudioType*);
inline std::string_view JsonTypeName(EAudioType*) { return "EAudioType"; }

struct AudioCfg : AbstractConfig {
  static constexpr std::string_view kTableName = "AudioCfg";
  std::string name;  // clip under "Audio/"
  EAudioType type = EAudioType::UI;
  int volume = 100;  // percent
  bool loop = false;
  int source = 0;     // dedicated channel; 0 = any free general source
  bool skip = false;  // drop a request while the channel still plays

  const std::string& Path() const { return name; }
  float Volume() const { return static_cast<float>(volume) / 100.f; }
  int SourceId() const { return source; }
};
void JsonFields(Engine::JsonFieldReader& f, AudioCfg& r);
inline std::string_view JsonTypeName(AudioCfg*) { return "AudioCfg"; }

}  // namespace Common::GameCore
