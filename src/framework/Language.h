// The device language as the framework distinguishes it: the nine languages that have their own
// message column and atlas suffix, and everything else.
#pragma once

#include <string>
#include <string_view>

namespace Common {

enum class ELanguage {
  Other,
  French,
  German,
  Japanese,
  Portuguese,
  Russian,
  Spanish,
  Thai,
  ChineseSimplified,
  ChineseTraditional
};

// From an engine language code ("de", "ja", "zh-cn", "zh-tw"); "zh" alone (no script) is Other.
ELanguage LanguageFromCode(std::string_view code);
// The device language, read from Engine::Device once and then kept for the run.
ELanguage DeviceLanguage();
// Replaces the kept language (tests, the app's --lang after start); Reset forgets it.
void SetDeviceLanguage(ELanguage language);
void ResetDeviceLanguage();
// Atlas suffix of localised images ("_de", "_cn-sc"; "" for Other).
std::string_view AtlasSuffix(ELanguage language);
// Message column name ("de", "cn_sc"; "message" for Other).
std::string_view MessageColumn(ELanguage language);

}  // namespace Common
