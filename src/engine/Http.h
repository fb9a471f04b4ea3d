// The platform's HTTP client, on libcurl's multi interface.
//
// A request is built (URL, method, headers, byte body), sent, and completes later: transfers
// progress inside libcurl whenever the frame poller runs (once per frame on the current runtime),
// and the completion handler runs there, on the main thread, never blocking a frame. Downloads go
// to memory. Abort() ends a transfer without calling its handler.
//
//   auto req = Engine::HttpRequest::Create("http://127.0.0.1:18780/health", "GET");
//   req->Send([](Engine::HttpRequest& r) { if (!r.IsNetworkError()) Use(r.Data()); });
//
// Nothing here throws; a request that cannot even be started (bad URL, out of handles) completes
// with a network error on the next poll.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
 public:
  using Completion = std::function<void(HttpRequest&)>;

  // method is "GET" or "POST" (any other token is sent as a custom method).
  static std::shared_ptr<HttpRequest> Create(std::string url, std::string method);
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // Before Send. Setting a header name twice sends both lines.
  void SetRequestHeader(std::string name, std::string value);
  // The body bytes are copied into the transfer (they need not outlive the call).
  void SetBody(std::string bytes);
  // A limit on the whole exchange (connect + transfer) in seconds of wall time, also when frames
  // run on a virtual clock; 0 = none. A transfer that reaches it completes as a network error
  // with IsTimedOut().
  void SetTransportTimeout(double seconds) { transportTimeout_ = seconds; }
  // Sends on a connection of its own, closed afterwards. For requests that must not run twice:
  // on a reused connection that the server closed meanwhile, libcurl sends the request again by
  // itself, and the first copy may already have reached the server.
  void SetFreshConnection(bool fresh) { freshConnection_ = fresh; }

  // Starts the transfer; done runs once on a later frame poll unless the request is aborted.
  // Must run on the main thread with a current runtime (or with Http::Poll() called by hand).
  void Send(Completion done);
  // Stops the transfer; its handler is dropped. Safe when not sent or already done.
  void Abort();

  const std::string& Url() const { return url_; }
  const std::string& Method() const { return method_; }
  bool IsSent() const { return sent_; }
  bool IsDone() const { return done_; }
  bool IsAborted() const { return aborted_; }
  // After completion: the HTTP status (0 when no exchange happened), the downloaded bytes, and
  // the two flags: no exchange at all (connection refused, DNS, reset), or a status >= 400.
  long ResponseCode() const { return status_; }
  const std::string& Data() const { return data_; }
  bool IsNetworkError() const { return networkError_; }
  bool IsHttpError() const { return status_ >= 400; }
  // The network error was the transport time-out.
  bool IsTimedOut() const { return timedOut_; }
  // libcurl's description of a network error (empty otherwise).
  const std::string& Error() const { return error_; }

  struct Impl;

 private:
  HttpRequest(std::string url, std::string method);
  friend struct HttpMulti;

  std::string url_;
  std::string method_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::string body_;
  bool hasBody_ = false;
  double transportTimeout_ = 0;
  bool freshConnection_ = false;
  bool timedOut_ = false;
  Completion doneHandler_;
  bool sent_ = false;
  bool done_ = false;
  bool aborted_ = false;
  long status_ = 0;
  bool networkError_ = false;
  std::string error_;
  std::string data_;
  std::unique_ptr<Impl> impl_;
};

namespace Http {
// Drives every transfer and delivers completions. Registered as a frame poller of the current
// runtime on the first Send; call it yourself only when running without a runtime.
void Poll();
// Transfers sent and not yet completed or aborted.
int ActiveTransfers();
// Sleeps up to ms milliseconds or until some transfer has work (for loops that drive requests
// without frames to spare, such as benchmarks). Returns at once when nothing is in flight.
void Wait(int ms);
}  // namespace Http

}  // namespace Engine
