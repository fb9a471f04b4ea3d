// The services stand-in for an installed copy: as ./play does from a source tree, the installed
// game starts the brightvale-services installed beside it when nothing answers on the local
// port, and ends it when the game ends. A stand-in that already answers (another game, ./play)
// is used as it is, and nothing is started when the services are pointed elsewhere
// (--services, BRIGHTVALE_SERVICES_URL) or the game runs from a build tree.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace App {

class LocalServices {
 public:
  // BRIGHTVALE_SERVICES_PORT moves the stand-in and the game (as with ./play); a port given
  // there also sets BRIGHTVALE_SERVICES_URL for the game's clients.
  static int Port();
  // True when something accepts connections on 127.0.0.1:port.
  static bool Answers(int port);

  // Starts `program` when nothing answers: its ledger and log go to `dataDir` and `logDir`,
  // its documents come from `documents`. Waits (at most 5 s) until it answers.
  // False (logged) when it could not start.
  bool Start(const std::filesystem::path& program, const std::filesystem::path& documents,
             const std::filesystem::path& dataDir, const std::filesystem::path& logDir, int port);
  // The installed copy's stand-in, when the rules above say to start it; its log goes to logDir.
  bool StartInstalledIfNeeded(const std::filesystem::path& logDir);
  // Ends the stand-in this object started (nothing otherwise).
  void Stop();
  ~LocalServices() { Stop(); }

  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

}  // namespace App
