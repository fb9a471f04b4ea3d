// The ciphers, hashes and encodings the game and its services speak, over nettle.
//
// Byte strings travel as std::string (any byte value, no terminator meaning). Everything that
// can fail on outside input (a wrong key length, a ciphertext of the wrong size, bad padding,
// text that is not Base64) answers std::nullopt; nothing here throws or asserts on input.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Engine::Crypto {

// DES in ECB mode with PKCS#7 padding. The key is the first 8 bytes of the UTF-8 key text
// (bytes, not characters: "Sch1üssel" gives 53 63 68 31 c3 bc 73 73). A key text shorter than
// 8 bytes is refused.
std::optional<std::string> DesEcbEncrypt(std::string_view keyText, std::string_view plain);
// Refuses a ciphertext that is empty, not a multiple of 8 bytes, or whose padding is not PKCS#7.
std::optional<std::string> DesEcbDecrypt(std::string_view keyText, std::string_view cipher);

// AES in CBC mode with zero padding. The key is 16, 24 or 32 bytes (AES-128/192/256), the IV 16
// bytes; other sizes are refused. The plaintext is padded with NUL bytes to a multiple of 16 (an
// empty text gives an empty ciphertext).
std::optional<std::string> AesCbcEncrypt(std::string_view key, std::string_view iv, std::string_view plain);
// Refuses a ciphertext that is not a multiple of 16 bytes. Trailing NUL bytes are stripped, so a
// plaintext that itself ended in NUL bytes comes back without them (zero padding cannot tell).
std::optional<std::string> AesCbcDecrypt(std::string_view key, std::string_view iv, std::string_view cipher);

// HMAC-SHA256: the 32 raw bytes, or as 64 lowercase hex digits.
std::string HmacSha256(std::string_view key, std::string_view message);
std::string HmacSha256Hex(std::string_view key, std::string_view message);

// MD5 of the bytes as 32 lowercase hex digits.
std::string Md5Hex(std::string_view data);

// Base64 without "=" padding: the standard alphabet (+ /) and the URL-safe one (- _).
std::string Base64Encode(std::string_view data);
std::string Base64UrlEncode(std::string_view data);
// Decoders accept text with or without padding and skip ASCII whitespace. Characters outside the
// alphabet, a length that cannot be Base64 (one character left over) or misplaced padding are
// refused.
std::optional<std::string> Base64Decode(std::string_view text);
std::optional<std::string> Base64UrlDecode(std::string_view text);

// Lowercase hex of bytes, and back (refuses odd lengths and non-hex digits; either case).
std::string ToHex(std::string_view data);
std::optional<std::string> FromHex(std::string_view hex);

}  // namespace Engine::Crypto
