/*
 * Runs a helper server as a child process for as long as the game needs it. The installed-copy
 * check decides whether a server is wanted, the start step probes the port, spawns the program and
 * polls until it listens, and the stop step ends it. They share pid_, which is -1 when there is no
 * child to end. A server that was already answering is never recorded there, so stopping leaves it
 * running.
 */
#include "app/LocalServices.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/Device.h"
#include "engine/InstallLayout.h"
#include "engine/Log.h"

extern char** environ;

namespace App {
namespace fs = std::filesystem;

int LocalServices::Port() {
  const char* env = std::getenv("BRIGHTVALE_SERVICES_PORT");
  if (env && *env) {
    char* end = nullptr;
    long port = std::strtol(env, &end, 10);
    // The whole text must be a number: "8080x" stops at the x and is refused, as are 0 and 65536.
    // An unset or empty variable takes the default without a warning.
    if (end && *end == '\0' && port > 0 && port < 65536) return static_cast<int>(port);
    Engine::Log::Warning(std::string("BRIGHTVALE_SERVICES_PORT must be a port number, not \"") + env + "\"; using " +
                         std::to_string(BV_SERVICES_PORT));
  }
  return BV_SERVICES_PORT;
}

bool LocalServices::Answers(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Completing the connection is the whole test; no bytes are sent, so whatever listens on the
  // port counts as an answer.
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

bool LocalServices::Start(const fs::path& program, const fs::path& documents, const fs::path& dataDir,
                          const fs::path& logDir, int port) {
  if (Answers(port)) return true;
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  fs::create_directories(logDir, ec);
  const std::string log = (logDir / "services.log").string();
  std::vector<std::string> args{
      program.string(),   "--port", std::to_string(port), "--db", (dataDir / "services.db").string(), "--data",
      documents.string(), "--quiet"};
  // These pointers lead into the strings of args, which must stay alive and unchanged until
  // posix_spawn returns. The list must end with a null pointer.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the opening of the log: stderr copies whatever stdout is at that moment, so the
  // other order would send errors to the game's own output.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number, so the message is made from rc and not from errno.
  if (rc != 0) {
    Engine::Log::Error("Cannot start the local services stand-in " + program.string() + ": " +
                       std::system_category().message(rc));
    return false;
  }
  pid_ = pid;
  // Its first answers should find it: wait until it listens (or has ended).
  for (int i = 0; i < 100; ++i) {
    if (Answers(port)) {
      Engine::Log::Info("Started the local services stand-in on port " + std::to_string(port) + " (log " + log + ")");
      return true;
    }
    int status = 0;
    // WNOHANG gives 0 while the child runs. Once it has ended, this call also reaps it, so pid_ is
    // cleared lest Stop signal a number the system has given to another process.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      Engine::Log::Error("The local services stand-in ended at start; see " + log);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Engine::Log::Warning("The local services stand-in does not answer yet; see " + log);
  // A slow child still counts as started: pid_ stays set, so Stop will end it.
  return true;
}

bool LocalServices::StartInstalledIfNeeded(const fs::path& logDir) {
  const char* url = std::getenv("BRIGHTVALE_SERVICES_URL");
  if (url && *url) return false;
  auto program = Engine::InstallLayout::InstalledServices();
  auto content = Engine::InstallLayout::InstalledContent();
  // False also means that there was nothing to start, not only that a start failed.
  if (!program || !content) return false;
  const int port = Port();
  if (std::getenv("BRIGHTVALE_SERVICES_PORT"))
    setenv("BRIGHTVALE_SERVICES_URL", ("http://127.0.0.1:" + std::to_string(port)).c_str(), 1);
  return Start(*program, *content / "services", Engine::Device::ProfileDirectory(), logDir, port);
}

void LocalServices::Stop() {
  // A pid of 0 or -1 would make kill signal a whole group of processes. The guard also lets the
  // destructor run after an explicit Stop.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  for (int i = 0; i < 40; ++i) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // After 40 waits of 50 ms, about 2 s, the child is forced to end; SIGKILL cannot be ignored, so
  // the blocking wait that follows can reap it.
  kill(pid_, SIGKILL);
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

}  // namespace App
