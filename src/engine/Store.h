// The persistent key/value store: strings, 64-bit integers and floats per key, in one SQLite
// database ("store.db") in the profile directory.
//
// Every write is committed before the call returns (WAL, synchronous=NORMAL): a process that is
// killed right after a Set loses nothing; a Transaction groups several writes into one commit.
// Values keep their type; reading a key stored with another type logs the type it really holds
// and answers the default, as for an absent key.
//
// Last good copy: after a successful open, then every few minutes from a thread of its own
// (StartPeriodicBackups, never on the frame's thread), and soon after every committed write of a
// progress key (SetProgressKeys: a level ended, so a first session has its copy within seconds,
// not at the next start), the store is copied with SQLite's backup API to "store.db.last-good",
// replacing it only when the copy checks out and holds keys. A
// store that does not open, or opens empty where a profile existed before (a 0-byte file, a
// missing table, every key gone), is damage: the damaged file is moved aside
// ("store.db.broken-<time>"), the last good copy is put back, and Recovery() says so once, so
// the game can tell the player. Without a copy the store starts empty (Recovery() Lost). When no
// file can be opened at all the store lives in memory for the run (logged), so the game still
// plays.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Store {
 public:
  enum class Type { None, String, Int, Float };
  // What opening found: nothing wrong, a damaged store put back from its last good copy, or a
  // damaged store with no copy to put back (the profile starts over).
  enum class Recovery { None, Restored, Lost };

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
  // Removes every key and the last good copy (a wiped profile must not come back).
  void DeleteAll();

  // Groups the writes made during its life into one commit: a kill before the end keeps none of
  // them. Nests (only the outermost commits). A store in memory or unopened ignores it.
  class Transaction {
   public:
    explicit Transaction(Store& store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

   private:
    Store& store_;
  };

  // What opening the store found (see the top of this file).
  Recovery RecoveryFound() const { return recovery_; }
  // The message-table key of the notice the player should see about the recovery, once: the
  // first call answers it ("store_restored" or "store_lost"), later calls answer "".
  std::string TakeRecoveryNotice();

  // Copies the store to its last good copy now (on the calling thread); false when nothing was
  // copied (in memory, unchanged since the last copy, empty, or the copy failed its check).
  bool BackupNow();
  // Starts a thread that calls BackupNow every interval, and when a progress key was written,
  // until the store closes; a copy asked for and not yet taken is taken as it closes.
  void StartPeriodicBackups(std::chrono::milliseconds interval);
  // Keys (by prefix) whose writes mean the player made progress worth a copy now: after such a
  // write is committed the copying thread takes one; a store without that thread copies at once.
  // For every store of the process.
  static void SetProgressKeys(std::vector<std::string> prefixes);
  // The last good copy's file (beside the store).
  std::filesystem::path BackupFile() const;

  // Test hook: called after every committed or queued write with its key (a test kills a
  // process between two writes with it). Empty by default.
  static void SetWriteObserver(std::function<void(std::string_view key)> observer);

  // The database file (empty for the in-memory fallback).
  const std::filesystem::path& File() const { return file_; }
  // False when the store fell back to memory.
  bool IsPersistent() const { return persistent_; }
  // True when a write reaches the file now: persistent, and a probe write commits (a read-only
  // profile, a full disk or a file another process locked answer false). Leaves no key behind.
  bool CanWrite();

  struct Db;

 private:
  void Wrote(std::string_view key);
  void RequestBackup();

  std::filesystem::path file_;
  bool persistent_ = false;
  Recovery recovery_ = Recovery::None;
  bool noticeTaken_ = false;
  int transactionDepth_ = 0;
  bool backupAfterCommit_ = false;  // a progress key was written inside the open transaction
  std::unique_ptr<Db> db_;
};

}  // namespace Engine
