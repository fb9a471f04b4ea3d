/*
 * Hands downloaded bytes to the request's callback on success and ends without a call on any other
 * code.
 */
#include "network/ResHttpClient.h"

namespace Network::Resource {

ResHttpClient& ResHttpClient::Instance() {
  static ResHttpClient client;
  return client;
}

void ResHttpClient::HandleResp(int code, WebRequestPtr req) {
  if (code != 0) return;
  req->response = req->rawBody;
  if (req->callback) req->callback(code, req);
}

}  // namespace Network::Resource
