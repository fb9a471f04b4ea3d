// Starts a private Wayland compositor whose screen has `scale` pixels per point: Weston's X11
// backend in a window of its own private Xvfb (the headless backend has no seat, which SDL's
// Wayland video needs). While it runs, SDL windows open on it (SDL_VIDEODRIVER=wayland), and a
// window of W x H points has a drawable of W*scale x H*scale pixels, as on a high-density screen.
// Ended by its PID; the environment is put back.
//
//   TestSupport::Weston w;
//   if (!w.Start(2)) GTEST_SKIP() << w.Error();
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "support/Xvfb.h"

namespace TestSupport {

class Weston {
 public:
  Weston() = default;
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;
  ~Weston() { Stop(); }

  static bool Available() { return std::system("command -v weston >/dev/null 2>&1") == 0; }

  // Integer scales only: Weston's outputs (and SDL 2's Wayland windows) know no fractional scale.
  bool Start(int scale, int timeoutMs = 10000) {
    if (pid_ > 0) return true;
    if (!Available()) {
      error_ = "weston is not installed (apt-get install weston)";
      return false;
    }
    if (!xvfb_.Start("2000x1800x24")) {
      error_ = "no Xvfb: " + xvfb_.Error();
      return false;
    }
    runtime_ = std::filesystem::temp_directory_path() / ("bv-weston-" + std::to_string(::getpid()));
    std::filesystem::remove_all(runtime_);
    std::filesystem::create_directories(runtime_);
    ::chmod(runtime_.c_str(), 0700);
    const std::string socket = "wayland-bv";
    const std::string scaleArg = "--scale=" + std::to_string(scale);
    pid_t pid = fork();
    if (pid < 0) {
      error_ = "fork failed";
      return false;
    }
    if (pid == 0) {
      setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
      int devnull = open("/dev/null", O_WRONLY);
      if (devnull >= 0) {
        dup2(devnull, 1);
        dup2(devnull, 2);
      }
      execlp("weston", "weston", "--backend=x11-backend.so", "--width=1000", "--height=1700", scaleArg.c_str(),
             ("--socket=" + socket).c_str(), "--idle-time=0", "--no-config", static_cast<char*>(nullptr));
      _exit(127);
    }
    pid_ = pid;
    // Ready once its socket is there (clients that connect early wait for its first answer).
    for (int waited = 0; waited < timeoutMs && !std::filesystem::exists(runtime_ / socket); waited += 20) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        error_ = "weston ended at start";
        Stop();
        return false;
      }
      usleep(20000);
    }
    if (!std::filesystem::exists(runtime_ / socket)) {
      error_ = "weston did not come up";
      Stop();
      return false;
    }
    Set("XDG_RUNTIME_DIR", runtime_.string());
    Set("WAYLAND_DISPLAY", socket);
    Set("SDL_VIDEODRIVER", "wayland");
    return true;
  }

  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      for (int i = 0; i < 200 && waitpid(pid_, &status, WNOHANG) != pid_; ++i) usleep(10000);
      if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
      pid_ = -1;
    }
    for (auto& [name, old] : saved_)
      if (old)
        setenv(name.c_str(), old->c_str(), 1);
      else
        unsetenv(name.c_str());
    saved_.clear();
    xvfb_.Stop();
    if (!runtime_.empty()) std::filesystem::remove_all(runtime_);
    runtime_.clear();
  }

  const std::string& Error() const { return error_; }

 private:
  void Set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    if (!saved_.count(name)) saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    setenv(name.c_str(), value.c_str(), 1);
  }

  Xvfb xvfb_;
  pid_t pid_ = -1;
  std::filesystem::path runtime_;
  std::map<std::string, std::optional<std::string>> saved_;
  std::string error_;
};

}  // namespace TestSupport
