// Downloads raw bytes from a caller-given prefix and path (no authentication). On success the
// request's response holds the body bytes and its callback gets (0, request); failures are not
// reported to the callback.
#pragma once

#include "network/BaseHttpClient.h"

namespace Network::Resource {

using HttpClient::WebRequestPtr;

class ResHttpClient : public HttpClient::BaseHttpClient {
 public:
  static ResHttpClient& Instance();
  ResHttpClient() { Init(); }

  // Sends the request unchanged: the caller sets prefix (SendTo), path and time-out.
  void PrepareWebRequest(WebRequestPtr webRequest) override { SendWebRequest(webRequest); }
  void HandleResp(int code, WebRequestPtr webRequest) override;
};

}  // namespace Network::Resource
