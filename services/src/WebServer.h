// The stand-in's HTTP transport, on libmicrohttpd: one event thread watches every connection
// (epoll), so idle and slow clients cost a socket and a little memory, never a thread; the
// routes run on a small pool of workers while their connection is suspended. In front of it a
// gate (one more epoll thread) accepts each connection and reads its request head without taking
// it off the socket: a head that is not, and cannot become, a well-formed HTTP/1.x request is
// answered at once with the stand-in's JSON (RequestHead.h), since the library would answer in
// HTML, twice, or only close it at its idle time-out; a good one is handed to the library. A
// connection stays open when its client asks (HTTP/1.1 keep-alive); its later heads are read by
// the library, so a client that sends a broken head after a good one on the same connection gets
// the library's own refusal. Request bodies are bounded here, before any route or
// authentication: a declared length over the limit is refused at once with 413, a chunked body
// with 411 (every client sends its length; the library's chunk decoder answers in HTML), and
// compressed bodies are refused with 415 (the stand-in never inflates what a client sends).
#pragma once

#include <memory>
#include <string>

#include "Web.h"

namespace Services {

struct WebServerOptions {
  size_t bodyLimit = 64 * 1024;  // bytes of request body, after chunked decoding
  unsigned connectionLimit = 8192;
  unsigned idleTimeoutSeconds = 10;  // a connection with nothing happening is closed
  int workers = 16;                  // threads that run the routes
};

class WebServer {
 public:
  WebServer(const Web::Router& router, WebServerOptions options);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Listens on host:port (0 = any free port); false with Error() when that fails.
  bool Bind(const std::string& host, int port);
  int Port() const { return port_; }
  // Serves until Stop(); false when the server could not start.
  bool Run();
  // Ends Run() (from any thread, also before Run started).
  void Stop();
  const std::string& Error() const { return error_; }

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  std::string error_;
};

}  // namespace Services
