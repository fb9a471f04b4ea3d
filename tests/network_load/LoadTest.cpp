// Load on the user-asset stand-in: 50 clients making 40 draws each, all concurrently, through
// the real client stack on one main loop. Balances must come out exact; with the stand-in
// killed (SIGKILL) and restarted in the middle, every draw a client saw answered must be kept
// and each balance must match the draws the ledger holds: nothing lost, nothing doubled.
//
// Bounded: 2000 draws per run, loopback only, each run gives up after 30 s. It measures (prints
// requests per second and time per request) and never fails on a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>

#include <nlohmann/json.hpp>

#include "engine/Http.h"
#include "engine/Runtime.h"
#include "network/AppFace.h"
#include "network/LotteryV1HttpClient.h"
#include "network/ServicesProcess.h"

using namespace Network::Lottery;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kClients = 50;
constexpr int kDrawsEach = 40;
// One draw pays 1.01 US dollars and 1001 coins.
const std::vector<int> kDrawIds = {7947, 7771, 8021, 8015};
constexpr int64_t kCentsPerDraw = 101;
constexpr int64_t kCoinsPerDraw = 1001;

// Confirms every retry dialog, 50 ms later (the player pressing "retry").
class RetryingFace : public Network::IAppFace {
 public:
  std::string GetDevicesInfo() override { return Network::DefaultAppFace::SampleDevicesInfo(); }
  void ShowIndicator(bool) override {}
  void OpenRetryDialog(std::function<void(bool)> feedback, bool) override {
    ++dialogs;
    pending.push_back({Clock::now() + std::chrono::milliseconds(50), std::move(feedback)});
  }
  void Flush() {
    auto now = Clock::now();
    auto due = std::stable_partition(pending.begin(), pending.end(), [&](auto& p) { return p.first > now; });
    std::vector<std::function<void(bool)>> run;
    for (auto it = due; it != pending.end(); ++it) run.push_back(std::move(it->second));
    pending.erase(due, pending.end());
    for (auto& f : run) f(true);
  }
  std::vector<std::pair<Clock::time_point, std::function<void(bool)>>> pending;
  int dialogs = 0;
};

struct Player {
  Network::MemoryPrefs prefs;
  std::unique_ptr<LotteryV1HttpClient> client;
  int done = 0;      // draws answered with a result
  int failures = 0;  // final answers without one (the draw is then asked again)
  Clock::time_point started;
  std::vector<double> ms;
};

struct Ledger {
  int64_t draws = -1;
  std::string cash;
  int64_t point = -1;
};

// The stand-in's figures for one player, read with a signed GET (its answer also counts draws).
Ledger ReadLedger(Engine::Runtime& rt, LotteryV1HttpClient& client) {
  WebRequest req("/api/v2/user", "GET");
  client.Authenticate(req);
  auto http = Engine::HttpRequest::Create(req.ComposeUrl(), "GET");
  for (auto& [n, v] : req.header2) http->SetRequestHeader(n, v);
  Ledger out;
  bool finished = false;
  http->Send([&](Engine::HttpRequest& r) {
    auto doc = nlohmann::json::parse(r.Data(), nullptr, false);
    if (doc.is_object() && doc["code"] == 10000) {
      out.draws = doc["data"]["draws"].get<int64_t>();
      out.cash = doc["data"]["cash"].get<std::string>();
      out.point = doc["data"]["point"].get<int64_t>();
    }
    finished = true;
  });
  NetTest::Pump(rt, [&] { return finished; });
  return out;
}

std::string Dollars(int64_t cents) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld.%02lld", static_cast<long long>(cents / 100),
                static_cast<long long>(cents % 100));
  return buf;
}

void RunLoad(bool killInTheMiddle) {
  NetTest::ServicesProcess services({"--quiet", "--threads", "96"});
  ASSERT_TRUE(services.Running());
  auto face = std::make_shared<RetryingFace>();
  Network::AppFace::AssembleAppFace(face);
  Engine::Runtime rt({.backend = nullptr, .clock = std::make_unique<Engine::WallClock>()});

  std::vector<Player> players(kClients);
  for (int i = 0; i < kClients; ++i) {
    // Ids set beforehand: ids made from the clock could repeat within one millisecond.
    players[i].prefs.SetString(Network::kLotteryServiceUserId,
                               "load-" + std::to_string(i) + "_" + std::to_string(services.Port()));
    players[i].client = std::make_unique<LotteryV1HttpClient>(NetTest::Row(3, services.Origin()), players[i].prefs);
  }
  int registered = 0;
  for (auto& p : players) p.client->UserSync([&](auto info) { registered += info ? 1 : 0; });
  ASSERT_TRUE(NetTest::Pump(
      rt, [&] { return registered == kClients; }, 10));

  std::function<void(Player&)> next = [&](Player& p) {
    if (p.done >= kDrawsEach) return;
    p.started = Clock::now();
    p.client->StartLotteryById(kDrawIds, [&p, &next](int code, std::optional<ActivityResult> r) {
      if (code == LotteryCode::DrawResult && r && r->awards.size() == kDrawIds.size()) {
        p.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - p.started).count());
        ++p.done;
      } else {
        ++p.failures;
      }
      next(p);
    });
  };

  auto start = Clock::now();
  for (auto& p : players) next(p);
  auto total = [&] {
    int n = 0;
    for (auto& p : players) n += p.done;
    return n;
  };
  bool killed = false, restarted = false;
  Clock::time_point killedAt;
  int doneAtKill = 0;
  while (total() < kClients * kDrawsEach && Clock::now() - start < std::chrono::seconds(30)) {
    rt.Frame();
    Engine::Http::Wait(1);
    face->Flush();
    if (killInTheMiddle && !killed && total() >= kClients * kDrawsEach / 2) {
      services.Kill();
      killed = true;
      killedAt = Clock::now();
      doneAtKill = total();
    }
    if (killed && !restarted && Clock::now() - killedAt > std::chrono::milliseconds(300)) {
      ASSERT_TRUE(services.Restart());
      restarted = true;
    }
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ASSERT_EQ(total(), kClients * kDrawsEach) << "gave up after " << seconds << " s";

  std::vector<double> all;
  for (auto& p : players) all.insert(all.end(), p.ms.begin(), p.ms.end());
  std::sort(all.begin(), all.end());
  double mean = std::accumulate(all.begin(), all.end(), 0.0) / all.size();
  std::printf(
      "[ load ] %s: %d clients x %d draws in %.2f s = %.0f draws/s; time per draw mean %.2f ms, p50 %.2f, "
      "p95 %.2f, max %.2f ms; retry dialogs %d\n",
      killInTheMiddle ? "kill+restart" : "steady", kClients, kDrawsEach, seconds, all.size() / seconds, mean,
      all[all.size() / 2], all[all.size() * 95 / 100], all.back(), face->dialogs);
  if (killInTheMiddle) std::printf("[ load ] killed after %d answered draws\n", doneAtKill);

  int64_t extra = 0;
  for (auto& p : players) {
    Ledger l = ReadLedger(rt, *p.client);
    ASSERT_GE(l.draws, 0);
    if (killInTheMiddle) {
      // Every answered draw is kept. A draw committed just before the kill can have lost its
      // answer; the client then asked again, so the ledger may hold one more.
      EXPECT_GE(l.draws, kDrawsEach);
      EXPECT_LE(l.draws, kDrawsEach + 1);
      extra += l.draws - kDrawsEach;
    } else {
      EXPECT_EQ(l.draws, kDrawsEach);
    }
    // The balance is exactly what the recorded draws paid.
    EXPECT_EQ(l.cash, Dollars(l.draws * kCentsPerDraw));
    EXPECT_EQ(l.point, l.draws * kCoinsPerDraw);
    EXPECT_EQ(p.failures, 0);
  }
  if (killInTheMiddle)
    std::printf("[ load ] draws committed whose answer was lost in the kill: %lld\n", static_cast<long long>(extra));
  Network::AppFace::AssembleAppFace(nullptr);
}

}  // namespace

TEST(Load, FiftyClientsFortyDrawsEachEndExact) { RunLoad(false); }

TEST(Load, KillAndRestartInTheMiddleKeepsCompletedDraws) { RunLoad(true); }

// One client, one request at a time: the time a request takes through the whole client stack
// (signing, libcurl, the stand-in, the frame poller).
TEST(Load, SequentialRequestTime) {
  NetTest::ServicesProcess services({"--quiet"});
  ASSERT_TRUE(services.Running());
  Engine::Runtime rt({.backend = nullptr, .clock = std::make_unique<Engine::WallClock>()});
  Network::MemoryPrefs prefs;
  LotteryV1HttpClient client(NetTest::Row(3, services.Origin()), prefs);
  bool registered = false;
  client.UserSync([&](auto info) { registered = info.has_value(); });
  ASSERT_TRUE(NetTest::Pump(rt, [&] { return registered; }));
  constexpr int kRequests = 300;
  std::vector<double> ms;
  auto start = Clock::now();
  for (int i = 0; i < kRequests; ++i) {
    auto t0 = Clock::now();
    bool done = false, ok = false;
    client.GetUserInfo([&](auto info) { done = true, ok = info.has_value(); });
    ASSERT_TRUE(NetTest::Pump(rt, [&] { return done; }));
    ASSERT_TRUE(ok);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::sort(ms.begin(), ms.end());
  std::printf(
      "[ load ] sequential: %d GET /api/v2/user in %.2f s = %.0f requests/s; time per request mean %.3f ms, "
      "p50 %.3f, p95 %.3f ms\n",
      kRequests, seconds, kRequests / seconds, std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size(),
      ms[ms.size() / 2], ms[ms.size() * 95 / 100]);
}
