// The persistent key/value store: strings, 64-bit integers and floats per key, in one SQLite
// database ("store.db") in the profile directory.
//
// Every write is committed before the call returns (WAL, synchronous=NORMAL): a process that is
// killed right after a Set loses nothing. Values keep their type; reading a key stored with
// another type answers the default and logs a warning. A damaged database is moved aside
// ("store.db.broken-<time>") with a logged error and the store starts empty; when no file can
// be opened at all the store lives in memory for the run (logged), so the game still plays.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class Store {
 public:
  enum class Type { None, String, Int, Float };

  // Opens (creating when needed) directory/store.db.
  explicit Store(const std::filesystem::path& directory);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // The store in Device::ProfileDirectory(), opened on first use.
  static Store& Shared();
  // Closes the shared store; the next Shared() opens it again (after --profile, in tests).
  static void CloseShared();

  void SetString(std::string_view key, std::string_view value);
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetInt(std::string_view key, int64_t value);
  int64_t GetInt(std::string_view key, int64_t defaultValue = 0) const;
  void SetFloat(std::string_view key, float value);
  float GetFloat(std::string_view key, float defaultValue = 0) const;

  bool HasKey(std::string_view key) const;
  // The stored type of the key; None when absent.
  Type TypeOf(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // The database file (empty for the in-memory fallback).
  const std::filesystem::path& File() const { return file_; }
  // False when the store fell back to memory.
  bool IsPersistent() const { return persistent_; }

  struct Db;

 private:
  std::filesystem::path file_;
  bool persistent_ = false;
  std::unique_ptr<Db> db_;
};

}  // namespace Engine
