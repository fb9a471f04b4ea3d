// The stand-in's check of a request head before the HTTP library sees it. The library answers
// what it refuses itself in HTML, sends some refusals twice (a negative Content-Length) and holds
// a connection that can never become a request until its idle time-out; every connection's head
// is therefore read first (without taking it off the socket) and judged here: a head that cannot
// be, or can no longer become, a well-formed HTTP/1.x request is refused at once with the
// stand-in's JSON answer; a well-formed one goes on to the library untouched. The gate sees the
// first head of a connection; the library reads the later heads of one kept open.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Services {

struct HeadVerdict {
  enum class Kind { Incomplete, Pass, Refuse };
  Kind kind = Kind::Incomplete;
  int status = 0;       // for Refuse
  std::string message;  // for Refuse
  std::string method;   // what was read of the request line, for the log
  std::string target;
};

// The largest head taken (request line and headers); a longer one is refused with 431.
inline constexpr size_t kMaxRequestHead = 16 * 1024;

// Judges the bytes received so far on a new connection. Incomplete: nothing wrong yet and the
// head has not ended (the caller refuses one past kMaxRequestHead). Pass: a complete head that the
// library may read. Refuse: the status and reason to answer with. A declared Content-Length over
// bodyLimit is refused (413), as is any Content-Length that is not plain digits (400) and a
// chunked body (411: the library would answer its broken framing in HTML).
HeadVerdict CheckRequestHead(std::string_view received, size_t bodyLimit);

// The reason phrase of a status the stand-in answers with.
const char* ReasonPhrase(int status);

}  // namespace Services
