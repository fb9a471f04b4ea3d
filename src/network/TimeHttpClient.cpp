/*
 * Asks the server for its current time and hands the answer on as a flag and a number.
 * RequestNetWorkTime sends through PrepareWebRequest, which sets the prefix; HandleResp copies the
 * raw body into response, and the callback parses it there.
 */
#include "network/TimeHttpClient.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace Network::WebTime {

using HttpClient::WebRequest;

TimeHttpClient& TimeHttpClient::Instance() {
  static TimeHttpClient client(Config::ServerPrefixes::Get(Config::kTimeRow));
  return client;
}

TimeHttpClient::TimeHttpClient(Config::ServerPrefixCfg row)
    : SERVERTIME_PREFIX(Config::ServerPrefixes::EffectivePrefix(row)) {
  Init();
}

void TimeHttpClient::PrepareWebRequest(WebRequestPtr req) {
  req->SendTo(SERVERTIME_PREFIX);
  SendWebRequest(req);
}

void TimeHttpClient::HandleResp(int code, WebRequestPtr req) {
  req->response = req->rawBody;
  if (req->callback) req->callback(code, req);
}

void TimeHttpClient::RequestNetWorkTime(std::function<void(bool, int64_t)> callback) {
  auto req = WebRequest::Create("/adv_time/time/getCurrentTime", "GET");
  req->SetTimeout(kTimeoutSeconds).SetCallBack([callback](int code, WebRequestPtr r) {
    if (code != 0) return callback(false, 0);
    // Unreadable text gives a discarded value instead of an exception; it is not an object, so it
    // ends in the same warning as a missing field.
    auto doc = nlohmann::json::parse(r->response, nullptr, false);
    if (doc.is_object()) {
      auto it = doc.find("currentTime");
      // A time sent as quoted text or with a fraction is refused too.
      if (it != doc.end() && it->is_number_integer()) return callback(true, it->get<int64_t>());
    }
    Engine::Log::Warning("TimeHttpClient: the answer has no integer \"currentTime\"");
    callback(false, 0);
  });
  PrepareWebRequest(req);
}

}  // namespace Network::WebTime
