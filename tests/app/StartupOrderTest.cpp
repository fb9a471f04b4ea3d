// The start-up order seen from the wire: a returning player's game, started as a player would
// start it, sends the user-asset service the desktop host's device information in every request,
// never the built-in sample's (a client made before the host interfaces keeps the sample's for
// the whole run). The service is a small peer of this test that records each request and answers
// 503, so the game keeps asking.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "economy/CommonPrefsMgr.h"
#include "engine/Crypto.h"
#include "engine/Store.h"
#include "network/ServicesProcess.h"

namespace {

// Accepts on a free loopback port; records "METHOD target" of every request and answers each with
// a JSON 503 on a closed connection.
class RecordingPeer {
 public:
  RecordingPeer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 64);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~RecordingPeer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      timeval timeout{2, 0};
      ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
      std::string in;
      char buffer[4096];
      ssize_t n;
      while (in.find("\r\n\r\n") == std::string::npos && (n = ::recv(c, buffer, sizeof buffer, 0)) > 0)
        in.append(buffer, static_cast<size_t>(n));
      // The body (a POST's) is read too, so the answer does not reset the connection under it.
      size_t head = in.find("\r\n\r\n");
      size_t length = 0;
      if (auto at = in.find("Content-Length: "); at != std::string::npos && at < head)
        length = std::stoul(in.substr(at + 16));
      while (head != std::string::npos && in.size() < head + 4 + length &&
             (n = ::recv(c, buffer, sizeof buffer, 0)) > 0)
        in.append(buffer, static_cast<size_t>(n));
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(in.substr(0, in.find(" HTTP/")));
      }
      const std::string body = R"({"code":503,"error":"down for the test"})";
      const std::string answer =
          "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nContent-Length: " +
          std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
      ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
      ::close(c);
    }
  }
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
};

// The device information a user-asset request carries in its "device" parameter.
nlohmann::json DeviceOf(const std::string& request) {
  auto at = request.find("device=");
  if (at == std::string::npos) return nullptr;
  std::string token = request.substr(at + 7, request.find('&', at) - at - 7);
  for (char& ch : token) ch = ch == '-' ? '+' : ch == '_' ? '/' : ch;
  while (token.size() % 4 != 0) token.push_back('=');
  auto text = Engine::Crypto::Base64Decode(token);
  return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
}

}  // namespace

TEST(StartupOrder, EveryUserAssetRequestOfAReturningPlayerCarriesTheHostsDeviceInformation) {
  NetTest::TempDir profile;
  {
    // A returning player: the host named them on an earlier run.
    Engine::Store store(profile.Path());
    Common::CommonPrefsMgr::Instance().SetStore(&store);
    Common::CommonPrefsMgr::Instance().SetLotteryServiceUserId("returning-player-7");
    Common::CommonPrefsMgr::Instance().SetStore(nullptr);
  }
  RecordingPeer peer;
  const std::string cmd = std::string(BV_BINARY_DIR) + "/brightvale --headless --giftcard on --seconds 20 --profile " +
                          profile.Path().string() + " --services " + peer.Origin() + " >" +
                          (profile.Path() / "game.log").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  auto gameLog = [&] {
    std::ifstream in(profile.Path() / "game.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  };

  int userAssetRequests = 0;
  for (const std::string& request : peer.Requests()) {
    if (request.find(" /api/v1/") == std::string::npos && request.find(" /api/v2/") == std::string::npos) continue;
    ++userAssetRequests;
    nlohmann::json device = DeviceOf(request);
    ASSERT_TRUE(device.is_object()) << request;
    EXPECT_EQ(device.value("did", ""), "returning-player-7") << request;
    EXPECT_EQ(device.value("channel", ""), "desktop") << "the built-in sample's device information:\n" << device;
    EXPECT_EQ(device.value("net_type", ""), "LAN") << device;
    EXPECT_NE(device.value("phone_model", ""), "MI 5") << device;
  }
  EXPECT_GE(userAssetRequests, 1) << "the wallet sync of a returning player asks the service\n" << gameLog();
}
