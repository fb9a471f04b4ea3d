// Starts a private Xvfb for a test and ends it by its PID. Xvfb picks a free display itself
// (-displayfd) and writes its number when it is ready, so tests can run side by side.
//
//   TestSupport::Xvfb x;
//   BV_NEED(x.Start(), x.Error());   (support/Need.h)
//   // DISPLAY now names the server; SDL windows open on it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace TestSupport {

class Xvfb {
 public:
  Xvfb() = default;
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  ~Xvfb() { Stop(); }

  // True when an Xvfb program is on the PATH.
  static bool Available() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

  // Starts the server and sets DISPLAY; false (see Error()) when it is missing or does not come up
  // within timeoutMs.
  bool Start(const std::string& screen = "1280x1024x24", int timeoutMs = 10000) {
    if (pid_ > 0) return true;
    if (!Available()) {
      error_ = "Xvfb is not installed (apt-get install xvfb)";
      return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
      error_ = "pipe failed";
      return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
      error_ = "fork failed";
      close(fds[0]);
      close(fds[1]);
      return false;
    }
    if (pid == 0) {
      close(fds[0]);
      int devnull = open("/dev/null", O_WRONLY);
      if (devnull >= 0) {
        dup2(devnull, 1);
        dup2(devnull, 2);
      }
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    pid_ = pid;
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    int waited = 0;
    while (waited < timeoutMs) {
      int r = poll(&p, 1, 100);
      waited += 100;
      if (r > 0) {
        char buf[16];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
        if (number.find('\n') != std::string::npos) break;
      }
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (pid_ <= 0 || number.empty()) {
      error_ = "Xvfb did not start";
      Stop();
      return false;
    }
    display_ = ":" + number;
    const char* old = std::getenv("DISPLAY");
    hadDisplay_ = old != nullptr;
    if (old) oldDisplay_ = old;
    setenv("DISPLAY", display_.c_str(), 1);
    return true;
  }

  // Ends the server (SIGTERM, then SIGKILL after a second) and restores DISPLAY.
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      usleep(10000);
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
    if (!display_.empty()) {
      if (hadDisplay_)
        setenv("DISPLAY", oldDisplay_.c_str(), 1);
      else
        unsetenv("DISPLAY");
    }
    display_.clear();
  }

  const std::string& Display() const { return display_; }
  pid_t Pid() const { return pid_; }
  const std::string& Error() const { return error_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
  std::string oldDisplay_;
  bool hadDisplay_ = false;
};

}  // namespace TestSupport
