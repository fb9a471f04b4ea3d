// One outgoing request of the game's own services and, after completion, its result. Built with
// chained setters:
//
//   auto req = WebRequest::Create("/api/v1/goods", "GET");
//   req->SetIndicator(true).SetCallBack(handler);
//   client.PrepareWebRequest(req);
//
// Keys and values of SetArgs / SetArgs2 are appended unchanged, without URL encoding (the
// signature covers the query text exactly as sent): callers pass only URL-safe values (decimal
// numbers, URL-safe Base64, lower-case names and commas).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Sequence.h"

namespace Engine {
class HttpRequest;
}

namespace Network::HttpClient {

class WebRequest;
// What a request that keeps failing does after its automatic retries.
enum class RetryPrompt { Dialog, Report };
using WebRequestPtr = std::shared_ptr<WebRequest>;
// (transport code, request); the request's response holds the answer.
using WebCallback = std::function<void(int code, WebRequestPtr request)>;

class WebRequest {
 public:
  static WebRequestPtr Create(std::string url, std::string method);
  WebRequest(std::string path, std::string httpMethod) : url(std::move(path)), method(std::move(httpMethod)) {}

  WebRequest& SetUrl(std::string path);
  WebRequest& SetMethod(std::string httpMethod);
  WebRequest& SetCallBack(WebCallback handler);
  WebRequest& SendTo(std::string servicePrefix);
  // Ignored when the text is empty.
  WebRequest& SetBody(std::string text);
  // When body is not empty, the request uploads its UTF-8 bytes.
  WebRequest& SetUploadWithBody();
  WebRequest& SetArgs(const std::string& key, const std::string& value);
  WebRequest& SetArgs2(const std::string& key, const std::string& value);
  // Recorded (replayed on retry) and sent.
  WebRequest& SetRequestHeader(std::string name, std::string value);
  // Sent with this request only (authentication headers, recomputed on a retry).
  WebRequest& SetRequestHeader2(std::string name, std::string value);
  WebRequest& SetIndicator(bool flag);
  WebRequest& SetRetry(bool retry, bool cancelable, int autoRetryTime);
  // Once the automatic retries are spent: Dialog asks the player through the retry dialog,
  // Report hands the failure to the handler (for callers that settle a failure themselves).
  WebRequest& SetRetryPrompt(RetryPrompt prompt);
  WebRequest& SetTimeout(float seconds);

  std::string prefix;
  std::string url;
  std::string method;
  std::string args;
  std::string args2;
  std::optional<std::string> body;
  bool uploadBody = false;
  // The bytes actually uploaded (the body, or its encrypted form for the encrypted client).
  std::optional<std::string> uploadBytes;
  std::vector<std::pair<std::string, std::string>> header;
  std::vector<std::pair<std::string, std::string>> header2;
  // After completion: the answer text (JSON services) or bytes (resources).
  std::string response;
  bool bIndicator = false;
  bool bRetry = false;
  int bAutoRetryTime = 0;
  bool bCancelable = false;
  RetryPrompt retryPrompt = RetryPrompt::Dialog;
  float timeout = 0;
  // Not idempotent: sent on a connection of its own (see Engine::HttpRequest::SetFreshConnection).
  bool freshConnection = false;
  int64_t sendTime = 0;
  int64_t costTime = 0;
  WebCallback callback;

  // Exchange state, kept by BaseHttpClient.
  std::shared_ptr<Engine::HttpRequest> request;
  long statusCode = 0;
  std::string rawBody;      // the body bytes as received
  bool timedOut = false;    // the transport's time-out ended it (RespCode 1)
  bool superseded = false;  // a retry (or the retry dialog) takes over this failure
  bool awaitingDialog = false;
  bool handled = false;  // HandleResp has run for this request
  int attempt = 1;       // 1 for the first send, +1 per retry

  // The URL as sent: prefix + url + query (args, then args2).
  std::string ComposeUrl() const;
  // args, "&" when args is not empty, args2: the query text the signature covers.
  std::string Query() const;
};

}  // namespace Network::HttpClient
