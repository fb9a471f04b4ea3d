#include "engine/Store.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "engine/Device.h"
#include "engine/Log.h"

namespace Engine {
namespace fs = std::filesystem;

namespace {

// Type tags as stored in the "type" column.
constexpr int kString = 1, kInt = 2, kFloat = 3;

const char* TypeName(int t) {
  switch (t) {
    case kString: return "string";
    case kInt: return "integer";
    case kFloat: return "float";
  }
  return "unknown";
}

std::unique_ptr<Store>& SharedSlot() {
  static std::unique_ptr<Store> shared;
  return shared;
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

  ~Db() { Close(); }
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
    int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      why = Error();
      Close();
      return false;
    }
    sqlite3_busy_timeout(db, 2000);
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
  std::string why;
  if (db_->Open(file_.string(), why)) {
    persistent_ = true;
    return;
  }
  if (fs::exists(file_, ec)) {
    fs::path aside = file_;
    aside += ".broken-" + BrokenSuffix();
    Log::Error("Store: " + file_.string() + " is unreadable (" + why + "); moved to " + aside.string() +
               ", starting empty");
    fs::rename(file_, aside, ec);
    if (ec) Log::Error("Store: cannot move " + file_.string() + " aside: " + ec.message());
    // The journal files belong to the broken database; a fresh one must not replay them.
    for (const char* side : {"-wal", "-shm"}) {
      fs::path p = file_;
      p += side;
      fs::path q = aside;
      q += side;
      if (fs::exists(p, ec)) fs::rename(p, q, ec);
    }
    if (db_->Open(file_.string(), why)) {
      persistent_ = true;
      return;
    }
  }
  Log::Error("Store: cannot open " + file_.string() + " (" + why + "); settings are kept in memory for this run");
  file_.clear();
  if (!db_->Open(":memory:", why)) Log::Error("Store: no store at all: " + why);
}

Store::~Store() = default;

Store& Store::Shared() {
  auto& slot = SharedSlot();
  if (!slot) slot = std::make_unique<Store>(Device::ProfileDirectory());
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

void WrongType(std::string_view key, int stored, const char* asked) {
  Log::Warning("Store: \"" + std::string(key) + "\" holds a " + TypeName(stored) + ", read as " + asked +
               "; using the default");
}

}  // namespace

void Store::SetString(std::string_view key, std::string_view value) {
  if (!db_->put) return;
  sqlite3_bind_text(db_->put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(db_->put, 2, kString);
  sqlite3_bind_text(db_->put, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  Exec(db_->db, db_->put, "write of", key);
}

void Store::SetInt(std::string_view key, int64_t value) {
  if (!db_->put) return;
  sqlite3_bind_text(db_->put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(db_->put, 2, kInt);
  sqlite3_bind_int64(db_->put, 3, value);
  Exec(db_->db, db_->put, "write of", key);
}

void Store::SetFloat(std::string_view key, float value) {
  if (!db_->put) return;
  sqlite3_bind_text(db_->put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(db_->put, 2, kFloat);
  sqlite3_bind_double(db_->put, 3, static_cast<double>(value));
  Exec(db_->db, db_->put, "write of", key);
}

std::string Store::GetString(std::string_view key, std::string_view defaultValue) const {
  ResetOnExit guard{db_->get};
  int type = 0;
  if (!Fetch(db_->db, db_->get, key, type)) return std::string(defaultValue);
  if (type != kString) {
    WrongType(key, type, "a string");
    return std::string(defaultValue);
  }
  const unsigned char* text = sqlite3_column_text(db_->get, 1);
  int n = sqlite3_column_bytes(db_->get, 1);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(n)) : std::string();
}

int64_t Store::GetInt(std::string_view key, int64_t defaultValue) const {
  ResetOnExit guard{db_->get};
  int type = 0;
  if (!Fetch(db_->db, db_->get, key, type)) return defaultValue;
  if (type != kInt || sqlite3_column_type(db_->get, 1) != SQLITE_INTEGER) {
    WrongType(key, type, "an integer");
    return defaultValue;
  }
  return sqlite3_column_int64(db_->get, 1);
}

float Store::GetFloat(std::string_view key, float defaultValue) const {
  ResetOnExit guard{db_->get};
  int type = 0;
  if (!Fetch(db_->db, db_->get, key, type)) return defaultValue;
  if (type != kFloat) {
    WrongType(key, type, "a float");
    return defaultValue;
  }
  return static_cast<float>(sqlite3_column_double(db_->get, 1));
}

Store::Type Store::TypeOf(std::string_view key) const {
  ResetOnExit guard{db_->get};
  int type = 0;
  if (!Fetch(db_->db, db_->get, key, type)) return Type::None;
  switch (type) {
    case kString: return Type::String;
    case kInt: return Type::Int;
    case kFloat: return Type::Float;
  }
  return Type::None;
}

bool Store::HasKey(std::string_view key) const { return TypeOf(key) != Type::None; }

void Store::DeleteKey(std::string_view key) {
  if (!db_->del) return;
  sqlite3_bind_text(db_->del, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  Exec(db_->db, db_->del, "delete of", key);
}

void Store::DeleteAll() {
  if (!db_->clear) return;
  Exec(db_->db, db_->clear, "delete of", "every key");
}

}  // namespace Engine
