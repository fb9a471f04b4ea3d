/*
 * Judges a growing prefix of an HTTP/1.x head in one forward pass. CheckRequestHead keeps nothing
 * between calls, so it takes the bytes from the very first one each time and parses them again.
 * Running out of input returns the default Incomplete verdict, the first broken rule returns
 * Refuse, and Pass is reached only past the empty line that ends the headers. The small helpers
 * classify and normalise header text for it, and ReasonPhrase turns a status into words.
 */
#include "RequestHead.h"

#include <cctype>

namespace Services {
namespace {

bool IsTokenChar(unsigned char c) {
  if (std::isalnum(c)) return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
      return true;
  }
  return false;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The result is a view into the caller's buffer. Dropping '\r' at the back matters because a
// header value is cut at '\n' and still carries the '\r' of its CRLF.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

const char* ReasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    case 408:
      return "Request Timeout";
    case 411:
      return "Length Required";
    case 413:
      return "Content Too Large";
    case 415:
      return "Unsupported Media Type";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
  }
  // A status outside the list gets this generic word, so the result is never null.
  return "Error";
}

HeadVerdict CheckRequestHead(std::string_view in, size_t bodyLimit) {
  HeadVerdict v;
  // Fills the shared verdict and returns a copy, so a refusal still carries the method and target
  // read so far.
  auto refuse = [&](int status, std::string message) {
    v.kind = HeadVerdict::Kind::Refuse;
    v.status = status;
    v.message = std::move(message);
    return v;
  };
  const size_t n = in.size();
  size_t i = 0;
  // Request line: METHOD SP target SP HTTP/1.x CRLF. Each part is judged on what has arrived, so
  // bytes that no request starts with (a TLS hello, a stray line) are refused at once.
  while (i < n && std::isupper(static_cast<unsigned char>(in[i])) && i < 16) ++i;
  v.method = std::string(in.substr(0, i));
  if (i == n) return v;
  // The scan stops after 16 letters, so a longer method finds a letter where the space belongs and
  // ends here.
  if (i == 0 || in[i] != ' ') return refuse(400, "malformed request line");
  const size_t targetStart = ++i;
  while (i<n&& static_cast<unsigned char>(in[i])> 0x20 && static_cast<unsigned char>(in[i]) < 0x7F) ++i;
  v.target = std::string(in.substr(targetStart, i - targetStart));
  if (i == n) return v;
  if (in[i] != ' ' || v.target.empty() || (v.target[0] != '/' && v.target != "*"))
    return refuse(400, "malformed request line");
  ++i;
  const std::string_view version = in.substr(i, 8);
  static constexpr std::string_view kHttp = "HTTP/";
  // Compares only as many characters as have arrived: "HTT" still fits, while "HTX" is refused
  // without waiting for the rest.
  if (kHttp.substr(0, std::min(version.size(), kHttp.size())) != version.substr(0, kHttp.size()))
    return refuse(400, "malformed request line");
  if (version.size() > kHttp.size()) {
    const std::string_view rest = version.substr(kHttp.size());
    // The same prefix test for the digits: "1." fits both versions and waits, "2" fits neither and
    // gets 505.
    const bool one = std::string_view("1.1").substr(0, rest.size()) == rest ||
                     std::string_view("1.0").substr(0, rest.size()) == rest;
    if (!one) return refuse(505, "only HTTP/1.0 and HTTP/1.1 are spoken here");
  }
  if (version.size() < 8) return v;
  i += 8;
  auto lineEnd = [&](size_t& at) -> int {  // 1 ended (at moves past it), 0 incomplete, -1 bad
    if (at == n) return 0;
    if (in[at] == '\n') return ++at, 1;
    if (in[at] != '\r') return -1;
    if (at + 1 == n) return 0;
    if (in[at + 1] != '\n') return -1;
    at += 2;
    return 1;
  };
  int ended = lineEnd(i);
  if (ended == 0) return v;
  if (ended < 0) return refuse(400, "malformed request line");

  bool length = false, chunked = false;
  while (true) {
    // Probes with a copy, so i still stands at the start of the line when it turns out to be a
    // header. Here -1 just means that the line is not empty.
    size_t at = i;
    ended = lineEnd(at);
    if (ended == 0) return v;
    if (ended > 0) break;  // the empty line: the head is complete
    if (in[i] == ' ' || in[i] == '\t') return refuse(400, "folded header lines are not accepted");
    const size_t nameStart = i;
    while (i < n && IsTokenChar(static_cast<unsigned char>(in[i]))) ++i;
    if (i == n) return v;
    // A space before the colon also ends the name scan, so "Host : x" is refused.
    if (in[i] != ':' || i == nameStart) return refuse(400, "malformed header line");
    const std::string name = Lower(in.substr(nameStart, i - nameStart));
    const size_t valueStart = ++i;
    while (i < n && in[i] != '\n') {
      const auto c = static_cast<unsigned char>(in[i]);
      if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) return refuse(400, "control character in a header");
      if (c == '\r' && i + 1 < n && in[i + 1] != '\n') return refuse(400, "malformed header line");
      ++i;
    }
    if (i == n) return v;
    const std::string_view value = Trim(in.substr(valueStart, i - valueStart));
    ++i;
    if (name == "content-length") {
      if (length) return refuse(400, "more than one Content-Length");
      length = true;
      // Nineteen digits stay below 2^64, so the sum below cannot overflow.
      if (value.empty() || value.size() > 19 || value.find_first_not_of("0123456789") != std::string_view::npos)
        return refuse(400, "malformed Content-Length");
      unsigned long long declared = 0;
      for (char c : value) declared = declared * 10 + static_cast<unsigned long long>(c - '0');
      // A length equal to the limit passes: with 65536, only 65537 and up are refused, before the
      // remaining headers are read.
      if (declared > bodyLimit) return refuse(413, "request body too large");
    } else if (name == "transfer-encoding") {
      if (Lower(value) != "chunked") return refuse(501, "no transfer coding is accepted (not even chunked)");
      chunked = true;
    }
  }
  // Tested after the loop because the two headers may come in either order, and before the 411
  // below, which would otherwise hide this case.
  if (length && chunked) return refuse(400, "both Content-Length and Transfer-Encoding");
  // The library answers broken chunk framing in HTML, with no hook to answer it otherwise: a body
  // must come with its length, as every client of the services sends it.
  if (chunked) return refuse(411, "a request body needs a Content-Length (chunked bodies are not taken)");
  v.kind = HeadVerdict::Kind::Pass;
  return v;
}

}  // namespace Services
