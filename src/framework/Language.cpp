/*
 * Turns the device's language code into an ELanguage and that into the names used by localised
 * resources. DeviceLanguage asks the device once and keeps the answer until it is set or reset,
 * and the two switch functions translate the value into an atlas suffix or a message column.
 */
#include "framework/Language.h"

#include <optional>

#include "engine/Device.h"

namespace Common {
namespace {
std::optional<ELanguage>& Kept() {
  static std::optional<ELanguage> kept;
  return kept;
}
}  // namespace

// Most languages ignore the region, so "pt-br" is cut to "pt" and gives Portuguese. Chinese needs
// the full code to tell the scripts apart, so a bare "zh" gives Other. Comparisons are
// case-sensitive and expect lower case.
ELanguage LanguageFromCode(std::string_view code) {
  std::string_view base = code.substr(0, code.find('-'));
  if (base == "fr") return ELanguage::French;
  if (base == "de") return ELanguage::German;
  if (base == "ja") return ELanguage::Japanese;
  if (base == "pt") return ELanguage::Portuguese;
  if (base == "ru") return ELanguage::Russian;
  if (base == "es") return ELanguage::Spanish;
  if (base == "th") return ELanguage::Thai;
  if (code == "zh-cn") return ELanguage::ChineseSimplified;
  if (code == "zh-tw") return ELanguage::ChineseTraditional;
  return ELanguage::Other;
}

ELanguage DeviceLanguage() {
  if (!Kept()) Kept() = LanguageFromCode(Engine::Device::Language());
  return *Kept();
}

void SetDeviceLanguage(ELanguage language) { Kept() = language; }
void ResetDeviceLanguage() { Kept().reset(); }

std::string_view AtlasSuffix(ELanguage language) {
  switch (language) {
    case ELanguage::French:
      return "_fr";
    case ELanguage::German:
      return "_de";
    case ELanguage::Japanese:
      return "_jp";
    case ELanguage::Portuguese:
      return "_pt";
    case ELanguage::Russian:
      return "_ru";
    case ELanguage::Spanish:
      return "_es";
    case ELanguage::Thai:
      return "_th";
    case ELanguage::ChineseSimplified:
      return "_cn-sc";
    case ELanguage::ChineseTraditional:
      return "_cn-tr";
    case ELanguage::Other:
      break;
  }
  return "";
}

// These names must match those MessageCfg::Column knows, as it answers "" for others. Note "jp"
// here against the device code "ja", and "cn_sc" against the atlas suffix "_cn-sc".
std::string_view MessageColumn(ELanguage language) {
  switch (language) {
    case ELanguage::French:
      return "fr";
    case ELanguage::German:
      return "de";
    case ELanguage::Japanese:
      return "jp";
    case ELanguage::Portuguese:
      return "pt";
    case ELanguage::Russian:
      return "ru";
    case ELanguage::Spanish:
      return "es";
    case ELanguage::Thai:
      return "th";
    case ELanguage::ChineseSimplified:
      return "cn_sc";
    case ELanguage::ChineseTraditional:
      return "cn_tr";
    case ELanguage::Other:
      break;
  }
  return "message";
}

}  // namespace Common
