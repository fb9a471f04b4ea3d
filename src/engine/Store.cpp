#include "engine/Store.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/Device.h"
#include "engine/JsonMapper.h"
#include "engine/Log.h"

namespace Engine {
namespace fs = std::filesystem;

namespace {

// Type tags as stored in the "type" column.
constexpr int kString = 1, kInt = 2, kFloat = 3;

const char* TypeName(int t) {
  switch (t) {
    case kString:
      return "string";
    case kInt:
      return "integer";
    case kFloat:
      return "float";
  }
  return "unknown";
}

std::unique_ptr<Store>& SharedSlot() {
  static std::unique_ptr<Store> shared;
  return shared;
}

std::function<void(std::string_view)>& WriteObserver() {
  static std::function<void(std::string_view)> observer;
  return observer;
}

std::vector<std::string>& ProgressKeys() {
  static std::vector<std::string> prefixes;
  return prefixes;
}

// What SQLite really holds in a value column, for a log line.
const char* ColumnKind(int sqliteType) {
  switch (sqliteType) {
    case SQLITE_INTEGER:
      return "an integer value";
    case SQLITE_FLOAT:
      return "a float value";
    case SQLITE_TEXT:
      return "a text value";
    case SQLITE_BLOB:
      return "a binary value";
    case SQLITE_NULL:
      return "no value (NULL)";
  }
  return "an unknown value";
}

// The number of keys in a database file, checked first; -1 when the file is unusable or has no
// key table. Opens its own read-only connection, so it is safe on any thread.
int64_t KeysIn(const std::string& file) {
  sqlite3* db = nullptr;
  int64_t keys = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* s = nullptr;
    bool ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr) == SQLITE_OK &&
              sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0) &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == "ok";
    sqlite3_finalize(s);
    s = nullptr;
    if (ok && sqlite3_prepare_v2(db, "SELECT count(*) FROM kv", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      keys = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return keys;
}

// Moves a database file and its journal files aside; false when the main file could not move.
bool MoveAside(const fs::path& file, const fs::path& aside) {
  std::error_code ec;
  fs::rename(file, aside, ec);
  if (ec) {
    Log::Error("Store: cannot move " + file.string() + " aside: " + ec.message());
    return false;
  }
  // The journal files belong to the damaged database; a fresh one must not replay them.
  for (const char* side : {"-wal", "-shm"}) {
    fs::path p = file;
    p += side;
    fs::path q = aside;
    q += side;
    if (fs::exists(p, ec)) fs::rename(p, q, ec);
  }
  return true;
}

std::string BrokenSuffix() {
  // Wall-clock time only names the file; no rule depends on it.
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

}  // namespace

struct Store::Db {
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;
  sqlite3_stmt* clear = nullptr;
  bool hadTable = false;  // the key table was there before this open
  int64_t keys = 0;       // keys found at open

  // The last good copy: one copy at a time, and DeleteAll waits for a running one.
  std::mutex backupMutex;
  std::atomic<uint64_t> writes{1};  // bumped by every write; the copy is skipped when unchanged
  uint64_t backedUpWrites = 0;
  std::thread backupThread;
  std::mutex wakeMutex;
  std::condition_variable wake;
  bool stopping = false;
  bool backupRequested = false;

  ~Db() {
    StopBackups();
    Close();
  }
  void StopBackups() {
    {
      std::lock_guard lock(wakeMutex);
      stopping = true;
    }
    wake.notify_all();
    if (backupThread.joinable()) backupThread.join();
  }
  void Close() {
    for (sqlite3_stmt** s : {&get, &put, &del, &clear}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db) sqlite3_close(db);
    db = nullptr;
  }
  std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  // Opens and checks the database; false (with the reason) when it is unusable.
  bool Open(const std::string& name, std::string& why) {
    int rc =
        sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      why = Error();
      Close();
      return false;
    }
    sqlite3_busy_timeout(db, 2000);
    hadTable = false;
    {
      sqlite3_stmt* t = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'kv'", -1, &t, nullptr) ==
          SQLITE_OK)
        hadTable = sqlite3_step(t) == SQLITE_ROW;
      sqlite3_finalize(t);
    }
    // quick_check reads every page, so a damaged file is found now and not at some later write.
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;";
    char* err = nullptr;
    if (sqlite3_exec(db, setup, nullptr, nullptr, &err) != SQLITE_OK) {
      why = err ? err : Error();
      sqlite3_free(err);
      Close();
      return false;
    }
    sqlite3_stmt* check = nullptr;
    bool ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
              sqlite3_step(check) == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    if (!ok) why = check ? "integrity check failed: " + Error() : Error();
    sqlite3_finalize(check);
    if (ok) {
      sqlite3_stmt* count = nullptr;
      keys = 0;
      if (sqlite3_prepare_v2(db, "SELECT count(*) FROM kv", -1, &count, nullptr) == SQLITE_OK &&
          sqlite3_step(count) == SQLITE_ROW)
        keys = sqlite3_column_int64(count, 0);
      sqlite3_finalize(count);
      ok = sqlite3_prepare_v2(db, "SELECT type, value FROM kv WHERE key = ?1", -1, &get, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, ?2, ?3)", -1, &put,
                              nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, "DELETE FROM kv WHERE key = ?1", -1, &del, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, "DELETE FROM kv", -1, &clear, nullptr) == SQLITE_OK;
      if (!ok) why = Error();
    }
    if (!ok) Close();
    return ok;
  }
};

Store::Store(const fs::path& directory) : db_(std::make_unique<Db>()) {
  std::error_code ec;
  fs::create_directories(directory, ec);
  file_ = directory / "store.db";
  const fs::path backup = BackupFile();
  const bool existed = fs::exists(file_, ec);
  std::string why;
  bool opened = db_->Open(file_.string(), why);
  // A store this code made always has its table, and loses keys only through DeleteAll, which
  // also drops the copy: an existing file without the table, or an empty one beside a copy that
  // holds keys, lost its data outside the game.
  bool damaged = !opened;
  if (opened && existed && !db_->hadTable) {
    damaged = true;
    why = "the key table is missing";
  } else if (opened && db_->keys == 0 && fs::exists(backup, ec) && KeysIn(backup.string()) > 0) {
    damaged = true;
    why = "it holds no keys where its last good copy has some";
  }
  if (!damaged) {
    persistent_ = true;
    BackupNow();
    return;
  }
  db_->Close();
  if (existed) {
    fs::path aside = file_;
    aside += ".broken-" + BrokenSuffix();
    Log::Error("Store: " + file_.string() + " is damaged (" + why + "); moved to " + aside.string());
    MoveAside(file_, aside);
  }
  const int64_t backupKeys = fs::exists(backup, ec) ? KeysIn(backup.string()) : -1;
  if (backupKeys > 0 && !fs::exists(file_, ec)) {
    fs::copy_file(backup, file_, ec);
    if (ec) Log::Error("Store: cannot put back the last good copy " + backup.string() + ": " + ec.message());
    if (!ec && db_->Open(file_.string(), why)) {
      Log::Error("Store: put back the last good copy " + backup.string() + " (" + std::to_string(backupKeys) +
                 " keys)");
      persistent_ = true;
      recovery_ = Recovery::Restored;
      return;
    }
    // The copy did not open after all: start over below, keeping it for whoever looks.
    db_->Close();
    if (fs::exists(file_, ec)) {
      fs::path aside = file_;
      aside += ".unusable-copy-" + BrokenSuffix();
      MoveAside(file_, aside);
    }
  }
  if (existed) {
    recovery_ = Recovery::Lost;
    Log::Error("Store: no usable last good copy; starting with an empty store");
  }
  if (!fs::exists(file_, ec) && db_->Open(file_.string(), why)) {
    persistent_ = true;
    return;
  }
  Log::Error("Store: cannot open " + file_.string() + " (" + why + "); settings are kept in memory for this run");
  file_.clear();
  if (!db_->Open(":memory:", why)) Log::Error("Store: no store at all: " + why);
}

fs::path Store::BackupFile() const {
  if (file_.empty()) return {};
  fs::path p = file_;
  p += ".last-good";
  return p;
}

std::string Store::TakeRecoveryNotice() {
  if (noticeTaken_ || recovery_ == Recovery::None) return {};
  noticeTaken_ = true;
  return recovery_ == Recovery::Restored ? "store_restored" : "store_lost";
}

bool Store::BackupNow() {
  if (!persistent_ || file_.empty()) return false;
  std::lock_guard lock(db_->backupMutex);
  const uint64_t writes = db_->writes.load();
  if (writes == db_->backedUpWrites) return false;
  const fs::path backup = BackupFile();
  fs::path temp = backup;
  temp += ".tmp";
  std::error_code ec;
  fs::remove(temp, ec);
  // Its own connections: the frame's connection is never used off its thread.
  sqlite3* from = nullptr;
  sqlite3* to = nullptr;
  bool ok = sqlite3_open_v2(file_.string().c_str(), &from, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) ==
                SQLITE_OK &&
            sqlite3_open_v2(temp.string().c_str(), &to,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_busy_timeout(from, 2000);
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
    if (sqlite3_backup_finish(b) != SQLITE_OK) ok = false;
    // The copy takes the store's WAL mode with its pages; as a single file it is read (and
    // put back) without journal files beside it.
    if (ok) ok = sqlite3_exec(to, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  std::string error = ok ? "" : (to ? sqlite3_errmsg(to) : "out of memory");
  sqlite3_close(from);
  sqlite3_close(to);
  // A copy replaces the last good one only when it reads back whole and holds keys: an empty or
  // damaged store must never push out the copy that could restore it.
  if (ok && KeysIn(temp.string()) > 0) {
    fs::rename(temp, backup, ec);
    if (!ec) {
      db_->backedUpWrites = writes;
      return true;
    }
    error = ec.message();
  }
  if (!error.empty()) Log::Warning("Store: could not copy the store to " + backup.string() + ": " + error);
  fs::remove(temp, ec);
  return false;
}

void Store::StartPeriodicBackups(std::chrono::milliseconds interval) {
  if (!persistent_ || db_->backupThread.joinable()) return;
  db_->backupThread = std::thread([this, interval] {
    std::unique_lock lock(db_->wakeMutex);
    while (true) {
      db_->wake.wait_for(lock, interval, [this] { return db_->stopping || db_->backupRequested; });
      const bool stopping = db_->stopping;
      // A copy asked for is taken even when the store is closing: the run may end right after
      // the level that asked for it.
      if (stopping && !db_->backupRequested) return;
      db_->backupRequested = false;
      lock.unlock();
      BackupNow();
      lock.lock();
      if (stopping) return;
    }
  });
}

void Store::SetWriteObserver(std::function<void(std::string_view key)> observer) {
  WriteObserver() = std::move(observer);
}

void Store::SetProgressKeys(std::vector<std::string> prefixes) { ProgressKeys() = std::move(prefixes); }

void Store::RequestBackup() {
  if (!persistent_) return;
  if (!db_->backupThread.joinable()) {
    BackupNow();
    return;
  }
  {
    std::lock_guard lock(db_->wakeMutex);
    db_->backupRequested = true;
  }
  db_->wake.notify_all();
}

void Store::Wrote(std::string_view key) {
  db_->writes.fetch_add(1);
  if (WriteObserver()) WriteObserver()(key);
  for (const std::string& prefix : ProgressKeys()) {
    if (key.substr(0, prefix.size()) != prefix) continue;
    // The copy reads what is committed: inside a transaction it waits for the commit.
    if (transactionDepth_ > 0)
      backupAfterCommit_ = true;
    else
      RequestBackup();
    break;
  }
}

Store::Transaction::Transaction(Store& store) : store_(store) {
  if (store_.transactionDepth_++ == 0 && store_.db_->db) {
    char* err = nullptr;
    if (sqlite3_exec(store_.db_->db, "BEGIN IMMEDIATE", nullptr, nullptr, &err) != SQLITE_OK) {
      Log::Error(std::string("Store: cannot start a transaction: ") + (err ? err : "?"));
      sqlite3_free(err);
    }
  }
}

Store::Transaction::~Transaction() {
  if (--store_.transactionDepth_ == 0 && store_.db_->db && !sqlite3_get_autocommit(store_.db_->db)) {
    char* err = nullptr;
    if (sqlite3_exec(store_.db_->db, "COMMIT", nullptr, nullptr, &err) != SQLITE_OK) {
      Log::Error(std::string("Store: cannot commit a transaction: ") + (err ? err : "?"));
      sqlite3_free(err);
      sqlite3_exec(store_.db_->db, "ROLLBACK", nullptr, nullptr, nullptr);
      store_.backupAfterCommit_ = false;
    }
  }
  if (store_.transactionDepth_ == 0 && store_.backupAfterCommit_) {
    store_.backupAfterCommit_ = false;
    store_.RequestBackup();
  }
}

bool Store::CanWrite() {
  if (!persistent_ || !db_->db || transactionDepth_ > 0) return persistent_ && db_->db != nullptr;
  // A write of its own, committed and removed: only a commit shows that the file takes writes.
  const char* probe =
      "BEGIN IMMEDIATE;"
      "INSERT OR REPLACE INTO kv(key, type, value) VALUES('store.write-probe', 2, 1);"
      "DELETE FROM kv WHERE key = 'store.write-probe';"
      "COMMIT;";
  char* err = nullptr;
  bool ok = sqlite3_exec(db_->db, probe, nullptr, nullptr, &err) == SQLITE_OK;
  if (!ok) {
    Log::Warning(std::string("Store: the store cannot be written: ") + (err ? err : "?"));
    sqlite3_free(err);
    if (!sqlite3_get_autocommit(db_->db)) sqlite3_exec(db_->db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return ok;
}

// The copying thread calls into this store: it ends before anything else goes.
Store::~Store() { db_->StopBackups(); }

Store& Store::Shared() {
  auto& slot = SharedSlot();
  if (!slot) {
    slot = std::make_unique<Store>(Device::ProfileDirectory());
    slot->StartPeriodicBackups(std::chrono::minutes(3));
  }
  return *slot;
}

void Store::CloseShared() { SharedSlot().reset(); }

namespace {

// Runs the prepared statement to the end; false (logged) on failure.
bool Exec(sqlite3* db, sqlite3_stmt* s, std::string_view what, std::string_view key) {
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  if (rc == SQLITE_DONE) return true;
  Log::Error("Store: " + std::string(what) + " \"" + std::string(key) + "\" failed: " + sqlite3_errmsg(db));
  return false;
}

// Positions the get statement on the key's row; the caller must reset it.
bool Fetch(sqlite3* db, sqlite3_stmt* get, std::string_view key, int& type) {
  if (!get) return false;
  sqlite3_bind_text(get, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(get);
  if (rc == SQLITE_ROW) {
    type = sqlite3_column_int(get, 0);
    return true;
  }
  if (rc != SQLITE_DONE) Log::Error("Store: read of \"" + std::string(key) + "\" failed: " + sqlite3_errmsg(db));
  return false;
}

struct ResetOnExit {
  sqlite3_stmt* s;
  ~ResetOnExit() {
    if (s) {
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
  }
};

// The tag names the type a value was written as; the column says what is really there.
void WrongType(std::string_view key, int tag, int column, const char* asked) {
  Log::Warning("Store: \"" + std::string(key) + "\" holds " + ColumnKind(column) + " (stored as " + TypeName(tag) +
               "), read as " + asked + "; treated as absent");
}

}  // namespace

void Store::SetString(std::string_view key, std::string_view value) {
  if (!db_->put) return;
  sqlite3_bind_text(db_->put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(db_->put, 2, kString);
  sqlite3_bind_text(db_->put, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  if (Exec(db_->db, db_->put, "write of", key)) Wrote(key);
}

void Store::SetInt(std::string_view key, int64_t value) {
  if (!db_->put) return;
  sqlite3_bind_text(db_->put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(db_->put, 2, kInt);
  sqlite3_bind_int64(db_->put, 3, value);
  if (Exec(db_->db, db_->put, "write of", key)) Wrote(key);
}

void Store::SetFloat(std::string_view key, float value) {
  if (!db_->put) return;
  sqlite3_bind_text(db_->put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(db_->put, 2, kFloat);
  sqlite3_bind_double(db_->put, 3, static_cast<double>(value));
  if (Exec(db_->db, db_->put, "write of", key)) Wrote(key);
}

std::string Store::GetString(std::string_view key, std::string_view defaultValue) const {
  ResetOnExit guard{db_->get};
  int type = 0;
  if (!Fetch(db_->db, db_->get, key, type)) return std::string(defaultValue);
  // An empty text is bound as NULL.
  const int column = sqlite3_column_type(db_->get, 1);
  if (type != kString || (column != SQLITE_TEXT && column != SQLITE_NULL)) {
    WrongType(key, type, sqlite3_column_type(db_->get, 1), "a string");
    return std::string(defaultValue);
  }
  const unsigned char* text = sqlite3_column_text(db_->get, 1);
  int n = sqlite3_column_bytes(db_->get, 1);
  std::string value = text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(n)) : std::string();
  // Callers put stored texts into JSON and onto screens: bytes that are not text are damage.
  if (!IsUtf8(value)) {
    Log::Warning("Store: \"" + std::string(key) + "\" holds " + std::to_string(value.size()) +
                 " bytes that are not UTF-8 text; treated as absent");
    return std::string(defaultValue);
  }
  return value;
}

int64_t Store::GetInt(std::string_view key, int64_t defaultValue) const {
  ResetOnExit guard{db_->get};
  int type = 0;
  if (!Fetch(db_->db, db_->get, key, type)) return defaultValue;
  if (type != kInt || sqlite3_column_type(db_->get, 1) != SQLITE_INTEGER) {
    WrongType(key, type, sqlite3_column_type(db_->get, 1), "an integer");
    return defaultValue;
  }
  return sqlite3_column_int64(db_->get, 1);
}

float Store::GetFloat(std::string_view key, float defaultValue) const {
  ResetOnExit guard{db_->get};
  int type = 0;
  if (!Fetch(db_->db, db_->get, key, type)) return defaultValue;
  if (type != kFloat ||
      (sqlite3_column_type(db_->get, 1) != SQLITE_FLOAT && sqlite3_column_type(db_->get, 1) != SQLITE_INTEGER)) {
    WrongType(key, type, sqlite3_column_type(db_->get, 1), "a float");
    return defaultValue;
  }
  return static_cast<float>(sqlite3_column_double(db_->get, 1));
}

Store::Type Store::TypeOf(std::string_view key) const {
  ResetOnExit guard{db_->get};
  int type = 0;
  if (!Fetch(db_->db, db_->get, key, type)) return Type::None;
  switch (type) {
    case kString:
      return Type::String;
    case kInt:
      return Type::Int;
    case kFloat:
      return Type::Float;
  }
  return Type::None;
}

bool Store::HasKey(std::string_view key) const { return TypeOf(key) != Type::None; }

void Store::DeleteKey(std::string_view key) {
  if (!db_->del) return;
  sqlite3_bind_text(db_->del, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (Exec(db_->db, db_->del, "delete of", key)) Wrote(key);
}

void Store::DeleteAll() {
  if (!db_->clear) return;
  // A running copy finishes first; then the copy of the old profile goes with it.
  std::lock_guard lock(db_->backupMutex);
  if (Exec(db_->db, db_->clear, "delete of", "every key")) Wrote("");
  std::error_code ec;
  if (!file_.empty()) fs::remove(BackupFile(), ec);
}

}  // namespace Engine
