#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <sqlite3.h>

#include "engine/Log.h"
#include "engine/Store.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

struct StoreDir : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    char tmpl[] = "/tmp/bv-store-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
};

}  // namespace

TEST_F(StoreDir, ValuesKeepTheirTypeAcrossReopening) {
  const std::string text("héllo\0wörld", 12);  // NUL and UTF-8 survive
  {
    Store s(dir);
    EXPECT_TRUE(s.IsPersistent());
    s.SetString("name", text);
    s.SetInt("big", INT64_C(9007199254740993));  // not representable as a double
    s.SetInt("neg", -42);
    s.SetFloat("cash", 12.34f);
    s.SetInt("replaced", 1);
    s.SetString("replaced", "now a string");
  }
  Store s(dir);
  EXPECT_EQ(s.GetString("name"), text);
  EXPECT_EQ(s.GetInt("big"), INT64_C(9007199254740993));
  EXPECT_EQ(s.GetInt("neg"), -42);
  EXPECT_EQ(s.GetFloat("cash"), 12.34f);
  EXPECT_EQ(s.TypeOf("replaced"), Store::Type::String);
  EXPECT_EQ(s.GetString("replaced"), "now a string");
  EXPECT_EQ(s.GetString("missing", "dflt"), "dflt");
  EXPECT_EQ(s.GetInt("missing", 7), 7);
  EXPECT_EQ(s.GetFloat("missing", 1.5f), 1.5f);
}

TEST_F(StoreDir, ReadingWithAnotherTypeAnswersTheDefaultWithAWarning) {
  Store s(dir);
  s.SetString("s", "12");
  s.SetInt("i", 3);
  s.SetFloat("f", 0.5f);
  Log::Capture cap;
  EXPECT_EQ(s.GetInt("s", -1), -1);
  EXPECT_EQ(s.GetFloat("i", -1), -1);
  EXPECT_EQ(s.GetString("f", "x"), "x");
  EXPECT_EQ(s.GetInt("f", -2), -2);
  EXPECT_EQ(cap.Lines().size(), 4u);
  EXPECT_TRUE(cap.Contains("\"s\""));
  // The stored value is untouched by the bad read.
  EXPECT_EQ(s.GetString("s"), "12");
}

TEST_F(StoreDir, HasDeleteAndDeleteAll) {
  Store s(dir);
  s.SetInt("a", 1);
  s.SetString("b", "");
  EXPECT_TRUE(s.HasKey("a"));
  EXPECT_TRUE(s.HasKey("b"));  // an empty string is still a value
  EXPECT_FALSE(s.HasKey("c"));
  s.DeleteKey("a");
  s.DeleteKey("never there");
  EXPECT_FALSE(s.HasKey("a"));
  s.SetFloat("c", 2);
  s.DeleteAll();
  EXPECT_FALSE(s.HasKey("b"));
  EXPECT_FALSE(s.HasKey("c"));
  s.SetInt("after", 5);
  EXPECT_EQ(Store(dir).GetInt("after"), 5);
}

TEST_F(StoreDir, ADamagedDatabaseIsMovedAsideAndTheStoreStartsEmpty) {
  {
    std::ofstream out(dir / "store.db", std::ios::binary);
    out << "this is not a database, just some bytes that ended up here............................";
  }
  Log::Capture cap;
  Store s(dir);
  EXPECT_TRUE(cap.Contains("damaged"));
  EXPECT_EQ(s.RecoveryFound(), Store::Recovery::Lost);  // no copy to put back
  EXPECT_TRUE(s.IsPersistent());
  EXPECT_FALSE(s.HasKey("anything"));
  s.SetInt("fresh", 1);
  EXPECT_EQ(Store(dir).GetInt("fresh"), 1);
  int broken = 0;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("store.db.broken-", 0) == 0) ++broken;
  EXPECT_EQ(broken, 1);
}

TEST_F(StoreDir, ADatabaseDamagedInsideIsMovedAside) {
  {
    Store s(dir);
    for (int i = 0; i < 2000; ++i) s.SetString("key" + std::to_string(i), std::string(200, 'x'));
  }
  // Overwrite pages in the middle of the file, keeping the header intact.
  {
    std::fstream f(dir / "store.db", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(8192);
    std::string junk(8192, '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  Log::Capture cap;
  Store s(dir);
  EXPECT_TRUE(cap.Contains("damaged"));
  EXPECT_FALSE(s.HasKey("key1"));
  s.SetInt("ok", 1);
  EXPECT_EQ(s.GetInt("ok"), 1);
}

TEST_F(StoreDir, WithNowhereToWriteTheStoreLivesInMemory) {
  std::ofstream(dir / "plain-file") << "x";
  Log::Capture cap;
  Store s(dir / "plain-file" / "profile");  // cannot be a directory
  EXPECT_FALSE(s.IsPersistent());
  EXPECT_TRUE(cap.Contains("in memory"));
  s.SetInt("coins", 3);
  EXPECT_EQ(s.GetInt("coins"), 3);
}

// A write that returned is on disk: a child writes and reports each finished write through a
// pipe; the parent kills it with SIGKILL at some point and every reported write must be there.
TEST_F(StoreDir, WritesSurviveSigkillRightAfterTheyReturn) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    fs::path sub = dir / std::to_string(round);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      Store s(sub);
      for (int32_t i = 0;; ++i) {
        s.SetInt("i" + std::to_string(i), i);
        s.SetString("s" + std::to_string(i), "v" + std::to_string(i));
        s.SetFloat("f" + std::to_string(i), static_cast<float>(i) / 4);
        if (write(fds[1], &i, sizeof i) != sizeof i) _exit(2);
        if (round == 0 && i == 50) raise(SIGKILL);  // killed right after the write returned
      }
    }
    close(fds[1]);
    int32_t last = -1, got = 0;
    const int32_t stopAt = round == 0 ? 1000000 : 200 * round;
    while (last < stopAt && read(fds[0], &got, sizeof got) == sizeof got) last = got;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    ASSERT_GE(last, 0);

    Store s(sub);
    for (int32_t i = 0; i <= last; ++i) {
      ASSERT_EQ(s.GetInt("i" + std::to_string(i), -1), i) << i;
      ASSERT_EQ(s.GetString("s" + std::to_string(i)), "v" + std::to_string(i)) << i;
      ASSERT_EQ(s.GetFloat("f" + std::to_string(i), -1), static_cast<float>(i) / 4) << i;
    }
  }
}

namespace {

void RunSql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

int CountStartingWith(const fs::path& dir, const std::string& prefix) {
  int n = 0;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
  return n;
}

}  // namespace

// Each way a store lost its data before: the last good copy comes back, the damaged file stays
// beside it, and the notice is answered once.
TEST_F(StoreDir, ADamagedStoreIsPutBackFromItsLastGoodCopyAndToldOnce) {
  struct Case {
    const char* name;
    void (*damage)(const fs::path& file);
  };
  const Case cases[] = {
      {"truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
      {"zero bytes", [](const fs::path& f) { fs::resize_file(f, 0); }},
      {"table dropped", [](const fs::path& f) { RunSql(f, "DROP TABLE kv"); }},
      {"every key gone", [](const fs::path& f) { RunSql(f, "DELETE FROM kv"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path sub = dir / c.name;
    {
      Store s(sub);
      {
        // Enough keys that the file spans many pages and a cut lands inside the data.
        Store::Transaction fill(s);
        for (int i = 0; i < 300; ++i) s.SetString("level_" + std::to_string(i), std::string(100, 'x'));
        s.SetInt("coins", 1234);
      }
      EXPECT_TRUE(s.BackupNow());
      EXPECT_FALSE(s.BackupNow()) << "nothing changed since the last copy";
    }
    c.damage(sub / "store.db");
    Log::Capture cap;
    Store s(sub);
    EXPECT_EQ(s.RecoveryFound(), Store::Recovery::Restored);
    EXPECT_TRUE(cap.Contains("damaged"));
    EXPECT_EQ(s.GetInt("coins"), 1234);
    EXPECT_EQ(s.GetString("level_299"), std::string(100, 'x'));
    EXPECT_EQ(CountStartingWith(sub, "store.db.broken-"), 1);
    EXPECT_EQ(CountStartingWith(sub, "store.db.last-good"), 1) << "the copy is one file, with no journal beside it";
    EXPECT_EQ(s.TakeRecoveryNotice(), "store_restored");
    EXPECT_EQ(s.TakeRecoveryNotice(), "");
    // The store put back is a working one.
    s.SetInt("coins", 1300);
    EXPECT_EQ(Store(sub).GetInt("coins"), 1300);
  }
}

// A fresh profile has no copy until it holds keys; a write of a progress key takes one at once,
// after the commit when inside a transaction, and by the copying thread at the latest when the
// store closes, long before its next round.
TEST_F(StoreDir, AProgressWriteTakesTheLastGoodCopyWithoutWaitingForTheNextRound) {
  Store::SetProgressKeys({"next_level", "level_"});
  auto keysIn = [](const fs::path& copy) {
    sqlite3* db = nullptr;
    int64_t n = -1;
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT count(*) FROM kv", -1, &st, nullptr) == SQLITE_OK &&
          sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
  };
  {
    Store s(dir / "plain");
    s.SetInt("num_lives", 10);
    EXPECT_FALSE(fs::exists(s.BackupFile())) << "no progress yet";
    {
      Store::Transaction t(s);
      s.SetInt("next_level", 2);
      s.SetInt("level_stars_1", 3);
      EXPECT_FALSE(fs::exists(s.BackupFile())) << "nothing is committed yet";
    }
    EXPECT_EQ(keysIn(s.BackupFile()), 3);
  }
  {
    Store s(dir / "threaded");
    s.StartPeriodicBackups(std::chrono::hours(1));
    s.SetInt("num_lives", 10);
    s.SetInt("next_level", 2);
  }
  EXPECT_EQ(keysIn(dir / "threaded" / "store.db.last-good"), 2);
  Store::SetProgressKeys({});
}

TEST_F(StoreDir, AFirstRunAndAWipedProfileAreNotDamage) {
  {
    Store first(dir);
    EXPECT_EQ(first.RecoveryFound(), Store::Recovery::None);
    EXPECT_FALSE(first.BackupNow()) << "an empty store never becomes the last good copy";
    first.SetInt("coins", 5);
    EXPECT_TRUE(first.BackupNow());
    // A wiped profile takes its copy with it, so it is not "restored" at the next start.
    first.DeleteAll();
    EXPECT_FALSE(fs::exists(first.BackupFile()));
  }
  Store again(dir);
  EXPECT_EQ(again.RecoveryFound(), Store::Recovery::None);
  EXPECT_EQ(again.TakeRecoveryNotice(), "");
  EXPECT_FALSE(again.HasKey("coins"));
}

TEST_F(StoreDir, ADamagedStoreWithoutACopyStartsOverAndSaysSo) {
  { Store(dir).SetInt("coins", 5); }  // the copy at open saw an empty store: none was taken
  fs::resize_file(dir / "store.db", 0);
  Store s(dir);
  EXPECT_EQ(s.RecoveryFound(), Store::Recovery::Lost);
  EXPECT_EQ(s.TakeRecoveryNotice(), "store_lost");
  EXPECT_FALSE(s.HasKey("coins"));
}

TEST_F(StoreDir, AValueUnderTheWrongTypeLogsWhatItHoldsAndIsAbsent) {
  {
    Store s(dir);
    s.SetInt("coins", 10);
    s.SetFloat("cash", 1.5f);
    s.SetString("user", "\xff\xfe\xc3\x28");
  }
  RunSql(dir / "store.db",
         "UPDATE kv SET value = 'ten' WHERE key = 'coins'; UPDATE kv SET value = x'00' WHERE key = 'cash'");
  Store s(dir);
  Log::Capture cap;
  EXPECT_EQ(s.GetInt("coins", -1), -1);
  EXPECT_EQ(s.GetFloat("cash", -1), -1);
  // Bytes that are not text would break the JSON and the screens a stored text goes to.
  EXPECT_EQ(s.GetString("user", "none"), "none");
  EXPECT_TRUE(cap.Contains("\"user\" holds 4 bytes that are not UTF-8 text; treated as absent"));
  EXPECT_TRUE(cap.Contains("\"coins\" holds a text value (stored as integer), read as an integer; treated as absent"))
      << (cap.Lines().empty() ? "" : cap.Lines()[0]);
  EXPECT_TRUE(cap.Contains("\"cash\" holds a binary value (stored as float)"));
  EXPECT_EQ(s.RecoveryFound(), Store::Recovery::None);
}

// The two writes of a level start share one commit: a child is killed between them and the
// parent finds both or neither, never one.
TEST_F(StoreDir, ATransactionKilledBetweenItsWritesLeavesNeither) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Store s(dir);
    s.SetInt("lives", 5);
    s.SetInt("play_count", 0);
    int writes = 0;
    Store::SetWriteObserver([&](std::string_view) {
      if (++writes == 1) raise(SIGKILL);
    });
    Store::Transaction attempt(s);
    s.SetInt("play_count", 1);
    s.SetInt("lives", 4);
    _exit(3);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  Store s(dir);
  EXPECT_EQ(s.GetInt("play_count", -1), 0);
  EXPECT_EQ(s.GetInt("lives", -1), 5);
  // Without a kill the transaction commits both.
  {
    Store::Transaction attempt(s);
    s.SetInt("play_count", 1);
    s.SetInt("lives", 4);
  }
  Store back(dir);
  EXPECT_EQ(back.GetInt("play_count"), 1);
  EXPECT_EQ(back.GetInt("lives"), 4);
}
