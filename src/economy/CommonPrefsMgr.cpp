/*
 * Typed settings become text and pass through two funnels. GetText asks the cache, then the store
 * under the hashed key, and decrypts and checks what it finds; SetText encrypts, writes the store
 * and then updates the cache. The number getters parse that text on each read, so the cache holds
 * text only. Because the cache answers first, a value written straight to the engine store is not
 * seen while the key is cached.
 */
#include "economy/CommonPrefsMgr.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <type_traits>

#include "engine/Crypto.h"
#include "engine/JsonMapper.h"
#include "engine/Log.h"
#include "engine/Store.h"

namespace Common {
namespace {

struct CipherSettings {
  std::string key;
  std::string iv;
};

const CipherSettings& Cipher() {
  static const CipherSettings settings = [] {
    CipherSettings s{BV_PREFS_AES_KEY, BV_PREFS_AES_IV};
    // The IV may be given as 16 bytes of text or as their 24-character Base64 form.
    if (s.iv.size() == 24) {
      // Sixteen bytes in Base64 are 22 characters and two "=", hence 24. A text that does not
      // decode to 16 bytes stays as it is, so the length check below reports it.
      if (auto decoded = Engine::Crypto::Base64Decode(s.iv); decoded && decoded->size() == 16) s.iv = *decoded;
    }
    if (s.key.size() != 32 || s.iv.size() != 16)
      Engine::Log::Error("CommonPrefsMgr: the protected store's AES key must be 32 bytes and its IV 16 bytes");
    return s;
  }();
  return settings;
}

// The number a stored text holds; the caller's default, logged, when it holds none (a damaged
// value reads as absent, not as 0).
template <class T>
T ParseNumber(std::string_view key, const std::string& text, T defaultValue) {
  T value{};
  const char* end = text.data() + text.size();
  // from_chars may stop early, so the end is checked as well: "12a" parses as 12, leaves "a" and
  // gives the default. A number outside T's range sets ec, and "inf" or "nan", which do parse as
  // floats, fail the finite test.
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  bool finite = true;
  if constexpr (std::is_floating_point_v<T>) finite = std::isfinite(value);
  if (ec != std::errc() || ptr != end || !finite) {
    Engine::Log::Warning("CommonPrefsMgr: \"" + std::string(key) + "\" holds " + std::to_string(text.size()) +
                         " characters that are not such a number; treated as absent");
    return defaultValue;
  }
  return value;
}

// The text reads back through from_chars as the same float whatever the locale; 0.1f becomes
// "0.1".
std::string FloatText(float v) {
  char buffer[32];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

}  // namespace

CommonPrefsMgr& CommonPrefsMgr::Instance() {
  static CommonPrefsMgr instance;
  return instance;
}

// Without emptying the cache, values and defaults remembered from the previous store would be
// answered for the new one.
void CommonPrefsMgr::SetStore(Engine::Store* store) {
  store_ = store;
  cache_.clear();
}

Engine::Store& CommonPrefsMgr::Store() { return store_ ? *store_ : Engine::Store::Shared(); }

std::string CommonPrefsMgr::HashKey(std::string_view key) { return Engine::Crypto::Md5Hex(key); }

// A 5-byte text is padded to one 16-byte block, which encodes to 22 characters and is filled up to
// 24 with "=". The key and IV are fixed, so equal texts have equal stored forms.
std::string CommonPrefsMgr::EncryptValue(std::string_view text) {
  auto cipher = Engine::Crypto::AesCbcEncrypt(Cipher().key, Cipher().iv, text);
  if (!cipher) return {};
  // Standard Base64 keeps its "=" padding here, as other readers of the format expect; the
  // decoder takes either form.
  std::string stored = Engine::Crypto::Base64Encode(*cipher);
  while (stored.size() % 4 != 0) stored.push_back('=');
  return stored;
}

bool CommonPrefsMgr::DecryptValue(std::string_view stored, std::string& text) {
  auto bytes = Engine::Crypto::Base64Decode(stored);
  if (!bytes) return false;
  auto plain = Engine::Crypto::AesCbcDecrypt(Cipher().key, Cipher().iv, *bytes);
  if (!plain) return false;
  // Assigned only on success; a caller's text is unchanged when false is returned.
  text = std::move(*plain);
  return true;
}

std::string CommonPrefsMgr::GetText(std::string_view key, std::string_view defaultText) {
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  std::string text(defaultText);
  std::string hashed = HashKey(key);
  // The type is asked first so that an entry of another type is reported as damaged instead of
  // being read as text.
  const auto type = Store().TypeOf(hashed);
  if (type != Engine::Store::Type::None) {
    std::string found;
    const char* problem = nullptr;
    if (type != Engine::Store::Type::String)
      problem = "is not a stored text";
    else if (!DecryptValue(Store().GetString(hashed), found))
      problem = "does not decode";
    else if (!Engine::IsUtf8(found))
      problem = "decodes to bytes that are not UTF-8 text";
    if (problem)
      Engine::Log::Warning("CommonPrefsMgr: the stored value of \"" + std::string(key) + "\" " + problem +
                           "; treated as absent");
    else
      text = std::move(found);
  }
  // A default is remembered like a stored value: with "k" absent, GetInt("k", 5) and then
  // GetInt("k", 9) both answer 5. The store is not written.
  cache_.emplace(std::string(key), text);
  return text;
}

void CommonPrefsMgr::SetText(std::string_view key, std::string text) {
  Store().SetString(HashKey(key), EncryptValue(text));
  if (auto it = cache_.find(key); it != cache_.end())
    it->second = std::move(text);
  else
    cache_.emplace(std::string(key), std::move(text));
}

std::string CommonPrefsMgr::GetString(std::string_view key, std::string_view defaultValue) {
  return GetText(key, defaultValue);
}
void CommonPrefsMgr::SetString(std::string_view key, std::string_view value) { SetText(key, std::string(value)); }

int CommonPrefsMgr::GetInt(std::string_view key, int defaultValue) {
  // The default travels as text and is parsed back when the key is absent. Text that decrypts but
  // is no number stays in the cache, so each later read logs again and answers its own default.
  return ParseNumber<int>(key, GetText(key, std::to_string(defaultValue)), defaultValue);
}
void CommonPrefsMgr::SetInt(std::string_view key, int value) { SetText(key, std::to_string(value)); }

int64_t CommonPrefsMgr::GetLong(std::string_view key, int64_t defaultValue) {
  return ParseNumber<int64_t>(key, GetText(key, std::to_string(defaultValue)), defaultValue);
}
void CommonPrefsMgr::SetLong(std::string_view key, int64_t value) { SetText(key, std::to_string(value)); }

float CommonPrefsMgr::GetFloat(std::string_view key, float defaultValue) {
  return ParseNumber<float>(key, GetText(key, FloatText(defaultValue)), defaultValue);
}
void CommonPrefsMgr::SetFloat(std::string_view key, float value) { SetText(key, FloatText(value)); }

bool CommonPrefsMgr::GetBool(std::string_view key, bool defaultValue) {
  // Any whole number except 0 reads as true, so a stored "2" is true; the word "true" is no number
  // and gives the default.
  return ParseNumber<int>(key, GetText(key, defaultValue ? "1" : "0"), defaultValue ? 1 : 0) != 0;
}
void CommonPrefsMgr::SetBool(std::string_view key, bool value) { SetText(key, value ? "1" : "0"); }

bool CommonPrefsMgr::HasKey(std::string_view key) { return Store().HasKey(HashKey(key)); }

void CommonPrefsMgr::DeleteKey(std::string_view key) {
  Store().DeleteKey(HashKey(key));
  // Looked up first because std::map::erase takes no string_view key before C++23.
  if (auto it = cache_.find(key); it != cache_.end()) cache_.erase(it);
}

void CommonPrefsMgr::CleanRecord() {
  Store().DeleteAll();
  cache_.clear();
}

}  // namespace Common
