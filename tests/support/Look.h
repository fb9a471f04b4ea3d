// BV_LOOK_SIZE=WxH and BV_LOOK_LANG=CODE replay a window test at another window size or in
// another language, for a look by eye (e.g. BV_LOOK_SIZE=360x640 BV_LOOK_LANG=ru). Its
// screenshots then carry the variant in their names, so the usual ones stay as they are.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Device.h"

namespace TestSupport {

// The window size to use (the test's own unless BV_LOOK_SIZE says otherwise); also switches
// the texts to BV_LOOK_LANG when it is set.
inline void ApplyLook(int& width, int& height) {
  if (const char* size = std::getenv("BV_LOOK_SIZE")) std::sscanf(size, "%dx%d", &width, &height);
  if (const char* lang = std::getenv("BV_LOOK_LANG")) Engine::Device::SetLanguageOverride(lang);
}

// "" normally, else "-<size>-<lang>" for screenshot names.
inline std::string LookSuffix() {
  const char* size = std::getenv("BV_LOOK_SIZE");
  const char* lang = std::getenv("BV_LOOK_LANG");
  if (!size && !lang) return "";
  return std::string("-") + (size ? size : "default") + "-" + (lang ? lang : "en");
}

}  // namespace TestSupport
