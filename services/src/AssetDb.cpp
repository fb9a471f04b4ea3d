/*
 * Keeps users' cash and points in SQLite and books draws and orders against them. The constructor
 * opens the one connection and creates the tables; if either step fails, db_ stays null and the
 * public calls report failure instead of touching the database. A call takes mutex_, and those
 * that book something then open a Transaction, look for an earlier request with the same identity,
 * change the balance, insert the row and commit. A return before the commit undoes the work, so a
 * balance never moves without its row.
 */
#include "AssetDb.h"

#include <sqlite3.h>

namespace Services {

namespace {

// A prepared statement that finalizes itself.
class Stmt {
 public:
  // A failed prepare leaves s_ null. SQLite answers SQLITE_MISUSE when such a statement is bound
  // or stepped, so callers that test only Step()'s result still see a failure.
  Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  bool Ok() const { return s_ != nullptr; }
  // Parameters count from 1, while the columns read by Int and Text count from 0. SQLITE_TRANSIENT
  // makes SQLite take its own copy, so the string may go away before Step().
  Stmt& Bind(int i, const std::string& v) {
    sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& Bind(int i, int64_t v) {
    sqlite3_bind_int64(s_, i, v);
    return *this;
  }
  int Step() { return sqlite3_step(s_); }
  int64_t Int(int col) { return sqlite3_column_int64(s_, col); }
  // SQLite gives a null pointer for a NULL column, which becomes an empty string here. The text is
  // copied because SQLite's buffer lasts only until the next step or the finalize.
  std::string Text(int col) {
    auto p = sqlite3_column_text(s_, col);
    return p ? reinterpret_cast<const char*>(p) : "";
  }

 private:
  sqlite3_stmt* s_ = nullptr;
};

// Rolls back unless committed.
class Transaction {
 public:
  // IMMEDIATE takes the write lock at the start, before anything is read. What a caller reads (an
  // earlier request, a balance) therefore cannot be changed by another connection before it
  // writes.
  explicit Transaction(sqlite3* db) : db_(db) {
    ok_ = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~Transaction() {
    if (ok_ && !done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  bool Ok() const { return ok_; }
  bool Commit() {
    done_ = true;
    return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  }

 private:
  sqlite3* db_;
  bool ok_ = false;
  bool done_ = false;
};

}  // namespace

AssetDb::AssetDb(const std::string& file) {
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and it must still be closed. The
    // message belongs to that handle, so it is copied first; the handle is null only when none
    // could be allocated.
    error_ = db_ ? sqlite3_errmsg(db_) : "cannot open";
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  // A lock held by another connection is waited for up to 5000 ms before a statement fails as
  // busy.
  sqlite3_busy_timeout(db_, 5000);
  // WAL with synchronous=NORMAL: a committed transaction survives the process being killed.
  bool ok =
      Exec("PRAGMA journal_mode=WAL") && Exec("PRAGMA synchronous=NORMAL") &&
      Exec(
          "CREATE TABLE IF NOT EXISTS users (user_id TEXT PRIMARY KEY, cash_cents INTEGER NOT NULL, "
          "point INTEGER NOT NULL, created_ms INTEGER NOT NULL)") &&
      Exec(
          "CREATE TABLE IF NOT EXISTS draws (draw_id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT NOT NULL, "
          "lottery_ids TEXT NOT NULL, cash_cents INTEGER NOT NULL, coins INTEGER NOT NULL, at_ms INTEGER NOT NULL)") &&
      Exec("CREATE INDEX IF NOT EXISTS draws_user ON draws(user_id)") &&
      // A draw's request identity: a retry of one claim is paid once and answered alike.
      Exec(
          "CREATE TABLE IF NOT EXISTS draw_requests (user_id TEXT NOT NULL, request_id TEXT NOT NULL, "
          "lottery_ids TEXT NOT NULL, draw_id INTEGER NOT NULL, answer TEXT NOT NULL, "
          "PRIMARY KEY(user_id, request_id))") &&
      Exec(
          "CREATE TABLE IF NOT EXISTS orders (order_id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT NOT NULL, "
          "client_order_id TEXT NOT NULL, price_cents INTEGER NOT NULL, at_ms INTEGER NOT NULL, "
          "UNIQUE(user_id, client_order_id))");
  // The chain above stops at the first statement that fails, so error_ holds that statement's
  // message after the handle is closed.
  if (!ok) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

// Closing a null handle does nothing, so a failed open needs no test. Statements are locals of the
// methods, so none is left to keep the connection open.
AssetDb::~AssetDb() { sqlite3_close(db_); }

// Takes no lock: it runs only from the constructor, before another thread can have the object.
bool AssetDb::Exec(const char* sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  error_ = msg ? msg : "sqlite error";
  sqlite3_free(msg);
  return false;
}

std::optional<UserRow> AssetDb::FindUser(const std::string& userId) {
  std::lock_guard lock(mutex_);
  if (!db_) return std::nullopt;
  // The draw count is computed from the draws table through its user_id index, not stored with the
  // user; a user without draws gets 0.
  Stmt s(db_,
         "SELECT cash_cents, point, (SELECT COUNT(*) FROM draws WHERE draws.user_id = users.user_id) FROM users "
         "WHERE user_id = ?");
  if (!s.Ok()) return std::nullopt;
  s.Bind(1, userId);
  if (s.Step() != SQLITE_ROW) return std::nullopt;
  return UserRow{userId, s.Int(0), s.Int(1), s.Int(2)};
}

bool AssetDb::CreateUser(const std::string& userId, int64_t nowMs, bool* failed) {
  std::lock_guard lock(mutex_);
  *failed = false;
  if (!db_) {
    *failed = true;
    return false;
  }
  Stmt s(db_, "INSERT OR IGNORE INTO users (user_id, cash_cents, point, created_ms) VALUES (?, 0, 0, ?)");
  s.Bind(1, userId).Bind(2, nowMs);
  if (s.Step() != SQLITE_DONE) {
    *failed = true;
    return false;
  }
  // IGNORE turns a duplicate user_id into a successful step that changes no row, so 1 means a new
  // user and 0 an existing one, whose balance is untouched.
  return sqlite3_changes(db_) == 1;
}

std::optional<DrawOutcome> AssetDb::RecordDraw(const std::string& userId, const std::string& lotteryIds,
                                               int64_t cashCents, int64_t coins, int64_t nowMs,
                                               const std::string& requestId,
                                               const std::function<std::string(int64_t)>& answerOf) {
  std::lock_guard lock(mutex_);
  if (!db_) return std::nullopt;
  // Declared before the statements, so it is destroyed after them: on an early return they are
  // finalized first, then the rollback runs.
  Transaction tx(db_);
  if (!tx.Ok()) return std::nullopt;
  if (!requestId.empty()) {
    Stmt find(db_, "SELECT lottery_ids, draw_id, answer FROM draw_requests WHERE user_id = ? AND request_id = ?");
    find.Bind(1, userId).Bind(2, requestId);
    if (find.Step() == SQLITE_ROW) {
      DrawOutcome seen;
      seen.drawId = find.Int(1);
      // The ids are compared as plain text, so "1,2" repeated as "2,1" counts as a conflict. The
      // amounts in the result stay 0 in both cases, and the stored answer is given back even for a
      // conflict.
      seen.conflict = find.Text(0) != lotteryIds;
      seen.repeated = !seen.conflict;
      seen.answer = find.Text(2);
      return seen;
    }
  }
  {
    Stmt up(db_, "UPDATE users SET cash_cents = cash_cents + ?, point = point + ? WHERE user_id = ?");
    up.Bind(1, cashCents).Bind(2, coins).Bind(3, userId);
    // An UPDATE that matches no user still ends in SQLITE_DONE, so the row count is what tells an
    // unknown user.
    if (up.Step() != SQLITE_DONE || sqlite3_changes(db_) != 1) return std::nullopt;
  }
  Stmt ins(db_, "INSERT INTO draws (user_id, lottery_ids, cash_cents, coins, at_ms) VALUES (?, ?, ?, ?, ?)");
  ins.Bind(1, userId).Bind(2, lotteryIds).Bind(3, cashCents).Bind(4, coins).Bind(5, nowMs);
  if (ins.Step() != SQLITE_DONE) return std::nullopt;
  // Must be read before the insert into draw_requests, which would replace the connection's last
  // row id with its own.
  int64_t id = sqlite3_last_insert_rowid(db_);
  DrawOutcome outcome;
  outcome.drawId = id;
  outcome.cashCents = cashCents;
  outcome.coins = coins;
  if (!requestId.empty()) {
    // Runs with mutex_ held and the transaction open, so the callback must not call back into this
    // object: the mutex is not recursive and would deadlock. Without a requestId it is not called
    // and the answer stays empty.
    outcome.answer = answerOf ? answerOf(id) : std::string();
    Stmt req(db_,
             "INSERT INTO draw_requests (user_id, request_id, lottery_ids, draw_id, answer) VALUES (?, ?, ?, ?, ?)");
    req.Bind(1, userId).Bind(2, requestId).Bind(3, lotteryIds).Bind(4, id).Bind(5, outcome.answer);
    if (req.Step() != SQLITE_DONE) return std::nullopt;
  }
  if (!tx.Commit()) return std::nullopt;
  return outcome;
}

// *orderId has a meaning only for Created and Repeated.
OrderResult AssetDb::RecordOrder(const std::string& userId, const std::string& clientOrderId, int64_t priceCents,
                                 int64_t nowMs, int64_t* orderId) {
  std::lock_guard lock(mutex_);
  if (!db_) return OrderResult::Failed;
  Transaction tx(db_);
  if (!tx.Ok()) return OrderResult::Failed;
  {
    // Looked up before the balance, so a retry of a paid order is answered as Repeated even when
    // the remaining cash would no longer cover the price.
    Stmt find(db_, "SELECT order_id FROM orders WHERE user_id = ? AND client_order_id = ?");
    find.Bind(1, userId).Bind(2, clientOrderId);
    if (find.Step() == SQLITE_ROW) {
      *orderId = find.Int(0);
      return OrderResult::Repeated;
    }
  }
  int64_t cash = 0;
  {
    Stmt user(db_, "SELECT cash_cents FROM users WHERE user_id = ?");
    user.Bind(1, userId);
    if (user.Step() != SQLITE_ROW) return OrderResult::UnknownUser;
    cash = user.Int(0);
  }
  // Spending everything is allowed: 500 cents cover a price of 500 and leave 0, while a price of
  // 501 is Insufficient.
  if (cash < priceCents) return OrderResult::Insufficient;
  {
    Stmt up(db_, "UPDATE users SET cash_cents = cash_cents - ? WHERE user_id = ?");
    up.Bind(1, priceCents).Bind(2, userId);
    if (up.Step() != SQLITE_DONE) return OrderResult::Failed;
  }
  Stmt ins(db_, "INSERT INTO orders (user_id, client_order_id, price_cents, at_ms) VALUES (?, ?, ?, ?)");
  ins.Bind(1, userId).Bind(2, clientOrderId).Bind(3, priceCents).Bind(4, nowMs);
  if (ins.Step() != SQLITE_DONE) return OrderResult::Failed;
  *orderId = sqlite3_last_insert_rowid(db_);
  return tx.Commit() ? OrderResult::Created : OrderResult::Failed;
}

}  // namespace Services
