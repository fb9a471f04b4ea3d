// Starts brightvale-services as a child process on a free loopback port for a test, and the
// small loop helpers the network tests share. The stand-in is the real program the game talks
// to: nothing of the services is mocked in the client tests.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Http.h"
#include "engine/Runtime.h"
#include "network/ServerPrefixCfg.h"

namespace NetTest {

inline std::filesystem::path ServicesBinary() {
  return std::filesystem::path(BV_BINARY_DIR) / "services" / "brightvale-services";
}
inline std::filesystem::path SourceDir() { return BV_TEST_SOURCE_DIR; }

// A fresh temporary directory, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ =
        std::filesystem::temp_directory_path() / ("bv-net-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class ServicesProcess {
 public:
  // extra: more command-line options (faults, currency). port 0 = any free port.
  explicit ServicesProcess(std::vector<std::string> extra = {}, std::filesystem::path db = {}, int port = 0)
      : extra_(std::move(extra)), db_(db.empty() ? dir_.Path() / "services.db" : std::move(db)) {
    Start(port);
  }
  ~ServicesProcess() { Stop(); }
  ServicesProcess(const ServicesProcess&) = delete;
  ServicesProcess& operator=(const ServicesProcess&) = delete;

  int Port() const { return port_; }
  pid_t Pid() const { return pid_; }
  bool Running() const { return pid_ > 0; }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  const std::filesystem::path& Db() const { return db_; }
  std::filesystem::path LogFile() const { return dir_.Path() / "services.log"; }
  std::string LogText() const {
    std::ifstream in(LogFile());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Starts the program and waits for its "listening on" line (which names the port).
  bool Start(int port) {
    int out[2];
    if (pipe(out) != 0) return false;
    std::vector<std::string> args = {ServicesBinary().string(),
                                     "--port",
                                     std::to_string(port),
                                     "--db",
                                     db_.string(),
                                     "--data",
                                     (SourceDir() / "services" / "data").string()};
    args.insert(args.end(), extra_.begin(), extra_.end());
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      int log = open(LogFile().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (log >= 0) dup2(log, 2);
      close(out[0]);
      close(out[1]);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    auto colon = line.rfind(':');
    port_ = colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
    if (port_ <= 0) {
      Kill();
      ADD_FAILURE() << "brightvale-services did not start: " << LogText();
      return false;
    }
    return true;
  }
  // SIGKILL: no clean-up at all, as in a crash.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  bool Restart() { return Start(port_); }

 private:
  TempDir dir_;
  std::vector<std::string> extra_;
  std::filesystem::path db_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// The endpoint rows of the packaged table, pointed at the stand-in's origin.
inline Network::Config::ServerPrefixCfg Row(int key, const std::string& origin) {
  std::ifstream in(SourceDir() / "content" / "Data" / "ServerPrefixCfg.json");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  auto rows = Network::Config::ServerPrefixes::ReadJson(text, "Data/ServerPrefixCfg");
  Network::Config::ServerPrefixCfg row;
  if (rows)
    for (auto& r : *rows)
      if (r.key == key) row = r;
  row.key = key;
  row.prefix = Network::Config::ServerPrefixes::WithOrigin(row.prefix.empty() ? origin : row.prefix, origin);
  return row;
}

// A loopback port held by a socket that is bound and never listens: connections to it are
// refused, and no other test (or program) can take it while it is held.
class ReservedPort {
 public:
  ReservedPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      ADD_FAILURE() << "no loopback port to reserve";
      return;
    }
    port_ = ntohs(addr.sin_port);
  }
  ~ReservedPort() { Release(); }
  ReservedPort(const ReservedPort&) = delete;
  ReservedPort& operator=(const ReservedPort&) = delete;
  int Port() const { return port_; }
  // Lets the port go (just before the test starts a server on it).
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  int port_ = 1;  // nothing may listen on port 1 without root
};

// A TCP connection to 127.0.0.1:port whose reads give up after `receiveSeconds`; -1 when nothing
// listens. For tests that speak to the stand-in byte by byte.
inline int ConnectLoopback(int port, int receiveSeconds) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  timeval timeout{receiveSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  return fd;
}

// A port nothing listens on, held for the whole run.
inline int ClosedPort() {
  static ReservedPort held;
  return held.Port();
}

// Runs frames without moving the virtual clock until done holds or realSeconds of wall time
// passed; HTTP transfers progress meanwhile. True when done held.
inline bool Pump(Engine::Runtime& rt, const std::function<bool()>& done, double realSeconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    rt.Frame(0);
    Engine::Http::Wait(2);
  }
  return true;
}

}  // namespace NetTest
