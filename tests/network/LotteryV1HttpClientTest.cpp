// The user-asset client against the stand-in: identity rules, every operation's success and
// failure paths, and answers that are not the envelope.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Crypto.h"
#include "engine/Time.h"
#include "network/HttpHelper.h"
#include "network/LotteryV1HttpClient.h"
#include "network/ServicesProcess.h"
#include "network/TestFace.h"
#include "network/TimeHttpClient.h"

using namespace Network::Lottery;
using Network::MemoryPrefs;

namespace {

// Records the method and path of every request it sends.
class RecordingClient : public LotteryV1HttpClient {
 public:
  using LotteryV1HttpClient::LotteryV1HttpClient;
  // Records before passing the request on, so a request that fails is listed too. Automatic
  // retries also come through here, which is why the unreachable draw further down counts four
  // entries.
  void PrepareWebRequest(WebRequestPtr req) override {
    sent.push_back(req->method + " " + req->url);
    LotteryV1HttpClient::PrepareWebRequest(req);
  }
  std::vector<std::string> sent;
};

std::string Origin(int port) { return "http://127.0.0.1:" + std::to_string(port); }

// An absent info is both the initial state and the answer of a failure. Only calls tells the two
// apart.
struct UserAnswer {
  int calls = 0;
  std::optional<UserInfoV1Response> info;
};

// The caller passes a lambda that starts the request with the handler it is given, so one helper
// serves both GetUserInfo and UserSync. The extra 0.05 seconds of frames let a handler that is
// called twice be noticed.
template <class Call>
UserAnswer AskUser(Engine::Runtime& rt, Call call) {
  UserAnswer a;
  call([&a](std::optional<UserInfoV1Response> info) {
    ++a.calls;
    a.info = std::move(info);
  });
  NetTest::Pump(rt, [&] { return a.calls > 0; });
  NetTest::Pump(
      rt, [] { return false; }, 0.05);
  return a;
}

struct DrawAnswer {
  int calls = 0;
  int code = 0;
  std::optional<ActivityResult> result;
};

// The code and the result are kept apart because a draw can report a code without any result. The
// time limit covers the whole exchange, including automatic retries.
DrawAnswer Draw(Engine::Runtime& rt, LotteryV1HttpClient& client, const std::vector<int>& ids, double seconds = 10) {
  DrawAnswer a;
  client.StartLotteryById(ids, [&a](int code, std::optional<ActivityResult> r) {
    ++a.calls;
    a.code = code;
    a.result = std::move(r);
  });
  NetTest::Pump(
      rt, [&] { return a.calls > 0; }, seconds);
  NetTest::Pump(
      rt, [] { return false; }, 0.05);
  return a;
}

}  // namespace

TEST(LotteryV1HttpClient, NewIdIsDidUnderscoreClockAndIsStoredBeforeSending) {
  MemoryPrefs prefs;
  LotteryV1HttpClient client(NetTest::Row(3, Origin(1)), prefs);
  EXPECT_TRUE(client.bNewUser);
  auto did = nlohmann::json::parse(Network::DefaultAppFace::SampleDevicesInfo())["did"].get<std::string>();
  // rfind with position 0 can match only at the start, so this is a prefix test. The ASSERT
  // protects the substr below, which relies on the prefix being there.
  ASSERT_EQ(client.userId.rfind(did + "_", 0), 0u);
  std::string clock = client.userId.substr(did.size() + 1);
  // Thirteen digits are a present-day UTC time in milliseconds, such as 1700000000000. A clock in
  // seconds would give ten.
  EXPECT_EQ(clock.size(), 13u);
  EXPECT_EQ(clock.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(prefs.GetString(Network::kLotteryServiceUserId), client.userId);
  // The device token is the device information with "did" replaced by the user id.
  auto info = nlohmann::json::parse(client.lotteryUserInfo);
  EXPECT_EQ(info["did"], client.userId);
  EXPECT_EQ(info["phone_model"], "MI 5");

  // A second client on the same prefs stands for the next start of the game. It must take over the
  // stored id instead of making a new one.
  LotteryV1HttpClient again(NetTest::Row(3, Origin(1)), prefs);
  EXPECT_FALSE(again.bNewUser);
  EXPECT_EQ(again.userId, client.userId);
}

TEST(LotteryV1HttpClient, AStoredIdThatIsNotTextIsTreatedAsAbsent) {
  // Bytes no UTF-8 decoder takes: a stray continuation, an overlong slash, a surrogate, a cut
  // sequence. Each made every start abort once, in the token's JSON.
  // Then ids no request can carry: far too long (every request refused as too large, so the
  // start waited for the user forever), or holding control characters.
  for (std::string stored :
       {std::string("id\x80x"), std::string("\xC0\xAF"), std::string("\xED\xA0\x80"), std::string("ok\xE2\x82"),
        std::string(256 * 1024, '9'), std::string(Network::Lottery::kMaxServiceUserIdBytes + 1, 'a'),
        std::string("a\r\nb"), std::string("tab\there")}) {
    // Fresh prefs for each case, since the client replaces a refused id in the store and the next
    // case would otherwise not start from its own value.
    MemoryPrefs prefs;
    prefs.SetString(Network::kLotteryServiceUserId, stored);
    LotteryV1HttpClient client(NetTest::Row(3, Origin(1)), prefs);
    EXPECT_TRUE(client.bNewUser);
    EXPECT_NE(client.userId, stored);
    // The replacement has to be the same in memory, in the store and in the token. If one of them
    // differed, the next start or the service would see another user.
    EXPECT_EQ(prefs.GetString(Network::kLotteryServiceUserId), client.userId);
    EXPECT_EQ(nlohmann::json::parse(client.lotteryUserInfo)["did"], client.userId);
  }
  // Text in any script is a good id and is kept.
  MemoryPrefs prefs;
  // The id mixes UTF-8 sequences of two, three and four bytes, so a check that accepts only ASCII
  // or only short sequences would wrongly replace it.
  prefs.SetString(Network::kLotteryServiceUserId, "j\xC3\xBCrgen-\xE4\xB8\xAD-\xF0\x9F\x8D\xAC");
  LotteryV1HttpClient client(NetTest::Row(3, Origin(1)), prefs);
  EXPECT_FALSE(client.bNewUser);
  EXPECT_EQ(client.userId, "j\xC3\xBCrgen-\xE4\xB8\xAD-\xF0\x9F\x8D\xAC");
}

TEST(LotteryV1HttpClient, RequestsCarryTheTokenAndASignature) {
  MemoryPrefs prefs;
  LotteryV1HttpClient client(NetTest::Row(3, Origin(1)), prefs);
  WebRequest req("/api/v1/goods", "GET");
  client.Authenticate(req);
  std::string token = Network::HttpClient::HttpHelper::UrlBase64Encoding(client.lotteryUserInfo);
  // The order of the arguments is part of the contract, because the signed text contains the query
  // as it stands. The timestamp comes last and its value changes, so only the text up to it is
  // compared.
  EXPECT_EQ(req.args2.rfind("api_key=" + client.ApiKey + "&device=" + token + "&timestamp=", 0), 0u);
  ASSERT_EQ(req.header2.size(), 2u);
  EXPECT_EQ(req.header2[0], (std::pair<std::string, std::string>{"Content-Type", "application/json"}));
  EXPECT_EQ(req.header2[1].first, "Authorization");
  // Computing the signature again on the finished request gives the same value, because the signed
  // text consists of method, path, query and body and leaves the headers out.
  EXPECT_EQ(req.header2[1].second, Network::HttpClient::HttpHelper::Signature(req, client.ApiSecret));
}

TEST(LotteryV1HttpClient, FirstGetUserInfoRegistersWithASync) {
  NetTest::ServicesProcess services;
  Engine::Runtime rt;
  MemoryPrefs prefs;
  RecordingClient client(NetTest::Row(3, services.Origin()), prefs);
  // With bNewUser set, GetUserInfo goes straight to the registration, and the answer to that
  // already carries the user's info. No GET follows.
  UserAnswer a = AskUser(rt, [&](auto h) { client.GetUserInfo(h); });
  EXPECT_EQ(client.sent, std::vector<std::string>{"POST /api/v2/user/sync"});
  ASSERT_EQ(a.calls, 1);
  ASSERT_TRUE(a.info);
  EXPECT_EQ(a.info->cash, "0.00");
  EXPECT_EQ(a.info->point, 0);
  // The successful registration clears the flag. The next GetUserInfo depends on this to send a
  // GET instead of registering again.
  EXPECT_FALSE(client.bNewUser);

  // Registered: the next query is a plain GET.
  client.sent.clear();
  a = AskUser(rt, [&](auto h) { client.GetUserInfo(h); });
  EXPECT_EQ(client.sent, std::vector<std::string>{"GET /api/v2/user"});
  EXPECT_TRUE(a.info);
}

// The first sync creates the user. The second is told that the user exists, which brings no info,
// so the client fetches it with a GET and hands that answer to the same handler.
TEST(LotteryV1HttpClient, SyncOfAnExistingUserIsFollowedByExactlyOneGet) {
  NetTest::ServicesProcess services;
  Engine::Runtime rt;
  MemoryPrefs prefs;
  RecordingClient client(NetTest::Row(3, services.Origin()), prefs);
  ASSERT_TRUE(AskUser(rt, [&](auto h) { client.UserSync(h); }).info);
  client.sent.clear();
  UserAnswer a = AskUser(rt, [&](auto h) { client.UserSync(h); });  // answered 10009
  EXPECT_EQ(client.sent, (std::vector<std::string>{"POST /api/v2/user/sync", "GET /api/v2/user"}));
  EXPECT_EQ(a.calls, 1);
  EXPECT_TRUE(a.info);
}

TEST(LotteryV1HttpClient, UnregisteredQueryTriggersASyncWithTheSameHandler) {
  NetTest::ServicesProcess services;
  Engine::Runtime rt;
  MemoryPrefs prefs;
  prefs.SetString(Network::kLotteryServiceUserId, "known-device_1700000000000");  // stored, never registered
  RecordingClient client(NetTest::Row(3, services.Origin()), prefs);
  // A stored id makes the client assume a registered user, so it starts with the query. Only the
  // service's refusal shows that the registration is still to be done.
  EXPECT_FALSE(client.bNewUser);
  UserAnswer a = AskUser(rt, [&](auto h) { client.GetUserInfo(h); });
  EXPECT_EQ(client.sent, (std::vector<std::string>{"GET /api/v2/user", "POST /api/v2/user/sync"}));
  EXPECT_EQ(a.calls, 1);
  ASSERT_TRUE(a.info);
  EXPECT_EQ(a.info->cash, "0.00");
}

// Each of the two answers asks for the other request, so without a limit they would hand over to
// each other forever. From the query the path is GET, POST, GET, and from the registration POST,
// GET, POST. The third refusal ends it with one call and no info.
TEST(LotteryV1HttpClient, HandOverHappensAtMostOnceEachWay) {
  // A service that always says "not registered" to the query and "exists" to the registration.
  NetTest::ServicesProcess services({"--fault", "/api/v2/user:code=10006", "--fault", "/api/v2/user/sync:code=10009"});
  Engine::Runtime rt;
  MemoryPrefs prefs;
  prefs.SetString(Network::kLotteryServiceUserId, "loop_1");
  RecordingClient client(NetTest::Row(3, services.Origin()), prefs);
  UserAnswer a = AskUser(rt, [&](auto h) { client.GetUserInfo(h); });
  EXPECT_EQ(client.sent, (std::vector<std::string>{"GET /api/v2/user", "POST /api/v2/user/sync", "GET /api/v2/user"}));
  EXPECT_EQ(a.calls, 1);
  EXPECT_FALSE(a.info);

  client.sent.clear();
  a = AskUser(rt, [&](auto h) { client.UserSync(h); });
  EXPECT_EQ(client.sent,
            (std::vector<std::string>{"POST /api/v2/user/sync", "GET /api/v2/user", "POST /api/v2/user/sync"}));
  EXPECT_EQ(a.calls, 1);
  EXPECT_FALSE(a.info);
}

// The flag may be cleared only by a registration that succeeded. Cleared here, it would make the
// next GetUserInfo query a user the service has never stored.
TEST(LotteryV1HttpClient, FailedSyncKeepsTheUserNew) {
  NetTest::ServicesProcess services({"--fault", "/api/v2/user/sync:status=500"});
  Engine::Runtime rt;
  MemoryPrefs prefs;
  RecordingClient client(NetTest::Row(3, services.Origin()), prefs);
  UserAnswer a = AskUser(rt, [&](auto h) { client.GetUserInfo(h); });
  EXPECT_EQ(a.calls, 1);
  EXPECT_FALSE(a.info);
  EXPECT_TRUE(client.bNewUser);
}

TEST(LotteryV1HttpClient, TwoSpendingsInOneMillisecondAreTwoOrders) {
  NetTest::ServicesProcess services;
  NetTest::ScopedFace face;
  Engine::Runtime rt;
  MemoryPrefs prefs;
  LotteryV1HttpClient client(NetTest::Row(3, services.Origin()), prefs);
  ASSERT_TRUE(AskUser(rt, [&](auto h) { client.UserSync(h); }).info);
  ASSERT_TRUE(Draw(rt, client, {7947}).result);  // 1.00 to spend
  // The device clock stands still: both orders carry the same millisecond.
  const int64_t frozen = Engine::DeviceClock::UtcMs();
  // The device clock is shared by the whole process, so it is reset after the loop, before the
  // later checks and tests use it.
  Engine::DeviceClock::Set([frozen] { return frozen; });
  std::vector<int64_t> orders;
  for (int i = 0; i < 2; ++i) {
    bool done = false;
    client.Consume(0.5, [&](int64_t id) {
      orders.push_back(id);
      done = true;
    });
    ASSERT_TRUE(NetTest::Pump(rt, [&] { return done; }));
  }
  Engine::DeviceClock::Reset();
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_GT(orders[0], 0);
  // The id identifies the order. With equal ids the second spending would be taken as a repeat and
  // 0.50 would remain. Two separate orders use up the whole 1.00.
  EXPECT_GT(orders[1], orders[0]) << "the second spending was taken for a repeat of the first";
  UserAnswer u = AskUser(rt, [&](auto h) { client.GetUserInfo(h); });
  ASSERT_TRUE(u.info);
  EXPECT_EQ(u.info->cash, "0.00");
}

TEST(LotteryV1HttpClient, DrawCreditsEveryUnitAndSpendingDebits) {
  NetTest::ServicesProcess services;
  NetTest::ScopedFace face;
  Engine::Runtime rt;
  MemoryPrefs prefs;
  LotteryV1HttpClient client(NetTest::Row(3, services.Origin()), prefs);
  ASSERT_TRUE(AskUser(rt, [&](auto h) { client.UserSync(h); }).info);

  // Seven ids in one request give seven awards in the same order, so the checks by index below
  // match the ids by position. Type 4 pays cash and type 5 pays points.
  DrawAnswer d = Draw(rt, client, {7947, 7945, 7771, 8021, 8019, 8017, 8015});
  EXPECT_EQ(d.calls, 1);
  EXPECT_EQ(d.code, LotteryCode::DrawResult);
  ASSERT_TRUE(d.result);
  ASSERT_EQ(d.result->awards.size(), 7u);
  EXPECT_EQ(d.result->awards[0].type, 4);
  EXPECT_EQ(d.result->awards[0].content, "1.00");
  EXPECT_EQ(d.result->awards[2].content, "0.01");
  EXPECT_EQ(d.result->awards[3].type, 5);
  EXPECT_EQ(d.result->awards[3].content, "1000");
  EXPECT_TRUE(face->indicator.empty());  // draws run without the busy indicator

  UserAnswer u = AskUser(rt, [&](auto h) { client.GetUserInfo(h); });
  ASSERT_TRUE(u.info);
  // The cash awards add up to 1.11, of which 1.00 and 0.01 are checked above. The points come to
  // 1111, of which the first award gives 1000. A unit that was lost or credited twice would change
  // one of the sums.
  EXPECT_EQ(u.info->cash, "1.11");
  EXPECT_EQ(u.info->point, 1111);

  int64_t order = 0;
  bool done = false;
  client.Consume(0.5, [&](int64_t id) {
    order = id;
    done = true;
  });
  ASSERT_TRUE(NetTest::Pump(rt, [&] { return done; }));
  EXPECT_GT(order, 0);
  // The list was empty after the draw, so these two entries come from the spending alone: shown
  // when it is sent, hidden when it is answered.
  EXPECT_EQ(face->indicator, (std::vector<bool>{true, false}));
  // Without this reset the pump below would return at once, and order would still hold the id of
  // the first spending.
  done = false;
  client.Consume(100, [&](int64_t id) {  // more than the balance
    order = id;
    done = true;
  });
  ASSERT_TRUE(NetTest::Pump(rt, [&] { return done; }));
  EXPECT_EQ(order, -1);
  u = AskUser(rt, [&](auto h) { client.GetUserInfo(h); });
  ASSERT_TRUE(u.info);
  // 1.11 less the accepted 0.50 leaves 0.61. The refused spending of 100 answers -1 and takes
  // nothing, not even the part the balance would cover.
  EXPECT_EQ(u.info->cash, "0.61");
}

TEST(LotteryV1HttpClient, DrawCodesWithoutAResultRecord) {
  struct Case {
    std::vector<std::string> faults;
    int code;
  } cases[] = {
      {{"--fault", "/api/v1/lottery:code=10000"}, 10000},  // success code, but not a draw result
      {{"--fault", "/api/v1/lottery:code=10014"}, 10014},  // a draw code whose data is missing
      {{"--fault", "/api/v1/lottery:garbage"}, LotteryCode::InvalidAnswer},
      {{}, 10006},  // a user the service does not know
  };
  // Faults are given when the service starts, so each case runs its own. No case registers the
  // user, which is what the last one, with no fault at all, relies on for its 10006.
  for (const auto& c : cases) {
    NetTest::ServicesProcess services(c.faults);
    Engine::Runtime rt;
    MemoryPrefs prefs;
    LotteryV1HttpClient client(NetTest::Row(3, services.Origin()), prefs);
    DrawAnswer d = Draw(rt, client, {8015});
    EXPECT_EQ(d.calls, 1) << c.code;
    EXPECT_EQ(d.code, c.code);
    EXPECT_FALSE(d.result) << c.code;
  }
}

TEST(LotteryV1HttpClient, UnreachableServiceGivesNeutralAnswers) {
  int closed = NetTest::ClosedPort();
  NetTest::ScopedFace face;  // declines the retry dialog
  Engine::Runtime rt;
  MemoryPrefs prefs;
  RecordingClient client(NetTest::Row(3, Origin(closed)), prefs);

  // The four callbacks of this test must all run even though nothing answers, so that a screen
  // waiting for one of them can go on.
  EXPECT_FALSE(AskUser(rt, [&](auto h) { client.GetUserInfo(h); }).info);
  int goods = 0, lists = 0, currencyCalls = 0, orders = 0;
  // The initial values differ from the neutral answers "" and -1, so a callback that passed
  // nothing useful on would be noticed.
  std::string currency = "unset";
  double rate = 0;
  int64_t order = 0;
  // A real list would add 100 and an absent one adds 1, so the later check for exactly 1 covers
  // both the missing value and a single call.
  client.GetGoodList([&](auto g) { goods += g ? 100 : 1; });
  client.GetLotteryList([&](auto l) { lists += l ? 100 : 1; });
  client.GetCurrency([&](std::string c, double r) {
    ++currencyCalls;
    currency = c;
    rate = r;
  });
  client.Consume(1, [&](int64_t id) {
    ++orders;
    order = id;
  });
  ASSERT_TRUE(NetTest::Pump(rt, [&] { return goods && lists && currencyCalls && orders; }));
  EXPECT_EQ(goods, 1);
  EXPECT_EQ(lists, 1);
  EXPECT_EQ(currency, "");
  EXPECT_EQ(rate, -1.0);
  EXPECT_EQ(order, -1);

  // Only the draw retries: 1 send + 3 automatic retries, then the (declined) dialog.
  client.sent.clear();
  DrawAnswer d = Draw(rt, client, {8015});
  EXPECT_EQ(client.sent.size(), 4u);
  // The counter covers the whole test, so one dialog also shows that the query, the lists, the
  // currency and the spending before the draw opened none.
  EXPECT_EQ(face->dialogs, 1);
  EXPECT_EQ(d.calls, 1);
  // No envelope arrived, so the code is the client's own outcome for a failed connection and not a
  // code of the service. Callers of a draw must expect both kinds.
  EXPECT_EQ(d.code, 2);
  EXPECT_FALSE(d.result);
}

TEST(LotteryV1HttpClient, ListsAndCurrency) {
  NetTest::ServicesProcess services({"--scale", "100", "--dollar-rate", "0.5", "--currency", "R$"});
  Engine::Runtime rt;
  MemoryPrefs prefs;
  LotteryV1HttpClient client(NetTest::Row(3, services.Origin()), prefs);
  std::optional<std::vector<GoodsDetail>> goods;
  std::optional<std::vector<ActivityDetail>> activities;
  std::string currency;
  double rate = 0;
  int answers = 0;
  client.GetGoodList([&](auto g) { goods = std::move(g), ++answers; });
  client.GetLotteryList([&](auto l) { activities = std::move(l), ++answers; });
  client.GetCurrency([&](std::string c, double r) { currency = c, rate = r, ++answers; });
  ASSERT_TRUE(NetTest::Pump(rt, [&] { return answers == 3; }));
  ASSERT_TRUE(goods);
  EXPECT_FALSE(goods->empty());
  ASSERT_TRUE(activities);
  EXPECT_EQ(activities->size(), 7u);
  EXPECT_EQ(currency, "R$");
  // The reported rate is the product of the two options, 100 * 0.5 = 50, so neither of them alone
  // is the right value to expect.
  EXPECT_DOUBLE_EQ(rate, 50.0);
}

TEST(LotteryV1HttpClient, AnswersThatAreNotTheEnvelopeAreFailures) {
  // The fault applies to every path, so the four different requests below all get an unreadable
  // answer and each has to turn it into its own form of failure.
  NetTest::ServicesProcess services({"--fault", "*:garbage"});
  Engine::Runtime rt;
  MemoryPrefs prefs;
  LotteryV1HttpClient client(NetTest::Row(3, services.Origin()), prefs);
  int answers = 0;
  bool goodsNone = false, userNone = false;
  double rate = 0;
  int64_t order = 0;
  client.GetGoodList([&](auto g) { goodsNone = !g, ++answers; });
  client.GetUserInfo([&](auto u) { userNone = !u, ++answers; });
  client.GetCurrency([&](std::string, double r) { rate = r, ++answers; });
  client.Consume(1, [&](int64_t id) { order = id, ++answers; });
  ASSERT_TRUE(NetTest::Pump(rt, [&] { return answers == 4; }));
  EXPECT_TRUE(goodsNone);
  EXPECT_TRUE(userNone);
  EXPECT_EQ(rate, -1.0);
  EXPECT_EQ(order, -1);

  // Well-formed envelopes with data of the wrong shape are failures too.
  for (const char* body : {R"({"code":10000,"data":{"cash":3.5,"point":1}})", R"({"code":"10000"})", "[]", ""}) {
    // The request is never sent. GetDataObject reads only the response text, so it can be set
    // directly, without a service.
    WebRequest r("/x", "GET");
    r.response = body;
    std::optional<UserInfoV1Response> data;
    int code = LotteryV1HttpClient::GetDataObject(r, data);
    EXPECT_FALSE(data) << body;
    // Only the first body contains 3.5. Its envelope is valid and keeps the code Success, but cash
    // is a number where text is required. So a Success code alone does not mean there is data.
    if (std::string(body).find("3.5") == std::string::npos) {
      EXPECT_EQ(code, LotteryCode::InvalidAnswer) << body;
    } else {
      EXPECT_EQ(code, LotteryCode::Success);  // the envelope is fine, its data is not
    }
  }
}

// The device clock is an hour ahead of the service's, so its stamps fall outside the window.
// A request refused for it leads to one time sync and goes again: a draw with its identity,
// paid once; the wallet's registration and query, answered at once (not a second later).
TEST(LotteryV1HttpClient, ARequestRefusedForItsStampSyncsTheTimeOnceAndGoesAgain) {
  using Network::HttpClient::HttpHelper;
  NetTest::ServicesProcess services({"--time-offset", "-1h"});
  NetTest::ScopedFace face;
  Engine::Runtime rt;
  MemoryPrefs prefs;
  // The time source is shared by the whole process, so whatever an earlier test left there is
  // cleared first.
  HttpHelper::SetTimeSource({});
  Network::WebTime::TimeHttpClient time(NetTest::Row(1, services.Origin()));
  RecordingClient client(NetTest::Row(3, services.Origin()), prefs);
  int syncs = 0;
  // The client calls this hook after a refusal and waits for done before it sends again. The
  // stamps must therefore be anchored before done runs, or the second send would carry the old
  // time. A failed sync also calls done, so the request is not left hanging.
  client.resyncTime = [&](std::function<void(bool)> done) {
    ++syncs;
    time.RequestNetWorkTime([done](bool ok, int64_t serverMs) {
      if (ok) HttpHelper::AnchorTimeStamps(serverMs);
      done(ok);
    });
  };
  // The registration has to come first, because the query of the second round needs the user it
  // creates.
  for (bool registered : {false, true}) {
    SCOPED_TRACE(registered ? "query" : "registration");
    // The sync of the previous round has anchored the stamps to the service's time. Going back to
    // the device clock makes the first send of this round be refused again.
    HttpHelper::SetTimeSource([] { return Engine::DeviceClock::UtcMs(); });
    client.sent.clear();
    UserAnswer u = AskUser(rt, [&](auto h) { registered ? client.GetUserInfo(h) : client.UserSync(h); });
    ASSERT_TRUE(u.info);
    EXPECT_EQ(u.calls, 1);
    const std::string sent = registered ? "GET /api/v2/user" : "POST /api/v2/user/sync";
    // The same request twice: the refused one and its repeat. The refusal of a query must not be
    // mistaken for an unknown user, which would add a registration here.
    EXPECT_EQ(client.sent, (std::vector<std::string>{sent, sent}));
    EXPECT_EQ(syncs, registered ? 2 : 1);
  }
  syncs = 0;

  constexpr auto Report = Network::HttpClient::RetryPrompt::Report;
  // Unlike the Draw helper above, this one also passes the prompt and the draw's identity. The
  // identity lets the service recognise a repeat as the same draw.
  auto draw = [&](const std::string& id, auto prompt) {
    DrawAnswer a;
    client.StartLotteryById(
        {7947},
        [&a](int code, std::optional<ActivityResult> r) {
          ++a.calls;
          a.code = code;
          a.result = std::move(r);
        },
        prompt, id);
    NetTest::Pump(
        rt, [&] { return a.calls > 0; }, 10);
    NetTest::Pump(
        rt, [] { return false; }, 0.05);
    return a;
  };
  HttpHelper::SetTimeSource([] { return Engine::DeviceClock::UtcMs(); });  // the device's clock again
  client.sent.clear();
  DrawAnswer d = draw("daily-1_aa", Report);
  ASSERT_TRUE(d.result);
  EXPECT_EQ(d.calls, 1);
  EXPECT_EQ(syncs, 1);
  EXPECT_EQ(client.sent, (std::vector<std::string>{"POST /api/v1/lottery", "POST /api/v1/lottery"}));
  // From the sync on, stamps follow the service's clock.
  client.sent.clear();
  // The anchor from the draw before is still in place, so this one is accepted at the first
  // attempt: one send and no further sync.
  ASSERT_TRUE(draw("daily-2_bb", Report).result);
  EXPECT_EQ(syncs, 1);
  EXPECT_EQ(client.sent.size(), 1u);
  UserAnswer u = AskUser(rt, [&](auto h) { client.GetUserInfo(h); });
  ASSERT_TRUE(u.info);
  // Two draws at 1.00 each make 2.00. Had the repeated send of the first been paid as a draw of
  // its own, the balance would be 3.00.
  EXPECT_EQ(u.info->cash, "2.00") << "each draw paid once";

  // A sync that does not help: the second refusal takes the ordinary road, no further sync.
  client.resyncTime = [&](std::function<void(bool)> done) {
    ++syncs;
    done(true);
  };
  HttpHelper::SetTimeSource([] { return Engine::DeviceClock::UtcMs(); });
  DrawAnswer refused = draw("daily-3_cc", Report);
  EXPECT_EQ(refused.calls, 1);
  EXPECT_FALSE(refused.result);
  EXPECT_EQ(syncs, 2);
  // A retry the player presses in the network-error dialog may sync once more.
  face->confirmsLeft = 1;
  client.sent.clear();
  refused = draw("daily-4_dd", Network::HttpClient::RetryPrompt::Dialog);
  EXPECT_EQ(refused.calls, 1);
  EXPECT_FALSE(refused.result);
  // The count stood at 2. The first attempt syncs once (3) and opens the dialog. The confirmed
  // retry syncs once more (4) and opens the second dialog, which is declined.
  EXPECT_EQ(syncs, 4);
  EXPECT_EQ(face->dialogs, 2);
  // Clears the shared time source again, so that later tests do not take their stamps from the one
  // set here.
  HttpHelper::SetTimeSource({});
}
