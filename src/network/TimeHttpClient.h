// Client of the server time service: GET "/adv_time/time/getCurrentTime" under the prefix of
// row 1, 10 s time-out, no authentication, no retry, no indicator.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "network/BaseHttpClient.h"
#include "network/ServerPrefixCfg.h"

namespace Network::WebTime {

using HttpClient::WebRequestPtr;

class TimeHttpClient : public HttpClient::BaseHttpClient {
 public:
  static constexpr float kTimeoutSeconds = 10;

  static TimeHttpClient& Instance();
  explicit TimeHttpClient(Config::ServerPrefixCfg row);

  void PrepareWebRequest(WebRequestPtr webRequest) override;
  void HandleResp(int code, WebRequestPtr webRequest) override;

  // callback(true, ms since 1970 UTC) when the answer has an integer "currentTime"; otherwise,
  // and on any transport failure or an answer that is not JSON, callback(false, 0).
  void RequestNetWorkTime(std::function<void(bool ok, int64_t time)> callback);

  std::string SERVERTIME_PREFIX;
};

}  // namespace Network::WebTime
