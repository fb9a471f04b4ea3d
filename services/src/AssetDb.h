// The user-asset ledger of the services stand-in, in SQLite.
//
// Balances are kept in whole US cents and coins. Every draw and every order is one transaction
// that writes its ledger row and the new balance together, so a killed process or two requests
// at once can neither lose nor double a credit. One connection is shared under a mutex: the
// stand-in's load is small and this keeps every transaction strictly serial.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace Services {

struct UserRow {
  std::string userId;
  int64_t cashCents = 0;
  int64_t point = 0;
  int64_t draws = 0;
};

struct DrawOutcome {
  int64_t drawId = 0;
  int64_t cashCents = 0;
  int64_t coins = 0;
  // The request identity was seen before: nothing was credited and `answer` is the first answer.
  bool repeated = false;
  // The request identity was seen before with other activities: nothing was credited.
  bool conflict = false;
  std::string answer;
};

enum class OrderResult { Created, Repeated, UnknownUser, Insufficient, Failed };

class AssetDb {
 public:
  // Opens (creating) the database; ":memory:" keeps it in memory. Error() tells why it failed.
  explicit AssetDb(const std::string& file);
  ~AssetDb();
  AssetDb(const AssetDb&) = delete;
  AssetDb& operator=(const AssetDb&) = delete;

  bool IsOpen() const { return db_ != nullptr; }
  const std::string& Error() const { return error_; }

  std::optional<UserRow> FindUser(const std::string& userId);
  // True when the user was created; false when it existed already (or on a database error,
  // which also sets *failed).
  bool CreateUser(const std::string& userId, int64_t nowMs, bool* failed);
  // Credits cashCents and coins and records the draw, in one transaction. None when the user
  // does not exist or the database failed. With a requestId the draw runs once per (user,
  // requestId): a repeat credits nothing and gives back the answer stored with the first one
  // (answerOf(drawId) makes that answer text).
  std::optional<DrawOutcome> RecordDraw(const std::string& userId, const std::string& lotteryIds, int64_t cashCents,
                                        int64_t coins, int64_t nowMs, const std::string& requestId = {},
                                        const std::function<std::string(int64_t drawId)>& answerOf = {});
  // Debits priceCents once per (user, clientOrderId); a repeated order answers the first id.
  OrderResult RecordOrder(const std::string& userId, const std::string& clientOrderId, int64_t priceCents,
                          int64_t nowMs, int64_t* orderId);

 private:
  bool Exec(const char* sql);
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::string error_;
};

}  // namespace Services
