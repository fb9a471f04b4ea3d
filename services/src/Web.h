// The stand-in's view of an HTTP exchange, apart from the server that carries it: a request as
// the routes read it, the answer they write, and the table of routes. WebServer carries these
// over the network; the routes (signing, ledger, documents) never see the transport.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Services::Web {

struct Request {
  std::string method;  // "GET", "POST", ...
  std::string path;    // percent-decoded path, without the query
  std::string target;  // the request target exactly as sent (path and query)
  std::string body;
  std::vector<std::pair<std::string, std::string>> params;  // decoded query, in order
  std::map<std::string, std::string> headers;               // names in lower case

  bool has_param(const std::string& name) const;
  // The first value of the query parameter, or "".
  std::string get_param_value(const std::string& name) const;
  // The header's value (name in any case), or "".
  std::string get_header_value(const std::string& name) const;
};

struct Response {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain";
  // Send the status line and headers, then close the connection before the body (a fault).
  bool drop = false;

  void set_content(std::string text, std::string type) {
    body = std::move(text);
    contentType = std::move(type);
  }
};

using Handler = std::function<void(const Request&, Response&)>;

class Router {
 public:
  void Get(std::string path, Handler handler) { routes_[{"GET", std::move(path)}] = std::move(handler); }
  void Post(std::string path, Handler handler) { routes_[{"POST", std::move(path)}] = std::move(handler); }
  // Runs before routing; answers true when it wrote the whole answer itself.
  void SetPreRouting(std::function<bool(const Request&, Response&)> f) { preRouting_ = std::move(f); }
  // Called with the status of an answer the router made itself (no route, an exception).
  void SetRefusal(std::function<void(Response&, int status, const std::string& message)> f) { refusal_ = std::move(f); }
  void SetLogger(std::function<void(const Request&, const Response&)> f) { logger_ = std::move(f); }

  // Answers one request: pre-routing, then the route of its method and path; never throws.
  void Handle(const Request& req, Response& res) const;
  // The answer to a request the transport refused before routing (body too large, say).
  void Refuse(const Request& req, Response& res, int status, const std::string& message) const;

 private:
  std::map<std::pair<std::string, std::string>, Handler> routes_;
  std::function<bool(const Request&, Response&)> preRouting_;
  std::function<void(Response&, int, const std::string&)> refusal_;
  std::function<void(const Request&, const Response&)> logger_;
};

// Decodes %XX escapes (and '+' as a space when plusIsSpace); malformed escapes stay as written.
std::string DecodeUrl(const std::string& text, bool plusIsSpace);
// The query part of a target as ordered name/value pairs.
std::vector<std::pair<std::string, std::string>> ParseQuery(const std::string& query);
// Text safe for one log line: control bytes, DEL and backslash are written as \xNN, so a request
// path cannot end a line or forge another.
std::string EscapeForLog(const std::string& text);

}  // namespace Services::Web
