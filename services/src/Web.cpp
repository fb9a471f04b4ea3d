/*
 * Decodes the text of a request and finds its answer in a table keyed by exact method and path.
 * Router::Handle asks the pre-routing hook first, looks up the route only if that hook did not
 * answer, and then passes the result to the logger; Refuse skips both steps but logs the same way.
 * Neither takes a lock, so the routes and hooks must be in place before several threads call them,
 * and the refusal hook must be set because it is called without a check.
 */
#include "Web.h"

#include <cctype>
#include <cstdio>
#include <exception>

namespace Services::Web {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool Request::has_param(const std::string& name) const {
  for (const auto& [k, v] : params)
    if (k == name) return true;
  return false;
}

std::string Request::get_param_value(const std::string& name) const {
  for (const auto& [k, v] : params)
    if (k == name) return v;
  return {};
}

std::string Request::get_header_value(const std::string& name) const {
  auto it = headers.find(Lower(name));
  return it == headers.end() ? std::string() : it->second;
}

void Router::Handle(const Request& req, Response& res) const {
  try {
    if (!(preRouting_ && preRouting_(req, res))) {
      auto it = routes_.find({req.method, req.path});
      if (it == routes_.end())
        refusal_(res, 404, "no such path");
      else
        it->second(req, res);
    }
  } catch (const std::exception&) {
    // Starts from a fresh answer, so a body, type or drop flag set before the throw does not leak
    // into the 500.
    res = Response{};
    refusal_(res, 500, "internal error");
  }
  if (logger_) logger_(req, res);
}

void Router::Refuse(const Request& req, Response& res, int status, const std::string& message) const {
  refusal_(res, status, message);
  if (logger_) logger_(req, res);
}

std::string DecodeUrl(const std::string& text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Both hex digits must lie inside the text: "%41" becomes "A", while a trailing "%4" is copied
    // as it stands.
    if (c == '%' && i + 2 < text.size()) {
      int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(plusIsSpace && c == '+' ? ' ' : c);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> ParseQuery(const std::string& query) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    std::string part = query.substr(start, end - start);
    if (!part.empty()) {
      // Splits before decoding, so escaped separators stay data: "a=b%26c" gives the name "a" and
      // the value "b&c". Only the first '=' splits, and a part without one gets an empty value.
      size_t eq = part.find('=');
      std::string name = part.substr(0, eq);
      std::string value = eq == std::string::npos ? std::string() : part.substr(eq + 1);
      out.emplace_back(DecodeUrl(name, true), DecodeUrl(value, true));
    }
    start = end + 1;
  }
  return out;
}

std::string EscapeForLog(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '\\') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace Services::Web
