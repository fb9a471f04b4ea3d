/*
 * Parses six or eight hex digits, with an optional leading #, into channels from 0 to 1. The
 * output is written only on success, and six digits give full alpha.
 */
#include <cstring>
#include <string>

#include "engine/Math.h"

namespace Engine {

bool Color::Parse(const char* text, Color& out) {
  if (!text) return false;
  if (*text == '#') ++text;
  size_t n = std::strlen(text);
  if (n != 6 && n != 8) return false;
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < n / 2; ++i) {
    char part[3] = {text[2 * i], text[2 * i + 1], 0};
    char* end = nullptr;
    unsigned long x = std::strtoul(part, &end, 16);
    // Both characters must be consumed, so "1G" fails.
    if (end != part + 2) return false;
    v[i] = static_cast<unsigned>(x);
  }
  out = {v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f};
  return true;
}

}  // namespace Engine
