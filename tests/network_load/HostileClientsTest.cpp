// Hostile clients against the stand-in: a thousand connections that never finish their request
// must not keep /health or a signed request waiting, and a chunked body past the limit must be
// cut off without the stand-in's memory growing. Loopback only; each case ends within seconds.
// The answer times are printed; the check is a bound far above them (a starved server answers
// in seconds, not milliseconds).
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Http.h"
#include "engine/Runtime.h"
#include "network/LotteryV1HttpClient.h"
#include "network/ServicesProcess.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kIdleClients = 1000;

int Connect(int port) { return NetTest::ConnectLoopback(port, 5); }

bool SendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Everything the server sends until it closes (or 5 s pass).
std::string ReadAll(int fd) {
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) out.append(buf, static_cast<size_t>(n));
  return out;
}

// One exchange on a fresh connection that asks the server to close afterwards.
std::string Exchange(int port, const std::string& request) {
  int fd = Connect(port);
  if (fd < 0) return {};
  SendAll(fd, request);
  std::string answer = ReadAll(fd);
  ::close(fd);
  return answer;
}

long ResidentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

void RaiseFileLimit() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
}

}  // namespace

TEST(Hostile, AThousandUnfinishedRequestsDoNotStarveHealthOrSignedRequests) {
  RaiseFileLimit();
  NetTest::ServicesProcess services({"--quiet"});
  ASSERT_TRUE(services.Running());
  std::vector<int> idle;
  for (int i = 0; i < kIdleClients; ++i) {
    int fd = Connect(services.Port());
    ASSERT_GE(fd, 0) << "connection " << i;
    // Half a request line and one header, and then nothing more.
    ASSERT_TRUE(SendAll(fd, i % 2 ? "GET /health HTTP/1.1\r\nHost: x\r\n" : "POST /api/v1/lottery?api_key="));
    idle.push_back(fd);
  }

  std::vector<double> health;
  for (int i = 0; i < 10; ++i) {
    auto t0 = Clock::now();
    std::string answer = Exchange(services.Port(), "GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    health.push_back(Ms(t0));
    ASSERT_NE(answer.find("{\"status\":\"ok\"}"), std::string::npos) << answer;
  }

  Engine::Runtime rt({.backend = nullptr, .clock = std::make_unique<Engine::WallClock>()});
  Network::MemoryPrefs prefs;
  Network::Lottery::LotteryV1HttpClient client(NetTest::Row(3, services.Origin()), prefs);
  bool registered = false;
  client.UserSync([&](auto info) { registered = info.has_value(); });
  ASSERT_TRUE(NetTest::Pump(
      rt, [&] { return registered; }, 5));
  std::vector<double> signed_;
  for (int i = 0; i < 10; ++i) {
    auto t0 = Clock::now();
    bool done = false, ok = false;
    client.GetUserInfo([&](auto info) { done = true, ok = info.has_value(); });
    ASSERT_TRUE(NetTest::Pump(
        rt, [&] { return done; }, 5));
    ASSERT_TRUE(ok);
    signed_.push_back(Ms(t0));
  }
  for (int fd : idle) ::close(fd);

  std::sort(health.begin(), health.end());
  std::sort(signed_.begin(), signed_.end());
  std::printf(
      "[ load ] with %d unfinished requests: /health p50 %.2f ms, max %.2f ms; signed GET /api/v2/user p50 "
      "%.2f ms, max %.2f ms\n",
      kIdleClients, health[5], health.back(), signed_[5], signed_.back());
  EXPECT_LT(health[5], 100);
  EXPECT_LT(signed_[5], 100);
  // A starved server answers after an idle client's time-out (seconds), never in under one.
  EXPECT_LT(health.back(), 1000);
  EXPECT_LT(signed_.back(), 1000);
}

TEST(Hostile, BodiesOverTheLimitAreRefusedBeforeTheyAreReadAndMemoryStaysFlat) {
  NetTest::ServicesProcess services;
  ASSERT_TRUE(services.Running());
  // Warm the stand-in up so that its first answers' allocations are not counted as growth.
  for (int i = 0; i < 20; ++i)
    Exchange(services.Port(), "GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  long before = ResidentKb(services.Pid());
  ASSERT_GT(before, 0);

  // 64 MiB of chunks: the server must cut the connection long before.
  int fd = Connect(services.Port());
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(SendAll(fd, "POST /api/v2/user/sync HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"));
  const std::string chunk = "10000\r\n" + std::string(0x10000, 'a') + "\r\n";
  size_t sent = 0;
  for (int i = 0; i < 1024 && SendAll(fd, chunk); ++i) sent += chunk.size();
  ::close(fd);
  long after = ResidentKb(services.Pid());
  std::printf("[ load ] chunked body: the connection closed after %zu bytes sent; resident %ld kB -> %ld kB\n", sent,
              before, after);
  EXPECT_LT(sent, size_t{8} << 20) << "the server kept reading the body";
  EXPECT_LT(after - before, 2048) << "the body was kept in memory";

  // A declared length over the limit and a compressed body are answered before their bodies.
  std::string tooLong = Exchange(services.Port(),
                                 "POST /api/v2/user/sync HTTP/1.1\r\nHost: x\r\nContent-Length: 400000000\r\n"
                                 "Connection: close\r\n\r\n");
  EXPECT_EQ(tooLong.rfind("HTTP/1.1 413", 0), 0u) << tooLong;
  std::string gzip = Exchange(services.Port(),
                              "POST /api/v2/user/sync HTTP/1.1\r\nHost: x\r\nContent-Encoding: gzip\r\n"
                              "Content-Length: 4\r\nConnection: close\r\n\r\nabcd");
  EXPECT_EQ(gzip.rfind("HTTP/1.1 415", 0), 0u) << gzip;
  services.Stop();
  std::string log = services.LogText();
  EXPECT_NE(log.find("POST /api/v2/user/sync 413"), std::string::npos) << log;
}

TEST(Hostile, ControlCharactersInALoggedPathCannotForgeALine) {
  NetTest::ServicesProcess services;
  ASSERT_TRUE(services.Running());
  Exchange(services.Port(), "GET /x%0d%0aGET%20/api/v1/consume%20200 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  services.Stop();
  std::string log = services.LogText();
  EXPECT_NE(log.find("GET /x\\x0D\\x0AGET /api/v1/consume 200 404"), std::string::npos) << log;
  EXPECT_EQ(log.find("\nGET /api/v1/consume 200"), std::string::npos) << log;
}
