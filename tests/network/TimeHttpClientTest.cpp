// The server time client: a 13-digit answer, an answer without "currentTime", an unreadable
// answer, and no answer within 10 s of real time.
#include <gtest/gtest.h>

#include <chrono>

#include "network/ServicesProcess.h"
#include "network/TimeHttpClient.h"

using Network::WebTime::TimeHttpClient;

namespace {
// The starting values differ from both possible answers: a failure reports time 0, so -1 means the
// callback never ran. The calls count shows an answer given twice.
struct TimeAnswer {
  int calls = 0;
  bool ok = false;
  int64_t time = -1;
};
// The callback writes to a local by reference, and the loop ends at its first call. The pump's
// result is not checked here, so a missing answer reaches the caller as calls == 0.
TimeAnswer Ask(Engine::Runtime& rt, TimeHttpClient& client) {
  TimeAnswer a;
  client.RequestNetWorkTime([&a](bool ok, int64_t t) {
    ++a.calls;
    a.ok = ok;
    a.time = t;
  });
  NetTest::Pump(rt, [&] { return a.calls > 0; });
  return a;
}
}  // namespace

TEST(TimeHttpClient, AnswersTheServerTime) {
  NetTest::ServicesProcess services;
  Engine::Runtime rt;
  TimeHttpClient client(NetTest::Row(1, services.Origin()));
  // Read ahead of the request, so the server's time can't be smaller and the lower bound needs no
  // tolerance.
  int64_t before =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  TimeAnswer a = Ask(rt, client);
  EXPECT_EQ(a.calls, 1);
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(std::to_string(a.time).size(), 13u);
  EXPECT_GE(a.time, before);
  EXPECT_LT(a.time, before + 10000);
}

TEST(TimeHttpClient, FailuresAnswerFalseAndZero) {
  struct Case {
    const char* fault;
  } cases[] = {
      {"/adv_time/time/getCurrentTime:code=10000"},  // JSON without "currentTime"
      {"/adv_time/time/getCurrentTime:garbage"},     // not JSON
      {"/adv_time/time/getCurrentTime:status=502"},  // transport failure
  };
  for (const auto& c : cases) {
    // The fault is a start argument of the service, so each case needs a process of its own.
    NetTest::ServicesProcess services({"--fault", c.fault});
    Engine::Runtime rt;
    TimeHttpClient client(NetTest::Row(1, services.Origin()));
    TimeAnswer a = Ask(rt, client);
    EXPECT_EQ(a.calls, 1) << c.fault;
    EXPECT_FALSE(a.ok) << c.fault;
    EXPECT_EQ(a.time, 0) << c.fault;
  }
}

// The ten seconds are wall time (BaseHttpClient's tests shorten them): a virtual clock running far
// ahead does not expire the request, and an answer 1.5 s later in wall time is the outcome.
TEST(TimeHttpClient, TheTimeOutIsWallTimeNotTheFrameClock) {
  NetTest::ServicesProcess services({"--fault", "/adv_time/time/getCurrentTime:delay=1500"});
  Engine::Runtime rt;
  TimeHttpClient client(NetTest::Row(1, services.Origin()));
  TimeAnswer a;
  client.RequestNetWorkTime([&a](bool ok, int64_t t) {
    ++a.calls;
    a.ok = ok;
    a.time = t;
  });
  rt.RunFor(30);
  EXPECT_EQ(a.calls, 0);
  ASSERT_TRUE(NetTest::Pump(
      rt, [&] { return a.calls > 0; }, 8));
  EXPECT_EQ(a.calls, 1);
  EXPECT_TRUE(a.ok);
  EXPECT_GT(a.time, 0);
}
