/*
 * Talks to the user-asset service: registers and reads the user, lists goods and draws, runs
 * draws, books spendings and reads the currency. Construction settles the user's identity first,
 * since each request carries it in the device argument. An endpoint builds a request with a
 * callback, PrepareWebRequest stamps, signs and sends it, and the outcome returns through
 * HandleResp to that callback, which reads the service code from the body. A 401 may be
 * intercepted earlier by TakeOverRefusal, which syncs the clock and sends a copy.
 */
#include "network/LotteryV1HttpClient.h"

#include <algorithm>
#include <atomic>
#include <charconv>

#include <nlohmann/json.hpp>

#include "engine/JsonMapper.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "network/AppFace.h"
#include "network/HttpHelper.h"
#include "network/TimeHttpClient.h"

namespace Network::Lottery {

using HttpClient::HttpHelper;
using Json = nlohmann::json;

int64_t LocalNowMs() { return Engine::DeviceClock::LocalMs(); }

// Returns the device information with its did replaced by the service user id: the stored one or,
// failing that, a new one saved at once. As it is saved before the service knows it, bNewUser is
// true only in the run that made the id; after a restart, GetUserInfo learns from NotRegistered
// that registration is still due.
LotteryIdentity MakeLotteryIdentity(const std::string& devicesInfo, IPrefs& prefs,
                                    const std::function<std::string(const std::string&)>& newId) {
  LotteryIdentity id;
  Json info = Json::parse(devicesInfo, nullptr, false);
  if (!info.is_object()) {
    Engine::Log::Error("LotteryHttpClient: the device information is not a JSON object; sending only the user id");
    info = Json::object();
  }
  id.userId = prefs.GetString(kLotteryServiceUserId);
  // A stored id is outside input: one that is not text cannot travel in the device token, and
  // one far longer than any id made here (a device id, "_" and a time) or holding control
  // characters makes every request too large or malformed for the service, so the start would
  // wait for the user forever. Either is treated as absent and the player gets a new one.
  if (!Engine::IsUtf8(id.userId)) {
    Engine::Log::Error("LotteryHttpClient: the stored service user id (" + std::to_string(id.userId.size()) +
                       " bytes) is not UTF-8 text; a new id is made");
    id.userId.clear();
  } else if (id.userId.size() > kMaxServiceUserIdBytes || std::any_of(id.userId.begin(), id.userId.end(), [](char c) {
               // Without the cast, a signed char holding a UTF-8 byte of 0x80 or above would be
               // negative, fall below 0x20 and get a non-ASCII id rejected.
               return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
             })) {
    Engine::Log::Error("LotteryHttpClient: the stored service user id (" + std::to_string(id.userId.size()) +
                       " bytes) is not a service user id; a new id is made");
    id.userId.clear();
  }
  if (id.userId.empty()) {
    id.bNewUser = true;
    std::string did = info.contains("did") && info["did"].is_string() ? info["did"].get<std::string>() : "";
    id.userId = newId(did);
    prefs.SetString(kLotteryServiceUserId, id.userId);
  }
  info["did"] = id.userId;
  id.lotteryUserInfo = info.dump();
  return id;
}

LotteryV1HttpClient& LotteryV1HttpClient::Instance() {
  static LotteryV1HttpClient client(Config::ServerPrefixes::Get(Config::kUserAssetsRow), NetPrefs::Shared());
  return client;
}

LotteryV1HttpClient::LotteryV1HttpClient(Config::ServerPrefixCfg row, IPrefs& prefs, bool officialServer)
    : bOfficialServer(officialServer), row_(std::move(row)), prefs_(prefs) {
  Init();
}

void LotteryV1HttpClient::Init() {
  resyncTime = [](std::function<void(bool)> done) {
    WebTime::TimeHttpClient::Instance().RequestNetWorkTime([done](bool ok, int64_t serverMs) {
      // The clock is anchored before done runs, so a request resent from done is already stamped
      // with the service's time.
      if (ok) HttpHelper::AnchorTimeStamps(serverMs);
      done(ok);
    });
  };
  ApiKey = row_.apiKey;
  ApiSecret = row_.apiSecret;
  prefix = Config::ServerPrefixes::EffectivePrefix(row_, bOfficialServer);
  // A did of abc at 1700000000000 local milliseconds gives the new id abc_1700000000000.
  auto id = MakeLotteryIdentity(devicesInfo_, prefs_,
                                [](const std::string& did) { return did + "_" + std::to_string(LocalNowMs()); });
  userId = id.userId;
  lotteryUserInfo = id.lotteryUserInfo;
  bNewUser = id.bNewUser;
}

void LotteryV1HttpClient::Authenticate(WebRequest& req) {
  // The service refuses a signature it has seen: two requests of one user never share a stamp,
  // so two identical queries sent within a millisecond are still two requests.
  const int64_t stamp = HttpHelper::NextUniqueStamp();
  req.SendTo(prefix);
  req.SetArgs2("api_key", ApiKey);
  req.SetArgs2("device", HttpHelper::UrlBase64Encoding(lotteryUserInfo));
  req.SetArgs2("timestamp", std::to_string(stamp));
  req.SetRequestHeader2("Content-Type", "application/json");
  req.SetRequestHeader2("Authorization", HttpHelper::Signature(req, ApiSecret));
}

void LotteryV1HttpClient::PrepareWebRequest(WebRequestPtr req) {
  Authenticate(*req);
  SendWebRequest(req);
}

// Complete calls this on an HTTP error, before Response; true means the refusal reaches neither
// the retry logic nor the callback. A draw with a request_id that gets 401 is resent after the
// sync; if the copy gets 401 too, stampResynced makes this return false and the ordinary retries
// apply.
bool LotteryV1HttpClient::TakeOverRefusal(WebRequestPtr req) {
  // What can go again unchanged: a draw (its identity is paid once however often it arrives), a
  // query, and the registration (a repeat is answered "already exists"). A spending order is
  // left to its caller.
  const bool identified = req->args.find("request_id=") != std::string::npos;
  const bool harmless = req->method == "GET" || req->url == "/api/v2/user/sync";
  if (req->statusCode != 401 || !(identified || harmless) || req->stampResynced || !resyncTime) return false;
  Engine::Log::Warning("LotteryV1HttpClient: " + req->url + " refused (401): syncing the time and sending it again");
  req->superseded = true;
  // Balances the ShowIndicator(true) of the first send; the resend shows it again.
  if (req->bIndicator) AppFace::Instance().ShowIndicator(false);
  // The sync result is ignored: the copy goes out even if the time service failed, stamped by
  // whatever clock is then in use. The client may be destroyed while the sync runs, hence the
  // token.
  resyncTime([this, alive = AliveToken(), req](bool) {
    if (alive.expired()) return;
    // RetrySend copies this flag to the new request, so it must be set first.
    req->stampResynced = true;
    RetrySend(req);
  });
  return true;
}

void LotteryV1HttpClient::HandleResp(int code, WebRequestPtr req) {
  req->response = req->rawBody;
  // A request whose retry dialog is open also counts as superseded; if the player declines,
  // Response clears the flag and calls this again, and only then does the callback run.
  if (req->superseded) return;  // a retry carries this request on
  if (req->callback) req->callback(code, req);
}

WebRequestPtr LotteryV1HttpClient::NewRequest(std::string url, std::string method) {
  auto req = WebRequest::Create(std::move(url), std::move(method));
  req->SetTimeout(timeoutSeconds);
  return req;
}

void LotteryV1HttpClient::UserSync(UserHandler handle) { UserSync(std::move(handle), HandOver{}); }
void LotteryV1HttpClient::GetUserInfo(UserHandler handle) { GetUserInfo(std::move(handle), HandOver{}); }

void LotteryV1HttpClient::UserSync(UserHandler handle, HandOver handOver) {
  auto req = NewRequest("/api/v2/user/sync", "POST");
  req->SetBody(R"({"cash":"0.00","point":0})").SetUploadWithBody();
  req->SetCallBack([this, handle, handOver](int code, WebRequestPtr r) mutable {
    if (code != 0) return handle(std::nullopt);
    // Must be cleared before the GetUserInfo call below, which would otherwise go straight back to
    // UserSync. If the registration did not take, a later GetUserInfo returns here through
    // NotRegistered.
    bNewUser = false;
    std::optional<UserInfoV1Response> data;
    int service = GetDataObject(*r, data);
    if (service == LotteryCode::Success && data) return handle(std::move(data));
    // Each flag permits its hand-over once, so contradictory answers cannot loop. Starting in
    // GetUserInfo: GET says not registered, POST says already exists, GET says not registered
    // again, toSync is already set and the handler gets nullopt.
    if (service == LotteryCode::AlreadyExists && !handOver.toGet) {
      handOver.toGet = true;
      return GetUserInfo(std::move(handle), handOver);
    }
    handle(std::nullopt);
  });
  PrepareWebRequest(req);
}

void LotteryV1HttpClient::GetUserInfo(UserHandler handle, HandOver handOver) {
  if (bNewUser) return UserSync(std::move(handle), handOver);
  auto req = NewRequest("/api/v2/user", "GET");
  req->SetCallBack([this, handle, handOver](int code, WebRequestPtr r) mutable {
    if (code != 0) return handle(std::nullopt);
    std::optional<UserInfoV1Response> data;
    int service = GetDataObject(*r, data);
    if (service == LotteryCode::Success && data) return handle(std::move(data));
    if (service == LotteryCode::NotRegistered && !handOver.toSync) {
      handOver.toSync = true;
      return UserSync(std::move(handle), handOver);
    }
    handle(std::nullopt);
  });
  PrepareWebRequest(req);
}

void LotteryV1HttpClient::GetGoodList(std::function<void(std::optional<std::vector<GoodsDetail>>)> handle) {
  auto req = NewRequest("/api/v1/goods", "GET");
  // Response hides the indicator before this callback runs. An empty list arrives as a value;
  // nullopt stands for a failure of the exchange, the service or the decoding.
  req->SetIndicator(true).SetCallBack([handle](int code, WebRequestPtr r) {
    std::optional<std::vector<GoodsDetail>> data;
    if (code == 0 && GetDataObject(*r, data) == LotteryCode::Success && data) return handle(std::move(data));
    handle(std::nullopt);
  });
  PrepareWebRequest(req);
}

void LotteryV1HttpClient::GetLotteryList(std::function<void(std::optional<std::vector<ActivityDetail>>)> handle) {
  auto req = NewRequest("/api/v1/lottery", "GET");
  req->SetIndicator(true).SetCallBack([handle](int code, WebRequestPtr r) {
    std::optional<std::vector<ActivityDetail>> data;
    if (code == 0 && GetDataObject(*r, data) == LotteryCode::Success && data) return handle(std::move(data));
    handle(std::nullopt);
  });
  PrepareWebRequest(req);
}

// The handler's first value is a RespCode when the exchange failed (1 for a time-out), else the
// service's code, such as 10003. Ids 3, 7 and 12 travel as "3,7,12".
void LotteryV1HttpClient::StartLotteryById(const std::vector<int>& ids,
                                           std::function<void(int, std::optional<ActivityResult>)> handle,
                                           HttpClient::RetryPrompt prompt, const std::string& requestId) {
  std::string list;
  for (int id : ids) {
    if (!list.empty()) list += ',';
    list += std::to_string(id);
  }
  auto req = NewRequest("/api/v1/lottery", "POST");
  req->SetArgs("lottery_ids", list);
  // In args, so the retries carry it and the signature covers it.
  if (!requestId.empty()) req->SetArgs("request_id", requestId);
  req->freshConnection = true;
  // Three automatic retries allow four sends. Then prompt decides: Dialog asks the player, and
  // asks again if a confirmed retry fails, because the count stays at 0; otherwise the failure
  // goes to the handler.
  req->SetRetry(true, false, 3).SetRetryPrompt(prompt).SetCallBack([handle](int code, WebRequestPtr r) {
    if (code != 0) return handle(code, std::nullopt);
    std::optional<ActivityResult> data;
    int service = GetDataObject(*r, data);
    bool carriesResult = service == LotteryCode::DrawResult || service == LotteryCode::DrawResult2 ||
                         service == LotteryCode::DrawResult3;
    handle(service, carriesResult ? std::move(data) : std::nullopt);
  });
  PrepareWebRequest(req);
}

int64_t NextOrderStamp(int64_t now) {
  // The service answers a repeated order id with the first order, so two spendings within one
  // millisecond would be debited once: the stamps only ever rise.
  static std::atomic<int64_t> last{0};
  int64_t prev = last.load();
  int64_t next = 0;
  do {
    // With last at 1000, a call at 1000 gives 1001, and a following one at 990, after the clock
    // stepped back, gives 1002. If another thread gets in first, the exchange reloads prev and the
    // value is worked out again.
    next = std::max(now, prev + 1);
  } while (!last.compare_exchange_weak(prev, next));
  return next;
}

ConsumeOrderForm LotteryV1HttpClient::NewConsumeOrder(double price) const {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, price);
  ConsumeOrderForm form;
  // The id is fixed in the form, not at sending, so passing the same form to ConsumeOrder again
  // repeats the order instead of making a second one.
  form.order_id = std::to_string(NextOrderStamp(TimeStamp()));
  form.price = ec == std::errc() ? std::string(buf, end) : "0";
  form.price_type = 0;
  form.goods_id = "1";
  form.goods_type = 0;
  return form;
}

// Reports (code, -1, -1) when the exchange failed, (0, 10000, order id) on success and (0, service
// code, -1) otherwise. An unparsable body also gives service code -1, so only the first value
// separates it from a failed exchange.
void LotteryV1HttpClient::ConsumeOrder(const ConsumeOrderForm& form, OrderHandler handle) {
  auto req = NewRequest("/api/v1/consume", "POST");
  req->SetBody(ToJson(form)).SetUploadWithBody();
  req->freshConnection = true;
  req->SetIndicator(true).SetCallBack([handle](int code, WebRequestPtr r) {
    if (code != 0) return handle(code, -1, -1);
    std::optional<ConsumeOrderV1Response> data;
    int service = GetDataObject(*r, data);
    handle(0, service, service == LotteryCode::Success && data ? data->order_id : -1);
  });
  PrepareWebRequest(req);
}

// Each call makes a new order id, so calling again after -1 is a new spending, not a repeat of the
// first.
void LotteryV1HttpClient::Consume(double price, std::function<void(int64_t)> handle) {
  ConsumeOrder(NewConsumeOrder(price), [handle](int, int, int64_t orderId) { handle(orderId); });
}

// Hands over the currency and its scale times the dollar rate: 100 and 0.5 give 50. A failure
// gives an empty name and -1.
void LotteryV1HttpClient::GetCurrency(std::function<void(std::string, double)> handle) {
  auto req = NewRequest("/api/v1/currency", "GET");
  req->SetCallBack([handle](int code, WebRequestPtr r) {
    std::optional<Currency> data;
    if (code == 0 && GetDataObject(*r, data) == LotteryCode::Success && data)
      return handle(data->currency, data->scale * data->dollar_currency_rate);
    handle("", -1.0);
  });
  PrepareWebRequest(req);
}

}  // namespace Network::Lottery
