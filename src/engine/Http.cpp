#include "engine/Http.h"

#include <curl/curl.h>

#include <map>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace Engine {

struct HttpRequest::Impl {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;  // kept alive for the whole transfer
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

}  // namespace

// The one multi handle of the process. Requests in flight are held here (shared) so that a
// caller dropping its pointer does not end a transfer under libcurl's feet.
struct HttpMulti {
  CURLM* multi = nullptr;
  std::map<CURL*, std::shared_ptr<HttpRequest>> active;
  // Requests that failed before reaching libcurl; completed on the next poll.
  std::vector<std::shared_ptr<HttpRequest>> failedToStart;
  // The poller lives in the runtime's table; the token's death tells us the runtime is gone.
  std::weak_ptr<int> pollerToken;

  HttpMulti() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, 128L);
  }
  ~HttpMulti() {
    for (auto& [easy, req] : active) {
      curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
      curl_slist_free_all(req->impl_->headers);
      req->impl_.reset();
      // A completion often holds its caller's request, which holds this one: let both go.
      req->doneHandler_ = nullptr;
    }
    for (auto& req : failedToStart) req->doneHandler_ = nullptr;
    failedToStart.clear();
    active.clear();
    curl_multi_cleanup(multi);
  }

  static HttpMulti& Get() {
    static HttpMulti instance;
    return instance;
  }

  void EnsurePoller() {
    if (!pollerToken.expired()) return;
    Runtime* rt = Runtime::Current();
    if (!rt) return;  // the caller polls by hand
    auto token = std::make_shared<int>(0);
    pollerToken = token;
    rt->AddFramePoller([token] { Http::Poll(); });
  }

  void Start(const std::shared_ptr<HttpRequest>& req) {
    auto impl = std::make_unique<HttpRequest::Impl>();
    CURL* easy = curl_easy_init();
    if (!easy) {
      req->error_ = "could not create a transfer";
      failedToStart.push_back(req);
      return;
    }
    impl->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, req->url_.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &req->data_);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, impl->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    // Servers drop idle keep-alive connections (the stand-in after 5 s); never reuse one idle
    // that long, so a request cannot race the server's close and fail for nothing.
    curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, 4L);
    if (req->freshConnection_) {
      curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
      curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    }
    if (req->transportTimeout_ > 0)
      curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(req->transportTimeout_ * 1000));
    if (req->method_ == "POST") {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      // COPYPOSTFIELDS: libcurl keeps its own copy, so the body cannot dangle.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req->body_.size()));
      curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, req->body_.c_str());
    } else if (req->method_ != "GET") {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, req->method_.c_str());
      if (req->hasBody_) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req->body_.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, req->body_.c_str());
      }
    }
    for (auto& [name, value] : req->headers_)
      impl->headers = curl_slist_append(impl->headers, (name + ": " + value).c_str());
    // libcurl would otherwise add "Expect: 100-continue" to larger POSTs and wait for it.
    impl->headers = curl_slist_append(impl->headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, impl->headers);
    req->impl_ = std::move(impl);
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
      req->error_ = "could not start the transfer";
      failedToStart.push_back(req);
      return;
    }
    active[easy] = req;
  }

  void Remove(HttpRequest& req) {
    if (!req.impl_) return;
    CURL* easy = req.impl_->easy;
    auto it = active.find(easy);
    std::shared_ptr<HttpRequest> keep;
    if (it != active.end()) {
      keep = it->second;  // req must outlive the clean-up below
      curl_multi_remove_handle(multi, easy);
      active.erase(it);
    }
    curl_easy_cleanup(easy);
    curl_slist_free_all(req.impl_->headers);
    req.impl_.reset();
  }

  void Poll() {
    int running = 0;
    curl_multi_perform(multi, &running);
    std::vector<std::shared_ptr<HttpRequest>> finished;
    for (auto& req : failedToStart) {
      req->networkError_ = true;
      finished.push_back(req);
    }
    failedToStart.clear();
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = active.find(msg->easy_handle);
      if (it == active.end()) continue;
      std::shared_ptr<HttpRequest> req = it->second;
      CURLcode result = msg->data.result;
      if (result == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
        req->status_ = status;
      } else {
        req->networkError_ = true;
        req->timedOut_ = result == CURLE_OPERATION_TIMEDOUT;
        req->error_ = req->impl_->errorBuffer[0] ? req->impl_->errorBuffer : curl_easy_strerror(result);
      }
      Remove(*req);
      finished.push_back(std::move(req));
    }
    // Handlers run after the bookkeeping so that they may send new requests freely.
    for (auto& req : finished) {
      req->done_ = true;
      auto handler = std::move(req->doneHandler_);
      req->doneHandler_ = nullptr;
      if (handler && !req->aborted_) handler(*req);
    }
  }
};

HttpRequest::HttpRequest(std::string url, std::string method) : url_(std::move(url)), method_(std::move(method)) {}

HttpRequest::~HttpRequest() {
  if (impl_) {
    curl_easy_cleanup(impl_->easy);
    curl_slist_free_all(impl_->headers);
  }
}

std::shared_ptr<HttpRequest> HttpRequest::Create(std::string url, std::string method) {
  return std::shared_ptr<HttpRequest>(new HttpRequest(std::move(url), std::move(method)));
}

void HttpRequest::SetRequestHeader(std::string name, std::string value) {
  headers_.emplace_back(std::move(name), std::move(value));
}

void HttpRequest::SetBody(std::string bytes) {
  body_ = std::move(bytes);
  hasBody_ = true;
}

void HttpRequest::Send(Completion done) {
  if (sent_) {
    Log::Warning("HttpRequest: sent twice, ignored: " + url_);
    return;
  }
  sent_ = true;
  doneHandler_ = std::move(done);
  HttpMulti& m = HttpMulti::Get();
  m.EnsurePoller();
  m.Start(shared_from_this());
}

void HttpRequest::Abort() {
  if (!sent_ || done_ || aborted_) return;
  aborted_ = true;
  doneHandler_ = nullptr;
  HttpMulti::Get().Remove(*this);
}

namespace Http {

void Poll() { HttpMulti::Get().Poll(); }

int ActiveTransfers() {
  auto& m = HttpMulti::Get();
  return static_cast<int>(m.active.size() + m.failedToStart.size());
}

void Wait(int ms) {
  auto& m = HttpMulti::Get();
  if (m.active.empty()) return;
  int fds = 0;
  curl_multi_poll(m.multi, nullptr, 0, ms, &fds);
}

}  // namespace Http

}  // namespace Engine
