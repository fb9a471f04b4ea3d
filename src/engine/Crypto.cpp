/*
 * Wraps nettle's block ciphers, digests and Base64 coder so that callers pass and receive byte
 * strings and never hold a nettle context. Each call builds its context on the stack, so nothing
 * carries over from one call to the next. The cipher functions check key, IV and length before any
 * block is processed, and then let nettle write into an output string sized beforehand. Both
 * Base64 alphabets share one encoder and one decoder, and the hex forms of the digests are made by
 * ToHex.
 */
#include "engine/Crypto.h"

#include <nettle/aes.h>
#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/hmac.h>
#include <nettle/md5.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace Engine::Crypto {
namespace {

// The casts copy nothing: the pointer is good only while the viewed string lives and is not
// resized.
const uint8_t* Bytes(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }
uint8_t* Bytes(std::string& s) { return reinterpret_cast<uint8_t*>(s.data()); }

// One AES context for the three key sizes, so CBC can be driven through a single cipher function.
struct AesKey {
  // Tells which union member is in use. The block functions choose by it, so it has to match the
  // key that was set.
  size_t size = 0;
  union {
    aes128_ctx k128;
    aes192_ctx k192;
    aes256_ctx k256;
  };
};

// The direction is fixed here, because AES decryption needs its own key schedule: a key set with
// decrypt = true belongs with AesDecryptBlocks only. On false no schedule has been written, so k
// must not be used.
bool SetAesKey(AesKey& k, std::string_view key, bool decrypt) {
  k.size = key.size();
  switch (key.size()) {
    case 16:
      decrypt ? aes128_set_decrypt_key(&k.k128, Bytes(key)) : aes128_set_encrypt_key(&k.k128, Bytes(key));
      return true;
    case 24:
      decrypt ? aes192_set_decrypt_key(&k.k192, Bytes(key)) : aes192_set_encrypt_key(&k.k192, Bytes(key));
      return true;
    case 32:
      decrypt ? aes256_set_decrypt_key(&k.k256, Bytes(key)) : aes256_set_encrypt_key(&k.k256, Bytes(key));
      return true;
    default:
      return false;
  }
}

// Has the shape of nettle's cipher callback: cbc_encrypt passes ctx through untyped, and it must
// point to an AesKey that SetAesKey accepted. The last branch can take 32 for granted because no
// other size gets that far.
void AesEncryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
  const auto* k = static_cast<const AesKey*>(ctx);
  if (k->size == 16)
    aes128_encrypt(&k->k128, length, dst, src);
  else if (k->size == 24)
    aes192_encrypt(&k->k192, length, dst, src);
  else
    aes256_encrypt(&k->k256, length, dst, src);
}

void AesDecryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
  const auto* k = static_cast<const AesKey*>(ctx);
  if (k->size == 16)
    aes128_decrypt(&k->k128, length, dst, src);
  else if (k->size == 24)
    aes192_decrypt(&k->k192, length, dst, src);
  else
    aes256_decrypt(&k->k256, length, dst, src);
}

// A fixed ASCII set, so the answer does not depend on the locale and a negative char needs no
// cast.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::optional<std::string> DecodeBase64(std::string_view text, bool urlSafe) {
  // nettle's decoder wants the padding back; the game's texts come without it.
  std::string clean;
  clean.reserve(text.size() + 2);
  for (char c : text)
    if (!IsSpace(c)) clean.push_back(c);
  // Text that carries padding must be complete: one or two "=" at the very end and a total length
  // divisible by 4. So "QQ==" and the bare "QQ" both pass, while "QQ=" and "Q=Q=" do not. The
  // padding is then cut off so that both forms take the same path below.
  size_t firstPad = clean.find('=');
  size_t padding = 0;
  if (firstPad != std::string::npos) {
    padding = clean.size() - firstPad;
    if (padding > 2 || clean.find_first_not_of('=', firstPad) != std::string::npos) return std::nullopt;
    if (clean.size() % 4 != 0) return std::nullopt;
    clean.resize(firstPad);
  }
  // Each character carries 6 bits, so one left over cannot fill a byte. Two left over give one
  // byte and three give two, which is why the loop below adds at most two "=".
  if (clean.size() % 4 == 1) return std::nullopt;
  while (clean.size() % 4 != 0) clean.push_back('=');

  base64_decode_ctx ctx;
  if (urlSafe)
    base64url_decode_init(&ctx);
  else
    base64_decode_init(&ctx);
  // An upper bound: four characters reserve 3 bytes, though "QQ==" yields only one. The decoder
  // reports the real count in outLength, and the string is cut to it at the end.
  std::string out(BASE64_DECODE_LENGTH(clean.size()), '\0');
  size_t outLength = out.size();
  if (!base64_decode_update(&ctx, &outLength, Bytes(out), clean.size(), clean.data())) return std::nullopt;
  if (!base64_decode_final(&ctx)) return std::nullopt;
  out.resize(outLength);
  return out;
}

std::string EncodeBase64(std::string_view data, bool urlSafe) {
  base64_encode_ctx ctx;
  if (urlSafe)
    base64url_encode_init(&ctx);
  else
    base64_encode_init(&ctx);
  // Room for the worst case. The update call holds back bits that do not fill a character, and the
  // final call writes them with the padding; n adds up both. One byte "A" becomes "QQ==", then
  // "QQ" once the padding is dropped.
  std::string out(BASE64_ENCODE_LENGTH(data.size()) + BASE64_ENCODE_FINAL_LENGTH, '\0');
  size_t n = base64_encode_update(&ctx, out.data(), data.size(), Bytes(data));
  n += base64_encode_final(&ctx, out.data() + n);
  out.resize(n);
  while (!out.empty() && out.back() == '=') out.pop_back();
  return out;
}

}  // namespace

std::optional<std::string> DesEcbEncrypt(std::string_view keyText, std::string_view plain) {
  if (keyText.size() < DES_KEY_SIZE) return std::nullopt;
  des_ctx ctx;
  // A weak key still encrypts; nettle only reports it, and the peers accept any key.
  des_set_key(&ctx, Bytes(keyText));
  // Always 1 to 8, never 0: 5 bytes get three bytes of value 3, and 8 bytes get a whole extra
  // block of value 8. That way DesEcbDecrypt always has a pad to read.
  size_t pad = DES_BLOCK_SIZE - plain.size() % DES_BLOCK_SIZE;
  std::string buffer(plain);
  buffer.append(pad, static_cast<char>(pad));
  std::string out(buffer.size(), '\0');
  des_encrypt(&ctx, buffer.size(), Bytes(out), Bytes(buffer));
  return out;
}

std::optional<std::string> DesEcbDecrypt(std::string_view keyText, std::string_view cipher) {
  if (keyText.size() < DES_KEY_SIZE) return std::nullopt;
  // Padded text has at least one block, and out.back() below needs one byte to read.
  if (cipher.empty() || cipher.size() % DES_BLOCK_SIZE != 0) return std::nullopt;
  des_ctx ctx;
  des_set_key(&ctx, Bytes(keyText));
  std::string out(cipher.size(), '\0');
  des_decrypt(&ctx, cipher.size(), Bytes(out), Bytes(cipher));
  // Unsigned, so a byte of 0x80 or more counts as too large instead of negative. With pad at most
  // 8 and out at least 8 bytes long, the subtraction in the loop cannot wrap.
  auto pad = static_cast<unsigned char>(out.back());
  if (pad == 0 || pad > DES_BLOCK_SIZE) return std::nullopt;
  for (size_t i = out.size() - pad; i < out.size(); ++i)
    if (static_cast<unsigned char>(out[i]) != pad) return std::nullopt;
  out.resize(out.size() - pad);
  return out;
}

std::optional<std::string> AesCbcEncrypt(std::string_view key, std::string_view iv, std::string_view plain) {
  AesKey k;
  if (iv.size() != AES_BLOCK_SIZE || !SetAesKey(k, key, false)) return std::nullopt;
  std::string buffer(plain);
  // The outer modulo turns a full 16 into 0: 20 bytes get 12 NULs, while 16 bytes or none get
  // nothing added.
  buffer.append((AES_BLOCK_SIZE - buffer.size() % AES_BLOCK_SIZE) % AES_BLOCK_SIZE, '\0');
  std::string out(buffer.size(), '\0');
  // CBC advances the IV in place: work on a copy so the caller's IV stays the same.
  uint8_t ivCopy[AES_BLOCK_SIZE];
  std::memcpy(ivCopy, iv.data(), AES_BLOCK_SIZE);
  if (!buffer.empty())
    cbc_encrypt(&k, AesEncryptBlocks, AES_BLOCK_SIZE, ivCopy, buffer.size(), Bytes(out), Bytes(buffer));
  return out;
}

std::optional<std::string> AesCbcDecrypt(std::string_view key, std::string_view iv, std::string_view cipher) {
  AesKey k;
  if (iv.size() != AES_BLOCK_SIZE || !SetAesKey(k, key, true)) return std::nullopt;
  // CBC works on whole blocks. An empty ciphertext passes this test and comes back as an empty
  // text, not as nullopt.
  if (cipher.size() % AES_BLOCK_SIZE != 0) return std::nullopt;
  std::string out(cipher.size(), '\0');
  uint8_t ivCopy[AES_BLOCK_SIZE];
  std::memcpy(ivCopy, iv.data(), AES_BLOCK_SIZE);
  if (!cipher.empty())
    cbc_decrypt(&k, AesDecryptBlocks, AES_BLOCK_SIZE, ivCopy, cipher.size(), Bytes(out), Bytes(cipher));
  while (!out.empty() && out.back() == '\0') out.pop_back();
  return out;
}

std::string HmacSha256(std::string_view key, std::string_view message) {
  hmac_sha256_ctx ctx;
  // The key may have any length, since HMAC itself hashes or pads it to its block size. It has to
  // be set before the first update.
  hmac_sha256_set_key(&ctx, key.size(), Bytes(key));
  hmac_sha256_update(&ctx, message.size(), Bytes(message));
  std::string out(SHA256_DIGEST_SIZE, '\0');
  hmac_sha256_digest(&ctx, out.size(), Bytes(out));
  return out;
}

std::string HmacSha256Hex(std::string_view key, std::string_view message) { return ToHex(HmacSha256(key, message)); }

std::string Md5Hex(std::string_view data) {
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, data.size(), Bytes(data));
  std::string digest(MD5_DIGEST_SIZE, '\0');
  md5_digest(&ctx, digest.size(), Bytes(digest));
  return ToHex(digest);
}

std::string Base64Encode(std::string_view data) { return EncodeBase64(data, false); }
std::string Base64UrlEncode(std::string_view data) { return EncodeBase64(data, true); }
std::optional<std::string> Base64Decode(std::string_view text) { return DecodeBase64(text, false); }
std::optional<std::string> Base64UrlDecode(std::string_view text) { return DecodeBase64(text, true); }

std::string ToHex(std::string_view data) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(data.size() * 2);
  // The unsigned type matters: 0xc3 must give the indexes 12 and 3 ("c3"), where a signed char
  // would shift to a negative index.
  for (unsigned char c : data) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

std::optional<std::string> FromHex(std::string_view hex) {
  // An even length also guarantees that hex[i + 1] exists in the loop. Empty text decodes to an
  // empty string.
  if (hex.size() % 2 != 0) return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = value(hex[i]), lo = value(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "C3" gives 12 * 16 + 3 = 195, stored as one byte.
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

}  // namespace Engine::Crypto
