// The stand-in on the wire, below any client: what the HTTP library would refuse itself (in HTML,
// twice, or not at all until its idle time-out) is answered at once, once, in the stand-in's JSON
// {code, error}; a path with a NUL byte is never routed as the path before it; and a request that
// arrives in pieces is never refused for being unfinished.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "RequestHead.h"
#include "network/ServicesProcess.h"

namespace {

// Sends the bytes on a fresh connection and reads until the server closes it; a server that holds
// the connection gives no answer within the 3 s receive time-out.
std::string Exchange(int port, const std::string& request) {
  const int fd = NetTest::ConnectLoopback(port, 3);
  if (fd < 0) return {};
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return out;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(ServicesWire, WhatTheLibraryWouldRefuseIsAnsweredAtOnceOnceAndInJson) {
  NetTest::ServicesProcess services;
  ASSERT_TRUE(services.Running());
  struct Case {
    const char* name;
    std::string request;
    int status;
    const char* error;
  };
  const Case cases[] = {
      {"negative length", "POST /api/v2/user HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n", 400,
       "malformed Content-Length"},
      {"length with a sign", "POST /api/v2/user HTTP/1.1\r\nHost: x\r\nContent-Length: +5\r\n\r\nabcde", 400,
       "malformed Content-Length"},
      {"two lengths", "POST /api/v2/user HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400,
       "more than one Content-Length"},
      {"length over the limit", "POST /api/v2/user/sync HTTP/1.1\r\nContent-Length: 400000000\r\n\r\n", 413,
       "request body too large"},
      {"unknown coding", "POST /api/v2/user HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 501, "chunked"},
      {"chunked body", "POST /api/v2/user HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", 411,
       "Content-Length"},
      {"broken chunk framing", "POST /api/v2/user HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nZZ\r\nabc", 411,
       "Content-Length"},
      {"NUL in a health path", "GET /health%00x HTTP/1.1\r\nHost: x\r\n\r\n", 400, "NUL byte"},
      {"NUL in a service path", "GET /api/v2/user%00junk HTTP/1.1\r\nHost: x\r\n\r\n", 400, "NUL byte"},
      {"garbage line", "GARBAGE\r\n", 400, "malformed request line"},
      {"garbage head", "GARBAGE\r\n\r\n", 400, "malformed request line"},
      {"two words", "hello world\r\n\r\n", 400, "malformed request line"},
      {"binary (a TLS hello)", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11), 400,
       "malformed request line"},
      {"no version", "GET /health\r\n\r\n", 400, "malformed request line"},
      {"other version", "GET /health HTTP/2.0\r\nHost: x\r\n\r\n", 505, "HTTP/1.0 and HTTP/1.1"},
      {"folded header", "GET /health HTTP/1.1\r\nHost: x\r\n  folded\r\n\r\n", 400, "folded"},
      {"header without a colon", "GET /health HTTP/1.1\r\nHost x\r\n\r\n", 400, "malformed header line"},
      {"head too large", "GET /health HTTP/1.1\r\nX-Big: " + std::string(20000, 'a') + "\r\n\r\n", 431,
       "request head too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string answer = Exchange(services.Port(), c.request);
    ASSERT_EQ(answer.rfind("HTTP/1.1 " + std::to_string(c.status) + " ", 0), 0u) << answer;
    EXPECT_EQ(Count(answer, "Content-Length:"), 1u) << "one answer: " << answer;
    auto header = answer.find("\r\n\r\n");
    ASSERT_NE(header, std::string::npos) << answer;
    EXPECT_NE(answer.substr(0, header).find("Content-Type: application/json"), std::string::npos) << answer;
    auto body = nlohmann::json::parse(answer.substr(header + 4), nullptr, false);
    ASSERT_TRUE(body.is_object()) << answer;
    EXPECT_EQ(body.value("code", 0), c.status) << answer;
    EXPECT_NE(body.value("error", "").find(c.error), std::string::npos) << answer;
  }
  // The well-formed ones still reach their routes.
  std::string health = Exchange(services.Port(), "GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(health.rfind("HTTP/1.1 200 ", 0), 0u) << health;
  std::string old = Exchange(services.Port(), "GET /health HTTP/1.0\r\n\r\n");
  EXPECT_EQ(old.rfind("HTTP/1.1 200 ", 0), 0u) << old;
  std::string unknown = Exchange(services.Port(), "GET /nowhere HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(unknown.rfind("HTTP/1.1 404 ", 0), 0u) << unknown;
  services.Stop();
  EXPECT_NE(services.LogText().find("GET /health\\x00x 400"), std::string::npos) << services.LogText();
}

TEST(ServicesWire, EveryUnfinishedPieceOfAGoodRequestWaitsForTheRest) {
  const std::string good =
      "POST /api/v2/user/sync?api_key=k&device=abc-_&timestamp=1 HTTP/1.1\r\nHost: 127.0.0.1:18780\r\n"
      "Content-Type: application/json\r\nAuthorization: x_y-z\r\nContent-Length: 2\r\n\r\n";
  for (size_t n = 0; n < good.size(); ++n) {
    auto v = Services::CheckRequestHead(good.substr(0, n), 64 * 1024);
    ASSERT_EQ(v.kind, Services::HeadVerdict::Kind::Incomplete) << n << ": " << v.message;
  }
  EXPECT_EQ(Services::CheckRequestHead(good, 64 * 1024).kind, Services::HeadVerdict::Kind::Pass);
  // Bare line feeds, as some clients send them, are taken too.
  EXPECT_EQ(Services::CheckRequestHead("GET /health HTTP/1.1\nHost: x\n\n", 1).kind, Services::HeadVerdict::Kind::Pass);
}

// A connection stays open while its client asks (HTTP/1.1 by default, HTTP/1.0 with keep-alive)
// and closes after the answer to a request that says close, or after a refusal.
TEST(ServicesWire, AConnectionStaysOpenWhileTheClientAsks) {
  NetTest::ServicesProcess services;
  ASSERT_TRUE(services.Running());
  // One answer read by its Content-Length; "" when none came within the receive time-out.
  auto answerOn = [](int fd, const std::string& request) {
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string out;
    char buf[4096];
    while (true) {
      const auto head = out.find("\r\n\r\n");
      if (head != std::string::npos) {
        const auto at = out.find("Content-Length: ");
        const size_t length = at == std::string::npos ? 0 : std::stoul(out.substr(at + 16));
        if (out.size() >= head + 4 + length) return out;
      }
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return std::string();
      out.append(buf, static_cast<size_t>(n));
    }
  };
  auto closedAfter = [](int fd) {
    char c;
    return ::recv(fd, &c, 1, 0) == 0;
  };
  struct Case {
    const char* name;
    std::vector<std::string> kept;  // answered on the same connection, which stays open
    std::string last;               // answered, then the connection closes
    int lastStatus;
  };
  const Case cases[] = {
      {"HTTP/1.1",
       {"GET /health HTTP/1.1\r\nHost: x\r\n\r\n", "GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET /health HTTP/1.1\r\nHost: x\r\n\r\n"},
       "GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
       200},
      {"HTTP/1.0 keep-alive",
       {"GET /health HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"},
       "GET /health HTTP/1.0\r\n\r\n",
       200},
      {"a refusal before the body",
       {"GET /health HTTP/1.1\r\nHost: x\r\n\r\n"},
       "POST /api/v2/user/sync HTTP/1.1\r\nHost: x\r\nContent-Encoding: gzip\r\nContent-Length: 4\r\n\r\nabcd",
       415},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = NetTest::ConnectLoopback(services.Port(), 3);
    ASSERT_GE(fd, 0);
    for (const auto& request : c.kept) {
      const std::string answer = answerOn(fd, request);
      EXPECT_EQ(answer.rfind("HTTP/1.1 ", 0), 0u) << request;
      EXPECT_EQ(answer.find("Connection: close"), std::string::npos) << answer;
    }
    const std::string answer = answerOn(fd, c.last);
    EXPECT_EQ(answer.rfind("HTTP/1.1 " + std::to_string(c.lastStatus) + " ", 0), 0u) << answer;
    EXPECT_TRUE(closedAfter(fd)) << "the connection stayed open after: " << c.last;
    ::close(fd);
  }
}
