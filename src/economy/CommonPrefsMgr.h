// The protected store: game settings on the engine's key/value store with hashed keys and
// encrypted values, so the stored file neither names nor shows what it holds.
//
//   stored key   = lowercase hex MD5 of the UTF-8 logical key (32 characters)
//   stored value = standard Base64 (with "=" padding) of AES-CBC(zero padding) of the value's text
//
// The AES key and IV come from the build settings BV_PREFS_AES_KEY (32 bytes, AES-256) and
// BV_PREFS_AES_IV (16 bytes of text, or a 24-character Base64 text of 16 bytes). Data written by
// one build is read by the next only when both settings are the same.
//
// Text forms: integers as decimal, floats as their shortest decimal text, booleans as 1 and 0.
// Reads go through a cache of logical key -> text. A miss takes the stored value when the hashed
// key exists, else the caller's default, and remembers that result: a key read once with a
// default keeps that default until it is written, deleted or the record is cleaned.
//
// A stored value that is damaged (not a stored text, not Base64, does not decrypt, decrypts to
// bytes that are not UTF-8, or holds no number where one is read) is logged and read as absent:
// the caller's default. The game keeps running.
// Every write is on disk when the call returns (the engine store commits each write).
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace Engine {
class Store;
}

namespace Common {

class CommonPrefsMgr {
 public:
  static CommonPrefsMgr& Instance();

  std::string GetString(std::string_view key, std::string_view defaultValue = {});
  void SetString(std::string_view key, std::string_view value);
  int GetInt(std::string_view key, int defaultValue = 0);
  void SetInt(std::string_view key, int value);
  int64_t GetLong(std::string_view key, int64_t defaultValue = 0);
  void SetLong(std::string_view key, int64_t value);
  float GetFloat(std::string_view key, float defaultValue = 0);
  void SetFloat(std::string_view key, float value);
  bool GetBool(std::string_view key, bool defaultValue = false);
  void SetBool(std::string_view key, bool value);

  // True when the store holds the hashed key (the read cache is not asked).
  bool HasKey(std::string_view key);
  // Removes the stored value and its cache entry; the next read answers its default.
  void DeleteKey(std::string_view key);
  // Empties the whole engine store and the cache.
  void CleanRecord();
  // Every write is already committed; kept for callers that ask for a flush.
  void SaveRecord() {}

  // Framework properties.
  std::string LotteryServiceUserId() { return GetString("lottery_service_user_id"); }
  void SetLotteryServiceUserId(std::string_view v) { SetString("lottery_service_user_id", v); }
  std::string WebConfigsCache() { return GetString("web_configs_cache"); }
  void SetWebConfigsCache(std::string_view v) { SetString("web_configs_cache", v); }
  std::string DeviceUniqueIdentifier() { return GetString("device_unique_identifier"); }
  void SetDeviceUniqueIdentifier(std::string_view v) { SetString("device_unique_identifier", v); }
  int VersionCodeForFirstInstall() { return GetInt("version_code_for_first_install", -1); }
  void SetVersionCodeForFirstInstall(int v) { SetInt("version_code_for_first_install", v); }
  int64_t FirstRunLocalTimestamp() { return GetLong("first_run_local_timestamp", -1); }
  void SetFirstRunLocalTimestamp(int64_t v) { SetLong("first_run_local_timestamp", v); }
  // The audio switches' keys (read and written by the audio manager).
  bool MusicOn() { return GetBool("_MusicOn", true); }
  void SetMusicOn(bool v) { SetBool("_MusicOn", v); }
  bool SoundOn() { return GetBool("_SoundOn", true); }
  void SetSoundOn(bool v) { SetBool("_SoundOn", v); }
  bool VibrationOn() { return GetBool("_VibrationOn", true); }
  void SetVibrationOn(bool v) { SetBool("_VibrationOn", v); }

  // The stored entry name of a logical key.
  static std::string HashKey(std::string_view key);
  // The stored form of a value text, and back (nullopt-like empty + false when it does not
  // decode). Exposed for tools and tests.
  static std::string EncryptValue(std::string_view text);
  static bool DecryptValue(std::string_view stored, std::string& text);

  // The store used (default: Engine::Store::Shared()). Tests point it elsewhere; null restores.
  // Either way the cache is emptied.
  void SetStore(Engine::Store* store);
  // Forgets the cache only (as a fresh process would).
  void ClearCache() { cache_.clear(); }
  // The engine store under it (for a Store::Transaction around several writes).
  Engine::Store& Store();

 private:
  CommonPrefsMgr() = default;
  std::string GetText(std::string_view key, std::string_view defaultText);
  void SetText(std::string_view key, std::string text);

  Engine::Store* store_ = nullptr;
  std::map<std::string, std::string, std::less<>> cache_;
};

}  // namespace Common
