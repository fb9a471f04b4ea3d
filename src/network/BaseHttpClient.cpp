#include "network/BaseHttpClient.h"

#include <cassert>

#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Runtime.h"
#include "network/AppFace.h"
#include "network/HttpHelper.h"

namespace Network::HttpClient {

BaseHttpClient::BaseHttpClient() : devicesInfo_(HttpHelper::GetDeviceInfo()) {}

BaseHttpClient::~BaseHttpClient() = default;

int64_t BaseHttpClient::TimeStamp() const { return HttpHelper::GetTimeStamp(); }

std::string BaseHttpClient::GetSecretBase64Device(const std::string& desKey) const {
  return HttpHelper::UrlBase64EncodingWithDES(devicesInfo_, desKey);
}

Engine::Node* BaseHttpClient::Behaviour() {
  static Engine::Weak<Engine::Node> node;
  if (Engine::Node* n = node.Get()) return n;
  Engine::Runtime* rt = Engine::Runtime::Current();
  if (!rt) return nullptr;
  Engine::Node* n = rt->CreateNode("HttpClient");
  n->DontDestroyOnLoad();
  node = Engine::Weak<Engine::Node>(n);
  return n;
}

void BaseHttpClient::SendWebRequest(WebRequestPtr req) {
  // Exchanges are driven by the frame loop: sending without a runtime is a programming error.
  assert(Engine::Runtime::Current() != nullptr);
  if (req->bIndicator) AppFace::Instance().ShowIndicator(true);
  req->sendTime = TimeStamp();
  auto http = Engine::HttpRequest::Create(req->ComposeUrl(), req->method);
  for (auto& [name, value] : req->header) http->SetRequestHeader(name, value);
  for (auto& [name, value] : req->header2) http->SetRequestHeader(name, value);
  if (req->uploadBytes) http->SetBody(*req->uploadBytes);
  // The time-out is the transport's: it counts wall time, so a slow answer is not a thousand
  // time-outs when frames run on a virtual clock (--headless, tests). A request without its own
  // time-out must still end some day: after this long it is reported as a network error.
  http->SetTransportTimeout(req->timeout > 0 ? req->timeout : kTransportLimitSeconds);
  http->SetFreshConnection(req->freshConnection);
  req->request = http;
  ++sentCount_;

  std::weak_ptr<char> alive = alive_;
  http->Send([this, alive, req](Engine::HttpRequest&) {
    if (alive.expired()) return;
    Complete(req);
  });
}

void BaseHttpClient::Complete(WebRequestPtr req) {
  req->costTime = TimeStamp() - req->sendTime;
  Engine::HttpRequest& http = *req->request;
  req->statusCode = http.ResponseCode();
  req->rawBody = http.Data();
  RespCode code;
  if (http.IsNetworkError() && http.IsTimedOut() && req->timeout > 0) {
    req->timedOut = true;
    code = RespCode::Timeout;
  } else if (http.IsNetworkError())
    code = RespCode::NetworkError;
  else if (http.ResponseCode() == 200)
    code = RespCode::Success;
  else if (http.IsHttpError())
    code = RespCode::HttpError;
  else
    code = RespCode::OtherStatus;
  if (code != RespCode::Success)
    Engine::Log::Warning(
        "HttpClient: " + req->method + " " + req->url + " failed: code " + std::to_string(ToInt(code)) +
        (http.IsNetworkError() ? " (" + http.Error() + ")" : " (status " + std::to_string(http.ResponseCode()) + ")"));
  if (code == RespCode::HttpError && TakeOverRefusal(req)) return;
  Response(ToInt(code), req);
}

void BaseHttpClient::Response(int code, WebRequestPtr req) {
  // Once its automatic retries are spent, a request that reports its failures goes to its handler.
  const bool retriesLeft = req->bAutoRetryTime > 0;
  if (code != 0 && req->bRetry && (retriesLeft || req->retryPrompt == RetryPrompt::Dialog)) {
    if (retriesLeft) {
      req->bAutoRetryTime--;
      req->superseded = true;
      RetrySend(req);
    } else {
      req->awaitingDialog = true;
      std::weak_ptr<char> alive = alive_;
      AppFace::Instance().OpenRetryDialog(
          [this, alive, req, code](bool confirm) {
            if (alive.expired() || !req->awaitingDialog) return;
            req->awaitingDialog = false;
            if (confirm) {
              req->superseded = true;
              // A retry the player asked for may mend a refused stamp once more: the time
              // service may answer now where it did not before.
              req->stampResynced = false;
              RetrySend(req);
              return;
            }
            if (req->bIndicator) AppFace::Instance().ShowIndicator(false);
            // Declined after HandleResp already ran: the failure is now final, report it.
            if (req->handled) {
              req->superseded = false;
              HandleResp(code, req);
            }
          },
          req->bCancelable);
      // While the dialog is open the failure may still be retried.
      req->superseded = req->awaitingDialog || req->superseded;
    }
  } else if (req->bIndicator) {
    AppFace::Instance().ShowIndicator(false);
  }
  req->handled = true;
  HandleResp(code, req);
}

void BaseHttpClient::RetrySend(WebRequestPtr old) {
  auto req = WebRequest::Create(old->url, old->method);
  req->SetCallBack(old->callback);
  if (old->body) req->SetBody(*old->body).SetUploadWithBody();
  req->SetIndicator(old->bIndicator)
      .SetRetry(old->bRetry, old->bCancelable, old->bAutoRetryTime)
      .SetRetryPrompt(old->retryPrompt)
      .SetTimeout(old->timeout);
  req->args = old->args;
  req->freshConnection = old->freshConnection;
  for (auto& [name, value] : old->header) req->SetRequestHeader(name, value);
  req->attempt = old->attempt + 1;
  req->stampResynced = old->stampResynced;
  PrepareWebRequest(req);
}

}  // namespace Network::HttpClient
