// The scrambling of packaged data tables: every UTF-16 code unit of the text is XORed with the
// key's code unit at the same position modulo the key length (8). Scrambling and unscrambling are
// the same operation. Shared by the game (ConfigMgr) and the build step (tools/scramble-tables),
// so both agree byte for byte. Header-only on purpose: the tool links nothing else.
//
// On disk a scrambled table is the UTF-8 form of the scrambled code units. With an ASCII key a
// surrogate unit stays a surrogate of the same half, so a valid text stays valid UTF-16.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Common::GameCore {

// UTF-8 -> UTF-16 code units; nullopt on malformed UTF-8 (a damaged file).
inline std::optional<std::u16string> Utf8ToUtf16(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    auto b = static_cast<unsigned char>(in[i]);
    uint32_t cp;
    size_t n;
    if (b < 0x80) {
      cp = b;
      n = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      n = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      n = 4;
    } else
      return std::nullopt;
    if (i + n > in.size()) return std::nullopt;
    for (size_t k = 1; k < n; ++k) {
      auto c = static_cast<unsigned char>(in[i + k]);
      if ((c & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms are refused; lone surrogates (3-byte D800..DFFF) are kept as units so a
    // scrambled text with one survives the round trip.
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return std::nullopt;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += n;
  }
  return out;
}

// UTF-16 code units -> UTF-8; surrogate pairs are joined, a lone surrogate is written as its
// own 3-byte form (never produced from valid input with an ASCII key).
inline std::string Utf16ToUtf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    uint32_t cp = in[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// XOR of every code unit with key[i mod key length]. An empty key leaves the text as it is.
inline std::u16string TextDecrypt(std::u16string_view text, std::u16string_view key) {
  std::u16string out(text);
  if (key.empty()) return out;
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char16_t>(out[i] ^ key[i % key.size()]);
  return out;
}

// The same on UTF-8 texts; nullopt when the text is not UTF-8.
inline std::optional<std::string> ScrambleUtf8(std::string_view text, std::string_view key) {
  auto units = Utf8ToUtf16(text);
  auto keyUnits = Utf8ToUtf16(key);
  if (!units || !keyUnits) return std::nullopt;
  return Utf16ToUtf8(TextDecrypt(*units, *keyUnits));
}

// True for a usable key: 8 ASCII characters (keeps surrogates paired, see above).
inline bool IsValidTableKey(std::string_view key) {
  if (key.size() != 8) return false;
  for (char c : key)
    if (static_cast<unsigned char>(c) >= 0x80 || c == 0) return false;
  return true;
}

}  // namespace Common::GameCore
