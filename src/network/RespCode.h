// Transport outcome of one exchange, as handed to HandleResp and to callbacks. The integers are
// what travels.
#pragma once

namespace Network::HttpClient {

enum class RespCode : int {
  Success = 0,       // HTTP status 200
  Timeout = 1,       // the request's own time-out fired before completion
  NetworkError = 2,  // no HTTP exchange (connection refused, DNS, reset)
  HttpError = 3,     // an HTTP error status (400 and above)
  OtherStatus = 5,   // any other status that is not 200
};

constexpr int ToInt(RespCode c) { return static_cast<int>(c); }

}  // namespace Network::HttpClient
