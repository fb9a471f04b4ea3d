// The client core against the real stand-in: outcome classification, the real-time time-out
// while the game clock is paused, automatic retries and the retry dialog.
#include <gtest/gtest.h>

#include "network/BaseHttpClient.h"
#include "network/ServicesProcess.h"
#include "network/TestFace.h"

using namespace Network::HttpClient;

namespace {

// A client with no authentication that records every HandleResp.
class ProbeClient : public BaseHttpClient {
 public:
  explicit ProbeClient(std::string origin) : origin_(std::move(origin)) { Init(); }
  // Stands in for a client's authentication step. It sets the origin, puts the attempt number
  // among the authentication arguments, and must end in SendWebRequest, or no answer arrives and
  // the caller's Pump waits in vain.
  void PrepareWebRequest(WebRequestPtr req) override {
    req->SendTo(origin_);
    req->SetArgs2("attempt", std::to_string(req->attempt));
    SendWebRequest(req);
  }
  // The code is recorded before the superseded check, so codes holds every failure while the
  // callback hears only an outcome that no retry has replaced. With three retries against a status
  // 500, codes ends as 3, 3, 3, 3 and the callback runs once.
  void HandleResp(int code, WebRequestPtr req) override {
    codes.push_back(code);
    // Unscaled time keeps moving at time scale 0, so the paused test can still tell when the
    // time-out fired.
    handledAt.push_back(Engine::Runtime::Current()->Time().unscaledTime);
    if (!req->superseded && req->callback) req->callback(code, req);
  }
  std::vector<int> codes;
  std::vector<double> handledAt;

 private:
  std::string origin_;
};

// The starting code of -100 matches no expected outcome, so a callback that never ran cannot pass
// for Success, which is 0. The count exposes a second call.
struct Outcome {
  int calls = 0;
  int code = -100;
  std::string body;
};

// The callback keeps a reference to out, so the Outcome has to live until the request can no
// longer call back.
WebRequestPtr Get(const std::string& path, Outcome& out) {
  auto req = WebRequest::Create(path, "GET");
  req->SetCallBack([&out](int code, WebRequestPtr r) {
    ++out.calls;
    out.code = code;
    out.body = r->rawBody;
  });
  return req;
}

}  // namespace

TEST(BaseHttpClient, ClassifiesOutcomes) {
  NetTest::ServicesProcess services({"--fault", "/f500:status=500", "--fault", "/f404:status=404", "--fault",
                                     "/f302:status=302", "--fault", "/f204:status=204", "--fault", "/drop:drop"});
  ASSERT_TRUE(services.Running());
  Engine::Runtime rt;
  ProbeClient client(services.Origin());
  ProbeClient nobody("http://127.0.0.1:" + std::to_string(NetTest::ClosedPort()));
  // Only status 200 is a Success here: 204 and 302 both count as OtherStatus, which also shows
  // that the redirect is not followed. A dropped connection and a port nobody listens on give the
  // same NetworkError.
  struct Case {
    ProbeClient* client;
    const char* path;
    RespCode expected;
  } cases[] = {
      {&client, "/health", RespCode::Success},      {&client, "/f500", RespCode::HttpError},
      {&client, "/f404", RespCode::HttpError},      {&client, "/f302", RespCode::OtherStatus},
      {&client, "/f204", RespCode::OtherStatus},    {&client, "/drop", RespCode::NetworkError},
      {&nobody, "/health", RespCode::NetworkError},
  };
  for (const auto& c : cases) {
    Outcome out;
    c.client->PrepareWebRequest(Get(c.path, out));
    ASSERT_TRUE(NetTest::Pump(rt, [&] { return out.calls > 0; })) << c.path;
    EXPECT_EQ(out.code, ToInt(c.expected)) << c.path;
    EXPECT_EQ(out.calls, 1) << c.path;
  }
}

// The time-out is wall time: frames of a virtual clock (a paused game, --headless running faster
// than real time) never expire a transport, and a slow answer is one time-out, not thousands.
TEST(BaseHttpClient, TimeOutRunsOnWallTimeNotOnTheFrameClock) {
  NetTest::ServicesProcess services({"--fault", "/health:delay=2500"});
  ASSERT_TRUE(services.Running());
  Engine::Runtime rt;  // virtual clock: only frames move time
  rt.SetTimeScale(0);  // the game is paused
  ProbeClient client(services.Origin());
  Outcome out;
  auto req = Get("/health", out);
  req->SetTimeout(0.6f);
  Engine::WallClock wall;
  client.PrepareWebRequest(req);

  rt.RunFor(120);  // two virtual minutes in a moment of wall time
  EXPECT_EQ(out.calls, 0);
  ASSERT_TRUE(NetTest::Pump(
      rt, [&] { return out.calls > 0; }, 5));
  double waited = wall.Now();
  EXPECT_EQ(out.code, ToInt(RespCode::Timeout));
  EXPECT_GE(waited, 0.59);         // libcurl counts whole milliseconds and may expire a hair early
  EXPECT_LT(waited, 2.4);          // the time-out, not the late answer
  EXPECT_EQ(rt.Time().time, 0.0);  // scaled time never moved
  EXPECT_TRUE(req->timedOut);

  // The delayed answer would arrive later in real time; the exchange is over.
  NetTest::Pump(
      rt, [] { return false; }, 2.5);
  EXPECT_EQ(out.calls, 1);
  EXPECT_EQ(client.codes.size(), 1u);
}

TEST(BaseHttpClient, AnAnswerBeforeTheTimeOutIsTheOutcome) {
  NetTest::ServicesProcess services({"--fault", "/health:delay=300"});
  Engine::Runtime rt;
  ProbeClient client(services.Origin());
  Outcome out;
  auto req = Get("/health", out);
  req->SetTimeout(5);
  client.PrepareWebRequest(req);
  ASSERT_TRUE(NetTest::Pump(rt, [&] { return out.calls > 0; }));
  EXPECT_EQ(out.code, 0);
  EXPECT_FALSE(req->timedOut);
  rt.RunFor(11);
  EXPECT_EQ(client.codes, std::vector<int>{0});
}

TEST(BaseHttpClient, ThreeAutomaticRetriesThenTheDialog) {
  // Every send fails, so the automatic retries are used up and the dialog has to be reached.
  NetTest::ServicesProcess services({"--fault", "/health:status=500"});
  NetTest::ScopedFace face;
  Engine::Runtime rt;
  ProbeClient client(services.Origin());
  Outcome out;
  auto req = Get("/health", out);
  req->SetRetry(true, false, 3).SetIndicator(true).SetRequestHeader("X-Kept", "1");
  client.PrepareWebRequest(req);
  ASSERT_TRUE(NetTest::Pump(rt, [&] { return out.calls > 0; }));

  EXPECT_EQ(client.SentCount(), 4);                         // the first send and three retries
  EXPECT_EQ(client.codes, (std::vector<int>{3, 3, 3, 3}));  // every failure reaches HandleResp
  EXPECT_EQ(face->dialogs, 1);                              // only after the automatic retries
  EXPECT_FALSE(face->lastCancelable);
  EXPECT_EQ(out.calls, 1);  // the handler hears the final outcome
  EXPECT_EQ(out.code, 3);
  // Each send shows the indicator; the declined dialog hides it.
  EXPECT_EQ(std::count(face->indicator.begin(), face->indicator.end(), true), 4);
  EXPECT_FALSE(face->indicator.back());
}

TEST(BaseHttpClient, AReportingRequestHandsItsLastFailureToTheHandlerInsteadOfTheDialog) {
  NetTest::ServicesProcess services({"--fault", "/health:status=500"});
  NetTest::ScopedFace face;
  face->confirmsLeft = 5;  // a dialog would retry: none may open
  Engine::Runtime rt;
  ProbeClient client(services.Origin());
  Outcome out;
  auto req = Get("/health", out);
  req->SetRetry(true, false, 3).SetRetryPrompt(RetryPrompt::Report).SetIndicator(true);
  client.PrepareWebRequest(req);
  ASSERT_TRUE(NetTest::Pump(rt, [&] { return out.calls > 0; }));
  // Keeps the frames going after the outcome, so that a late dialog or a second callback would be
  // counted below.
  NetTest::Pump(
      rt, [] { return false; }, 0.1);
  EXPECT_EQ(client.SentCount(), 4);  // the automatic retries still run
  EXPECT_EQ(face->dialogs, 0);
  EXPECT_EQ(out.calls, 1);
  EXPECT_EQ(out.code, 3);
  // No dialog is there to be declined, so the reporting path has to hide the indicator itself.
  EXPECT_FALSE(face->indicator.back());
}

TEST(BaseHttpClient, ConfirmedDialogRetriesWithFreshAuthentication) {
  NetTest::ServicesProcess services({"--fault", "/health:status=503"});
  NetTest::ScopedFace face;
  face->confirmsLeft = 2;
  Engine::Runtime rt;
  ProbeClient client(services.Origin());
  Outcome out;
  auto req = Get("/health", out);
  req->SetArgs("keep", "1").SetRetry(true, true, 1);
  client.PrepareWebRequest(req);
  ASSERT_TRUE(NetTest::Pump(rt, [&] { return out.calls > 0; }));
  // 1 send + 1 automatic retry, then two confirmed dialogs, then a declined one.
  EXPECT_EQ(client.SentCount(), 4);
  // Each confirmed dialog buys exactly one more send and does not renew the automatic retry: sends
  // 2, 3 and 4 each fail and open a dialog, and the third is declined. Had the retry been renewed,
  // there would be more than 4 sends.
  EXPECT_EQ(face->dialogs, 3);
  EXPECT_EQ(out.calls, 1);
}
