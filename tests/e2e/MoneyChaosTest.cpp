// Chaos for the money road: seven virtual days of the whole game played by the autopilot
// (headless, as fast as it goes) against the services stand-in with faults (500s, 401s, dropped
// connections, answers slower than the time-out, so that a paid draw's later copies can be
// refused), killed with SIGKILL at random moments and right after reward requests, restarted
// each time on the same profile and ledger. At the end the device's wallet is the ledger to the
// cent and coin, every claim the ledger paid was paid once and is marked on the device, nothing
// is left unsettled, and progress never went backward.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <thread>

#include "economy/CashRewardControl.h"
#include "economy/CommonPrefsMgr.h"
#include "economy/PlayerPrefsMgr.h"
#include "engine/Device.h"
#include "engine/Store.h"
#include "network/ServicesProcess.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path GameBinary() { return fs::path(BV_BINARY_DIR) / "brightvale"; }

// Starts the game; the child's output goes to log.
pid_t StartGame(const fs::path& profile, const std::string& origin, double seconds, uint64_t seed, const fs::path& log,
                bool autopilot = true, const char* giftcard = "on") {
  pid_t pid = fork();
  if (pid == 0) {
    FILE* out = std::freopen(log.c_str(), "a", stdout);
    (void)out;
    dup2(fileno(stdout), 2);
    std::string s = std::to_string(seconds), sd = std::to_string(seed);
    execl(GameBinary().c_str(), "brightvale", "--headless", autopilot ? "--autopilot" : "--map", "--giftcard", giftcard,
          "--profile", profile.c_str(), "--services", origin.c_str(), "--seconds", s.c_str(), "--seed", sd.c_str(),
          nullptr);
    _exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// What the device stored, read as the next start would.
struct Device {
  int coins = 0, localCoinMoves = 0;
  float cash = 0;
  int nextLevel = 0;
  bool pending = false;
  int checkIns = 0, levelBoxes = 0, starRewards = 0;
  std::string userId;
  std::map<int, bool> chests;  // level -> taken, for levels 5, 10, ... 100
};

Device ReadDevice(const fs::path& profile) {
  Engine::Device::SetProfileDirectory(profile);
  Engine::Store::CloseShared();
  auto& p = Common::CommonPrefsMgr::Instance();
  p.ClearCache();
  auto& prefs = Brightvale::PlayerPrefsMgr::Instance();
  Device d;
  d.coins = prefs.CoinCount();
  d.localCoinMoves = prefs.LocalCoinMoves();
  d.cash = prefs.CashValue();
  d.nextLevel = static_cast<int>(Engine::Store::Shared().GetInt("next_level", 0));
  d.pending = !p.GetString(Brightvale::CashRewardControl::kJournalKey).empty();
  d.checkIns = prefs.AllCheckInTime();
  d.levelBoxes = prefs.LevelBoxRewardCount();
  d.starRewards = prefs.StarsRewardCount();
  for (int level = 5; level <= 100; level += 5) d.chests[level] = prefs.HasGetChest(level);
  d.userId = p.LotteryServiceUserId();
  Engine::Store::CloseShared();
  p.ClearCache();
  return d;
}

struct Ledger {
  int64_t cashCents = 0, point = 0, draws = 0, identified = 0;
  std::map<std::string, int> claims;  // claim name -> draws paid for it
};

Ledger ReadLedger(const fs::path& db, const std::string& userId) {
  Ledger l;
  sqlite3* s = nullptr;
  if (sqlite3_open_v2(db.c_str(), &s, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return l;
  auto each = [&](const char* sql, auto row) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s, sql, -1, &st, nullptr);
    sqlite3_bind_text(st, 1, userId.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) row(st);
    sqlite3_finalize(st);
  };
  each("SELECT cash_cents, point FROM users WHERE user_id = ?", [&](sqlite3_stmt* st) {
    l.cashCents = sqlite3_column_int64(st, 0);
    l.point = sqlite3_column_int64(st, 1);
  });
  each("SELECT count(*) FROM draws WHERE user_id = ?",
       [&](sqlite3_stmt* st) { l.draws = sqlite3_column_int64(st, 0); });
  each("SELECT request_id FROM draw_requests WHERE user_id = ?", [&](sqlite3_stmt* st) {
    std::string rid = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    ++l.identified;
    auto cut = rid.rfind('_');
    if (cut != std::string::npos) ++l.claims[rid.substr(0, cut)];
  });
  sqlite3_close(s);
  return l;
}

int Occurrences(const NetTest::ServicesProcess& services, const std::string& text) {
  std::string log = services.LogText();
  int n = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

int LotteryPosts(const NetTest::ServicesProcess& services) { return Occurrences(services, "POST /api/v1/lottery"); }

int Occurrences(const fs::path& file, const std::string& text) {
  std::ifstream in(file);
  std::string log((std::istreambuf_iterator<char>(in)), {});
  int n = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

// Log lines of the game a run can be ended on.
constexpr const char* kSecondLevel = "level start dialog for level 2";  // level 1's rewards are behind
constexpr const char* kWalletSynced = "the wallet follows the service";

// A headless run's clock goes at the CPU's pace while the services answer on wall time, so where
// its clock ends it says nothing about what has been answered. A run that must see an answer is
// started on a long clock and ended once `seen` holds, the way a player closes the game at any
// moment (SIGKILL: what a log line reports is stored before it is logged). False when the run
// ended before that (its clock ran out, or it failed).
bool RunUntil(const fs::path& profile, const std::string& origin, double seconds, uint64_t seed, const fs::path& log,
              const std::function<bool()>& seen, bool autopilot = false, const char* giftcard = "on") {
  pid_t pid = StartGame(profile, origin, seconds, seed, log, autopilot, giftcard);
  for (;;) {
    if (seen()) {
      ::kill(pid, SIGKILL);
      Wait(pid);
      return true;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return seen();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Until the game's log holds `line` once more than before the start.
bool RunUntilLogged(const fs::path& profile, const std::string& origin, double seconds, uint64_t seed,
                    const fs::path& log, const std::string& line, bool autopilot = false) {
  const int before = Occurrences(log, line);
  return RunUntil(
      profile, origin, seconds, seed, log, [&] { return Occurrences(log, line) > before; }, autopilot);
}

// What a player does after quitting with a claim in flight: one more start, which settles the
// claim with the service. False when something stayed unsettled.
bool SettleWithOneMoreStart(const fs::path& profile, const std::string& origin, const fs::path& log,
                            double seconds = 36000) {
  if (!ReadDevice(profile).pending) return true;
  RunUntilLogged(profile, origin, seconds, 7, log, "the rewards a stopped run left are settled");
  return !ReadDevice(profile).pending;
}

}  // namespace

TEST(MoneyChaos, SevenDaysWithFaultsAndKillsKeepTheWalletEqualToTheLedger) {
  NetTest::TempDir dir;
  const fs::path profile = dir.Path() / "profile", db = dir.Path() / "services.db", log = dir.Path() / "game.log";
  std::mt19937 rng(20270103);
  const auto started = Clock::now();
  int kills = 0, killsAfterDraw = 0, runs = 0, lastLevel = 0, settledDays = 0, refusals = 0;
  auto checkProgress = [&](const char* when) {
    Device d = ReadDevice(profile);
    EXPECT_GE(d.nextLevel, lastLevel) << "progress went backward " << when;
    lastLevel = std::max(lastLevel, d.nextLevel);
  };
  for (int day = 0; day < 7; ++day) {
    // Each day the service's clock is a day further on: the game's daily rules follow it. The
    // first day it is 90 minutes behind the device's, so the device's own stamps are refused
    // until the game has asked the service's time.
    std::string offset = std::to_string(day * 24 * 60 - 90) + "m";
    std::string seed = std::to_string(day + 1);
    NetTest::ServicesProcess services(
        {"--time-offset", offset, "--seed", seed, "--fault", "/api/v1/lottery:status=500,rate=0.12", "--fault",
         "/api/v1/lottery:drop,rate=0.08", "--fault", "/api/v1/lottery:delay=10500,rate=0.01", "--fault",
         "/api/v1/lottery:status=401,rate=0.05", "--fault", "/api/v2/user:status=500,rate=0.15", "--fault",
         "*:drop,rate=0.02"},
        db);
    ASSERT_TRUE(services.Running());
    for (int run = 0; run < 5; ++run, ++runs) {
      int postsBefore = LotteryPosts(services);
      pid_t pid = StartGame(profile, services.Origin(), 4000, rng(), log);
      if (run % 2 == 0) {
        // Right after a reward request reached the service.
        const auto until = Clock::now() + std::chrono::seconds(2);
        const int wanted = postsBefore + static_cast<int>(rng() % 3);
        while (LotteryPosts(services) <= wanted && Clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (LotteryPosts(services) > wanted) ++killsAfterDraw;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + rng() % 400));
      }
      ::kill(pid, SIGKILL);
      int status = Wait(pid);
      if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++kills;
      checkProgress("after a kill");
    }
    // The day's last run ends by itself.
    pid_t pid = StartGame(profile, services.Origin(), 120, rng(), log);
    int status = Wait(pid);
    ++runs;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "day " << day << " status " << status;
    checkProgress("after a day");
    refusals += Occurrences(services, " 401\n");
    // Between the start's sync and this exit the wallet moved by credits alone: with nothing
    // left in flight, it is the ledger. A claim the run's end left in flight is settled by one
    // more start, as a player's would be, on a second stand-in of the same ledger that answers no
    // wallet query (so the settling's credits are not covered by a sync); one the day's faults
    // keep unsettled is left to the end.
    bool settled = false;
    {
      NetTest::ServicesProcess settler({"--quiet", "--time-offset", offset, "--fault", "/api/v2/user:status=500"}, db);
      settled = SettleWithOneMoreStart(profile, settler.Origin(), log, 600);
    }
    Device now = ReadDevice(profile);
    if (settled && !now.userId.empty()) {
      Ledger l = ReadLedger(db, now.userId);
      EXPECT_EQ(now.coins, l.point) << "day " << day;
      EXPECT_EQ(static_cast<int64_t>(std::llround(now.cash * 100)), l.cashCents) << "day " << day;
      ++settledDays;
    }
    // On a slow machine every run of a day can end before its check-in (the loading view waits
    // on wall time while the clock runs): the player plays once more that day, until it is claimed.
    if (settled && now.checkIns <= day) {
      std::printf("[ chaos ] day %d: played once more for its check-in\n", day);
      EXPECT_TRUE(RunUntilLogged(profile, services.Origin(), 3600, rng(), log, "code=bright_daily_reward", true))
          << "day " << day << " was never claimed";
    }
  }
  // One start without play settles whatever is left. Its service answers no wallet query, so the
  // wallet is the last sync's figures and the device's own credits since: a wrong credit shows.
  {
    NetTest::ServicesProcess services({"--time-offset", "168h", "--fault", "/api/v2/user:status=500"}, db);
    EXPECT_TRUE(SettleWithOneMoreStart(profile, services.Origin(), log)) << "a start did not settle the journal";
  }
  checkProgress("at the end");
  double wall = std::chrono::duration<double>(Clock::now() - started).count();

  Device d = ReadDevice(profile);
  ASSERT_FALSE(d.userId.empty());
  Ledger l = ReadLedger(db, d.userId);
  std::printf(
      "[ chaos ] %d runs, %d kills (%d right after a draw), %.1f s wall; level %d, %d check-ins, "
      "%d days compared, %lld draws, %d requests refused 401, ledger %lld cents %lld coins, device %.2f %d\n",
      runs, kills, killsAfterDraw, wall, d.nextLevel, d.checkIns, settledDays, static_cast<long long>(l.draws),
      refusals, static_cast<long long>(l.cashCents), static_cast<long long>(l.point), d.cash, d.coins);
  EXPECT_GE(kills, 20);
  EXPECT_GE(settledDays, 1) << "no day ended with nothing in flight to compare";
  EXPECT_GT(l.draws, 0);
  EXPECT_FALSE(d.pending) << "a claim was left unsettled";
  // The wallet is the ledger, to the cent and coin.
  EXPECT_EQ(d.coins, l.point);
  EXPECT_EQ(static_cast<int64_t>(std::llround(d.cash * 100)), l.cashCents);
  // Every draw the game made carries its claim; each claim was paid once and is marked.
  EXPECT_EQ(l.identified, l.draws);
  int maxDaily = 0, maxBox = 0;
  for (auto& [claim, paid] : l.claims) {
    EXPECT_EQ(paid, 1) << claim << " paid " << paid << " times";
    if (claim.starts_with("daily-") && claim.find("-replay") == std::string::npos)
      maxDaily = std::max(maxDaily, std::stoi(claim.substr(6)));
    if (claim.starts_with("lbox-")) maxBox = std::max(maxBox, std::stoi(claim.substr(5)));
    if (claim.starts_with("chest-")) {
      EXPECT_TRUE(d.chests[std::stoi(claim.substr(6))]) << claim << " paid, not taken";
    }
    if (claim.starts_with("star-") && claim.find("-box") == std::string::npos) {
      EXPECT_GT(d.starRewards, std::stoi(claim.substr(5))) << claim << " paid, not counted";
    }
  }
  EXPECT_LE(maxDaily, d.checkIns) << "a check-in day was paid but not marked";
  // Each of the seven days was claimed and marked, kills and faults or not; a day that pays
  // through the service (a box may hold boosters only, so days 1 and 2 often do not) was paid
  // exactly once (above).
  EXPECT_EQ(d.checkIns, 7);
  std::string paidDays;
  for (int n = 1; n <= 7; ++n)
    if (l.claims.contains("daily-" + std::to_string(n))) paidDays += " " + std::to_string(n);
  std::printf("[ chaos ] check-in days paid through the service:%s\n", paidDays.c_str());
  EXPECT_EQ(maxBox, d.levelBoxes - 1) << "level boxes paid and counted differ";
}

// A device clock an hour ahead of the services: what is signed before the first time sync is
// refused, and everything after it must carry the services' time. A returning player (one run
// on a true clock first) gets through the loading view to play, and the wallet is the ledger.
TEST(MoneyChaos, ADeviceClockAnHourAheadOfTheServicesStillLoadsAndKeepsTheWalletEqualToTheLedger) {
  NetTest::TempDir dir;
  const fs::path profile = dir.Path() / "profile", db = dir.Path() / "services.db";
  {
    NetTest::ServicesProcess services({"--quiet"}, db);
    ASSERT_TRUE(services.Running());
    const fs::path first = dir.Path() / "first.log";
    ASSERT_TRUE(RunUntilLogged(profile, services.Origin(), 3600, 3, first, kSecondLevel, true));
    ASSERT_TRUE(SettleWithOneMoreStart(profile, services.Origin(), first));
  }
  const fs::path log = dir.Path() / "ahead.log";
  std::string served;
  {
    NetTest::ServicesProcess services({"--time-offset", "-1h"}, db);
    ASSERT_TRUE(services.Running());
    // Played until the first reward request of the run reaches the service (rewards come after the
    // loading view), then quit with that claim in flight.
    const int before = LotteryPosts(services);
    EXPECT_TRUE(RunUntil(
        profile, services.Origin(), 3600, 4, log, [&] { return LotteryPosts(services) > before; }, true))
        << "the loading view never finished: no reward was asked for";
    served = services.LogText();
  }
  {
    // One more start settles the claim. Its service answers no wallet query, so the wallet holds
    // the last sync's figures and what the device credited itself: a wrong credit shows.
    NetTest::ServicesProcess services({"--time-offset", "-1h", "--fault", "/api/v2/user:status=500"}, db);
    ASSERT_TRUE(services.Running());
    EXPECT_TRUE(SettleWithOneMoreStart(profile, services.Origin(), log)) << "a claim was left unsettled";
  }
  size_t after = served.find("getCurrentTime");
  ASSERT_NE(after, std::string::npos) << "no time sync";
  EXPECT_NE(served.find("GET /api/v2/user 200", after), std::string::npos) << "no wallet answered after the time sync";
  Device d = ReadDevice(profile);
  ASSERT_FALSE(d.userId.empty());
  Ledger l = ReadLedger(db, d.userId);
  EXPECT_GT(l.draws, 0) << "nothing was paid: no credit to check";
  EXPECT_EQ(d.coins, l.point);
  EXPECT_EQ(static_cast<int64_t>(std::llround(d.cash * 100)), l.cashCents);
  for (auto& [claim, paid] : l.claims) EXPECT_EQ(paid, 1) << claim << " paid " << paid << " times";
}

// A profile that cannot be written (here: its directory cannot even be made) plays on, tells the
// player once that progress and rewards cannot be saved, and the ledger does not move.
TEST(MoneyChaos, AProfileThatCannotBeWrittenShowsTheNoticeAndTheLedgerDoesNotMove) {
  NetTest::TempDir dir;
  const fs::path file = dir.Path() / "a-file", db = dir.Path() / "services.db", log = dir.Path() / "game.log";
  { std::ofstream(file) << "x"; }
  NetTest::ServicesProcess services({}, db);
  pid_t pid = StartGame(file / "profile", services.Origin(), 300, 5, log);
  int status = Wait(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  size_t notices = 0;
  for (size_t at = text.find("code=all_toast_show, obj=, ent=Your progress cannot be saved"); at != std::string::npos;
       at = text.find("code=all_toast_show, obj=, ent=Your progress cannot be saved", at + 1))
    ++notices;
  EXPECT_EQ(notices, 1u) << "the notice, once";
  EXPECT_NE(text.find("autopilot: level 1 won"), std::string::npos) << "the game plays on";
  EXPECT_EQ(LotteryPosts(services), 0);
  sqlite3* s = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db.c_str(), &s, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(s, "SELECT count(*), coalesce(sum(cash_cents), 0) + coalesce(sum(point), 0) FROM users", -1, &st,
                     nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int64(st, 1), 0) << "nothing was paid";
  sqlite3_finalize(st);
  sqlite3_close(s);
}

// A run with the gift-card switch off, between runs with it on: its coins are the device's alone
// (wins credited on the device, continues and lives bought with coins, the service never told).
// When the switch is on again, the wallet sync takes the service's figure with those moves: the
// player keeps what was won and does not get back what was spent.
TEST(MoneyChaos, CoinsMovedWhileTheSwitchWasOffSurviveTheNextWalletSync) {
  NetTest::TempDir dir;
  const fs::path profile = dir.Path() / "profile", db = dir.Path() / "services.db";
  NetTest::ServicesProcess services({"--quiet"}, db);
  ASSERT_TRUE(services.Running());
  auto run = [&](double seconds, uint64_t seed, bool autopilot, const char* giftcard, const char* name) {
    int status = Wait(StartGame(profile, services.Origin(), seconds, seed, dir.Path() / name, autopilot, giftcard));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << " status " << status;
  };
  ASSERT_TRUE(RunUntilLogged(profile, services.Origin(), 3600, 3, dir.Path() / "on.log", kSecondLevel, true));
  ASSERT_TRUE(SettleWithOneMoreStart(profile, services.Origin(), dir.Path() / "on.log"));
  Device on = ReadDevice(profile);
  ASSERT_FALSE(on.userId.empty());
  Ledger before = ReadLedger(db, on.userId);
  ASSERT_EQ(on.coins, before.point);
  ASSERT_EQ(on.localCoinMoves, 0);

  run(600, 4, true, "off", "off.log");
  Device off = ReadDevice(profile);
  Ledger during = ReadLedger(db, on.userId);
  EXPECT_EQ(during.point, before.point) << "nothing reaches the service with the switch off";
  // Ten levels use the ten first lives; the eleventh start buys one for coins.
  std::ifstream in(dir.Path() / "off.log");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("\"BuyLivesDialog\":"), std::string::npos) << "no life bought: no spend to test";
  EXPECT_NE(off.coins, on.coins) << "the run moved no coins: nothing to test";
  EXPECT_EQ(off.localCoinMoves, off.coins - on.coins) << "every coin moved on the device is on record";

  // Until the wallet sync has answered: before it, the coins are the device's whatever the sync does.
  EXPECT_TRUE(RunUntilLogged(profile, services.Origin(), 3600, 5, dir.Path() / "again.log", kWalletSynced))
      << "no wallet sync";
  Device again = ReadDevice(profile);
  Ledger after = ReadLedger(db, on.userId);
  std::printf("[ chaos ] switch on: %d coins; off: %d (moves %+d); on again: %d, ledger %lld\n", on.coins, off.coins,
              off.localCoinMoves, again.coins, static_cast<long long>(after.point));
  EXPECT_EQ(after.point, before.point);
  EXPECT_EQ(again.coins, off.coins) << "the wallet sync undid the coins moved with the switch off";
  EXPECT_EQ(again.coins, after.point + again.localCoinMoves);
}
