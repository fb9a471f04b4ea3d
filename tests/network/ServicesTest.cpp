// The stand-in's own guarantees: forged or malformed requests are refused with an HTTP error and
// a JSON error and change nothing; secrets and tokens stay out of its log; bad options stop it.
#include <gtest/gtest.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "engine/Http.h"
#include "network/ConfigHttpClient.h"
#include "network/HttpHelper.h"
#include "network/LotteryV1HttpClient.h"
#include "network/ServicesProcess.h"

using namespace Network::Lottery;
using Network::MemoryPrefs;

namespace {

// When no HTTP answer arrived, body holds the transport error text, which then appears in the
// failure message.
struct RawAnswer {
  long status = 0;
  std::string body;
};

// Sends a request exactly as built (URL, both header lists, upload bytes), bypassing the client.
RawAnswer SendRaw(Engine::Runtime& rt, const WebRequest& req, const std::string& overrideUrl = {}) {
  // An overriding URL travels with the headers of req, so a signature made for one URL can be sent
  // with another.
  auto http = Engine::HttpRequest::Create(overrideUrl.empty() ? req.ComposeUrl() : overrideUrl, req.method);
  for (auto& [n, v] : req.header) http->SetRequestHeader(n, v);
  for (auto& [n, v] : req.header2) http->SetRequestHeader(n, v);
  if (req.uploadBytes) http->SetBody(*req.uploadBytes);
  RawAnswer a;
  bool done = false;
  http->Send([&](Engine::HttpRequest& r) {
    a.status = r.ResponseCode();
    a.body = r.IsNetworkError() ? r.Error() : r.Data();
    done = true;
  });
  NetTest::Pump(rt, [&] { return done; });
  return a;
}

void ExpectJsonRefusal(const RawAnswer& a, long status) {
  EXPECT_EQ(a.status, status);
  // With exceptions turned off, a body that is not JSON parses to a discarded value. It is not an
  // object, so the next check reports it and nothing is thrown.
  auto doc = nlohmann::json::parse(a.body, nullptr, false);
  ASSERT_TRUE(doc.is_object()) << a.body;
  EXPECT_TRUE(doc.contains("error")) << a.body;
}

int64_t NowMsForTest() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// An empty result stands for both a failed query and a timeout. For an unregistered user the call
// also registers, because GetUserInfo hands over to the sync.
std::optional<UserInfoV1Response> User(Engine::Runtime& rt, LotteryV1HttpClient& client) {
  std::optional<UserInfoV1Response> out;
  bool done = false;
  client.GetUserInfo([&](auto u) {
    out = u;
    done = true;
  });
  NetTest::Pump(rt, [&] { return done; });
  return out;
}

}  // namespace

TEST(Services, RefusesForgedAndMalformedUserAssetRequestsAndChangesNothing) {
  NetTest::ServicesProcess services;
  Engine::Runtime rt;
  MemoryPrefs prefs;
  LotteryV1HttpClient client(NetTest::Row(3, services.Origin()), prefs);
  ASSERT_TRUE(User(rt, client));  // registers

  // Builds a correctly signed draw each time, so every case below can spoil one thing only. The
  // arguments must be set before Authenticate, since the signature covers them.
  auto draw = [&](const std::string& ids) {
    WebRequest req("/api/v1/lottery", "POST");
    req.SetArgs("lottery_ids", ids);
    client.Authenticate(req);
    return req;
  };

  // Forged signature.
  WebRequest forged = draw("7947");
  // Index 1 is the Authorization header, after Content-Type. It is also the last one, which is why
  // pop_back below removes the signature.
  forged.header2[1].second = Network::HttpClient::HttpHelper::Signature(forged, "not-the-secret");
  ExpectJsonRefusal(SendRaw(rt, forged), 401);
  // Missing signature.
  WebRequest unsigned_ = draw("7947");
  unsigned_.header2.pop_back();
  ExpectJsonRefusal(SendRaw(rt, unsigned_), 401);
  // Signed for one query, sent with another.
  WebRequest tampered = draw("8015");
  std::string url = tampered.ComposeUrl();
  // The id changes from 8015 to 7947 after signing, so the signature no longer fits the query.
  url.replace(url.find("8015"), 4, "7947");
  ExpectJsonRefusal(SendRaw(rt, tampered, url), 401);
  // Unknown key.
  LotteryV1HttpClient stranger(NetTest::Row(3, services.Origin()), prefs);
  // The key is replaced before Authenticate, so the request is consistent in itself and fails
  // because the service has no such key.
  stranger.ApiKey = "someone-else";
  WebRequest wrongKey("/api/v1/lottery", "POST");
  wrongKey.SetArgs("lottery_ids", "7947");
  stranger.Authenticate(wrongKey);
  ExpectJsonRefusal(SendRaw(rt, wrongKey), 401);
  // Properly signed but malformed.
  ExpectJsonRefusal(SendRaw(rt, draw("79x47")), 400);
  ExpectJsonRefusal(SendRaw(rt, draw("")), 400);
  WebRequest badBody("/api/v1/consume", "POST");
  badBody.SetBody("{not json").SetUploadWithBody();
  // The broken body is signed as it stands. The request therefore passes the signature check, and
  // the answer is 400 and not 401.
  client.Authenticate(badBody);
  ExpectJsonRefusal(SendRaw(rt, badBody), 400);
  // Properly signed, well-formed: an unknown activity runs nothing at all.
  RawAnswer unknown = SendRaw(rt, draw("7947,1234"));
  EXPECT_EQ(unknown.status, 200);
  // The refusal comes inside a normal envelope with status 200. 7947 is valid and would pay 1.00,
  // so the balance of 0.00 below shows that the valid half of the list was not run either.
  EXPECT_EQ(nlohmann::json::parse(unknown.body)["code"], 10002);

  auto after = User(rt, client);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->cash, "0.00");
  EXPECT_EQ(after->point, 0);

  // The genuine request still works.
  RawAnswer ok = SendRaw(rt, draw("7947"));
  EXPECT_EQ(nlohmann::json::parse(ok.body)["code"], 10003);

  // Neither secrets nor device tokens reach the log.
  std::string log = services.LogText();
  // Finding a refused request first proves that the log was written and read; otherwise the
  // absence checks below would pass on an empty text.
  EXPECT_NE(log.find("POST /api/v1/lottery 401"), std::string::npos);
  EXPECT_EQ(log.find(client.ApiSecret), std::string::npos);
  EXPECT_EQ(log.find("device="), std::string::npos);
  EXPECT_EQ(log.find(Network::HttpClient::HttpHelper::UrlBase64Encoding(client.lotteryUserInfo)), std::string::npos);
}

// A real service refuses a replayed request and a stale stamp; so does the stand-in, so that the
// game is tested against one that does. A request identity is paid once, whichever signature
// carries it, and a repeat is answered with the first answer.
TEST(Services, RefusesReplaysAndStaleStampsAndPaysARequestIdentityOnce) {
  NetTest::ServicesProcess services;
  Engine::Runtime rt;
  MemoryPrefs prefs;
  LotteryV1HttpClient client(NetTest::Row(3, services.Origin()), prefs);
  ASSERT_TRUE(User(rt, client));  // registers

  WebRequest once("/api/v1/lottery", "POST");
  once.SetArgs("lottery_ids", "8021");
  client.Authenticate(once);
  EXPECT_EQ(nlohmann::json::parse(SendRaw(rt, once).body)["code"], 10003);
  for (int replay = 0; replay < 4; ++replay) ExpectJsonRefusal(SendRaw(rt, once), 401);
  EXPECT_EQ(User(rt, client)->point, 1000);  // five sends, one payment

  // Stamps outside the window around the service's clock: the oldest, the largest, an hour off.
  for (const std::string& stamp :
       std::vector<std::string>{"0", "9999999999999999999", std::to_string(NowMsForTest() - 3600 * 1000)}) {
    SCOPED_TRACE(stamp);
    WebRequest stale("/api/v1/lottery", "POST");
    stale.SendTo(client.prefix).SetArgs("lottery_ids", "8015");
    stale.SetArgs2("api_key", client.ApiKey)
        .SetArgs2("device", Network::HttpClient::HttpHelper::UrlBase64Encoding(client.lotteryUserInfo))
        .SetArgs2("timestamp", stamp);
    stale.SetRequestHeader2("Authorization", Network::HttpClient::HttpHelper::Signature(stale, client.ApiSecret));
    ExpectJsonRefusal(SendRaw(rt, stale), 401);
  }

  // One identity, two fresh signatures (a retry): paid once, answered alike; reused for other
  // activities it is refused.
  auto withIdentity = [&](const std::string& ids, const std::string& rid) {
    WebRequest req("/api/v1/lottery", "POST");
    req.SetArgs("lottery_ids", ids).SetArgs("request_id", rid);
    client.Authenticate(req);
    return SendRaw(rt, req);
  };
  RawAnswer first = withIdentity("8019,8015", "claim-7");
  RawAnswer again = withIdentity("8019,8015", "claim-7");
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, again.body);
  ExpectJsonRefusal(withIdentity("7947", "claim-7"), 409);
  ExpectJsonRefusal(withIdentity("8015", "not.an.id"), 400);
  auto after = User(rt, client);
  EXPECT_EQ(after->point, 1101);
  EXPECT_EQ(after->cash, "0.00");
}

TEST(Services, RefusesForgedConfigurationRequests) {
  NetTest::ServicesProcess services;
  Engine::Runtime rt;
  MemoryPrefs prefs;
  Network::WebConfig::ConfigHttpClient client(NetTest::Row(5, services.Origin()), prefs);
  auto request = [&] {
    WebRequest req("/api/v4/configurations", "GET");
    req.SetArgs("config_names", "config_version");
    req.SetRequestHeader("X-Encrypt-Body", "1");
    client.Authenticate(req);
    return req;
  };
  WebRequest good = request();
  // The unchanged request is accepted, so the refusal that follows is due to the changed signature
  // alone.
  EXPECT_EQ(SendRaw(rt, good).status, 200);

  WebRequest forged = request();
  for (auto& [n, v] : forged.header2)
    if (n == "X-Auth-Token") v = Network::HttpClient::HttpHelper::Signature(forged, "guess");
  ExpectJsonRefusal(SendRaw(rt, forged), 401);

  // A device token sealed with another key does not decrypt to device information.
  WebRequest badDevice("/api/v4/configurations", "GET");
  // Authenticate is not used here, so the target, key, device, timestamp and signature are set by
  // hand. The signature uses the right secret and is computed after the arguments, so the request
  // gets as far as decrypting the device token and fails there with 400.
  badDevice.SendTo(client.prefix).SetArgs("config_names", "config_version");
  badDevice.SetArgs2("app_key", client.ApiKey)
      .SetArgs2("device", Network::HttpClient::HttpHelper::UrlBase64EncodingWithDES(client.DevicesInfo(), "other-key"))
      .SetArgs2("timestamp", "1");
  badDevice.SetRequestHeader2("X-Auth-Token", Network::HttpClient::HttpHelper::Signature(badDevice, client.ApiSecret));
  badDevice.SetRequestHeader2("X-Encrypt-Device", "1");
  ExpectJsonRefusal(SendRaw(rt, badDevice), 400);

  // A name that could leave the data directory is malformed.
  WebRequest escape("/api/v4/configurations", "GET");
  escape.SetArgs("config_names", "../CMakeLists");
  client.Authenticate(escape);
  ExpectJsonRefusal(SendRaw(rt, escape), 400);
}

TEST(Services, KeysComeFromItsSettings) {
  NetTest::TempDir dir;
  std::string keys = (dir.Path() / "keys.json").string();
  {
    // The inner scope closes the stream, so the keys are fully written before the service starts
    // and reads them.
    std::ofstream out(keys);
    out << R"([{"key":3,"apiKey":"rotated-key","apiSecret":"rotated-secret-0123456789","desKey":"rotated-des"}])";
  }
  NetTest::ServicesProcess services({"--config", keys});
  Engine::Runtime rt;
  MemoryPrefs prefs;
  LotteryV1HttpClient packaged(NetTest::Row(3, services.Origin()), prefs);
  EXPECT_FALSE(User(rt, packaged));  // the packaged keys no longer match
  auto row = NetTest::Row(3, services.Origin());
  row.apiKey = "rotated-key";
  row.apiSecret = "rotated-secret-0123456789";
  // The first client already stored an id in prefs, so this one does not count as new. Its query
  // finds no user, and the hand-over to the sync registers it under the new keys.
  LotteryV1HttpClient rotated(row, prefs);
  EXPECT_TRUE(User(rt, rotated));
}

TEST(Services, BadOptionsStopTheProgramAndHelpWorks) {
  std::string bin = NetTest::ServicesBinary().string();
  // std::system waits for the program to end, so a bad option that was accepted would leave the
  // test hanging on a running service. -1 stands for an end without a normal exit.
  auto run = [&](const std::string& args) {
    int rc = std::system((bin + " " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  };
  EXPECT_EQ(run("--help"), 0);
  EXPECT_EQ(run("--fault /x:nonsense=1 --port 0"), 2);
  EXPECT_EQ(run("--fault /x:rate=0.5 --port 0"), 2);  // a rate alone does nothing
  // This path lacks the leading slash, unlike the two faults above.
  EXPECT_EQ(run("--fault x:drop --port 0"), 2);
  EXPECT_EQ(run("--config /no/such/file --port 0"), 2);
  // Port numbers end at 65535.
  EXPECT_EQ(run("--port 70000"), 2);
}
