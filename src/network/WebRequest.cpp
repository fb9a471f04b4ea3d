/*
 * Collects the parts of an HTTP request through chained setters and composes its URL and query
 * text. Arguments gather in two separate lists, which ComposeUrl and Query join with args ahead of
 * args2.
 */
#include "network/WebRequest.h"

namespace Network::HttpClient {

namespace {
// "a=1" followed by key b and value 2 becomes "a=1&b=2". A repeated key is added again, not
// replaced.
void Append(std::string& list, const std::string& key, const std::string& value) {
  if (!list.empty()) list += '&';
  list += key;
  list += '=';
  list += value;
}
}  // namespace

WebRequestPtr WebRequest::Create(std::string path, std::string httpMethod) {
  return std::make_shared<WebRequest>(std::move(path), std::move(httpMethod));
}

WebRequest& WebRequest::SetUrl(std::string path) {
  url = std::move(path);
  return *this;
}
WebRequest& WebRequest::SetMethod(std::string httpMethod) {
  method = std::move(httpMethod);
  return *this;
}
WebRequest& WebRequest::SetCallBack(WebCallback handler) {
  callback = std::move(handler);
  return *this;
}
WebRequest& WebRequest::SendTo(std::string servicePrefix) {
  prefix = std::move(servicePrefix);
  return *this;
}
WebRequest& WebRequest::SetBody(std::string text) {
  // Empty text leaves an earlier body in place.
  if (!text.empty()) body = std::move(text);
  return *this;
}
// Copies the body as it stands, so it has to follow SetBody; a body set later is not uploaded
// until this is called again. Without a body it changes nothing.
WebRequest& WebRequest::SetUploadWithBody() {
  if (body && !body->empty()) {
    uploadBody = true;
    uploadBytes = *body;
  }
  return *this;
}
WebRequest& WebRequest::SetArgs(const std::string& key, const std::string& value) {
  Append(args, key, value);
  return *this;
}
WebRequest& WebRequest::SetArgs2(const std::string& key, const std::string& value) {
  Append(args2, key, value);
  return *this;
}
WebRequest& WebRequest::SetRequestHeader(std::string name, std::string value) {
  header.emplace_back(std::move(name), std::move(value));
  return *this;
}
WebRequest& WebRequest::SetRequestHeader2(std::string name, std::string value) {
  header2.emplace_back(std::move(name), std::move(value));
  return *this;
}
WebRequest& WebRequest::SetIndicator(bool flag) {
  bIndicator = flag;
  return *this;
}
WebRequest& WebRequest::SetRetry(bool retry, bool cancelable, int autoRetryTime) {
  bRetry = retry;
  bCancelable = cancelable;
  bAutoRetryTime = autoRetryTime;
  return *this;
}
WebRequest& WebRequest::SetRetryPrompt(RetryPrompt prompt) {
  retryPrompt = prompt;
  return *this;
}
WebRequest& WebRequest::SetTimeout(float seconds) {
  timeout = seconds;
  return *this;
}

std::string WebRequest::ComposeUrl() const {
  std::string out = prefix + url;
  if (!args.empty()) out += "?" + args;
  // Only the first list present gets the "?": "a=1" and "b=2" give "?a=1&b=2", and args2 alone
  // gives "?b=2".
  if (!args2.empty()) out += (args.empty() ? "?" : "&") + args2;
  return out;
}

// When args2 is filled, this equals what ComposeUrl puts after the "?". The signature relies on
// that match, so change the order or the separator in both places together.
std::string WebRequest::Query() const { return args + (args.empty() ? "" : "&") + args2; }

}  // namespace Network::HttpClient
