// The platform HTTP client: completions on the frame poller, abort, several transfers at once.
#include <gtest/gtest.h>

#include "engine/Http.h"
#include "network/ServicesProcess.h"

TEST(Http, CompletesOnFramesAndAbortDropsTheHandler) {
  NetTest::ServicesProcess services({"--fault", "/slow:delay=1000"});
  Engine::Runtime rt;
  int done = 0, aborted = 0;
  std::vector<std::shared_ptr<Engine::HttpRequest>> requests;
  for (int i = 0; i < 8; ++i) {
    auto r = Engine::HttpRequest::Create(services.Origin() + "/health", "GET");
    r->Send([&](Engine::HttpRequest& req) {
      EXPECT_EQ(req.ResponseCode(), 200);
      EXPECT_EQ(req.Data(), R"({"status":"ok"})");
      ++done;
    });
    requests.push_back(r);
  }
  auto slow = Engine::HttpRequest::Create(services.Origin() + "/slow", "GET");
  slow->Send([&](Engine::HttpRequest&) { ++aborted; });
  EXPECT_EQ(done, 0);  // nothing completes inside Send
  ASSERT_TRUE(NetTest::Pump(rt, [&] { return done == 8; }));
  slow->Abort();
  EXPECT_TRUE(slow->IsAborted());
  NetTest::Pump(
      rt, [] { return false; }, 1.2);  // past the answer it would have got
  EXPECT_EQ(aborted, 0);
  EXPECT_EQ(Engine::Http::ActiveTransfers(), 0);

  // A URL libcurl cannot use completes as a network error, on a later frame.
  auto bad = Engine::HttpRequest::Create("ftp://127.0.0.1/", "GET");
  bool failed = false;
  bad->Send([&](Engine::HttpRequest& r) { failed = r.IsNetworkError() && !r.Error().empty(); });
  ASSERT_TRUE(NetTest::Pump(rt, [&] { return bad->IsDone(); }));
  EXPECT_TRUE(failed);
}
