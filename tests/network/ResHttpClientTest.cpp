// The resource client: raw bytes on success, silence on failure.
#include <gtest/gtest.h>

#include "network/ResHttpClient.h"
#include "network/ServicesProcess.h"

using namespace Network::Resource;
using Network::HttpClient::WebRequest;

TEST(ResHttpClient, DeliversBytesOnlyOnSuccess) {
  NetTest::ServicesProcess services({"--fault", "/missing:status=404"});
  Engine::Runtime rt;
  ResHttpClient client;
  int calls = 0;
  std::string bytes;
  // Returns the request so that the test can watch IsDone. Failures never reach the callback, so
  // calls cannot show when a failed request has finished.
  auto get = [&](const std::string& origin, const std::string& path) {
    auto req = WebRequest::Create(path, "GET");
    req->SendTo(origin).SetTimeout(5).SetCallBack([&](int code, auto r) {
      ++calls;
      EXPECT_EQ(code, 0);
      bytes = r->response;
    });
    client.PrepareWebRequest(req);
    return req;
  };
  auto ok = get(services.Origin(), "/health");
  ASSERT_TRUE(NetTest::Pump(rt, [&] { return calls == 1; }));
  EXPECT_EQ(bytes, R"({"status":"ok"})");

  auto missing = get(services.Origin(), "/missing");
  auto unreachable = get("http://127.0.0.1:" + std::to_string(NetTest::ClosedPort()), "/health");
  ASSERT_TRUE(NetTest::Pump(rt, [&] { return missing->request->IsDone() && unreachable->request->IsDone(); }));
  NetTest::Pump(
      rt, [] { return false; }, 0.05);
  // Still 1, from the first /health. The extra 0.05 seconds of frames gave a late callback from
  // the 404 or the refused connection time to show up here.
  EXPECT_EQ(calls, 1);
}
