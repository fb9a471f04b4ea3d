// brightvale-services: the local stand-in for the game's three remote services (server time,
// configuration, user assets), speaking exactly the client's request form, signing and
// encryption. It listens on 127.0.0.1 only.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Faults.h"

namespace Services {

// One service's credentials (a row of the packaged endpoint table).
struct ServiceKeys {
  std::string apiKey;
  std::string apiSecret;
  std::string desKey;
};

struct Settings {
  int port = 0;         // 0: any free port (reported by Port())
  std::string dbFile;   // SQLite file of the user-asset ledger
  std::string dataDir;  // configuration documents, one <name>.json each
  bool quiet = false;   // no line per request
  ServiceKeys config;   // configuration service (row 5)
  ServiceKeys assets;   // user-asset service (row 3)
  std::string currency = "$";
  double dollarCurrencyRate = 1.0;
  double scale = 1.0;
  std::vector<FaultRule> faults;
  unsigned seed = 1;
  int threads = 16;          // threads that run requests (connections wait on one event thread)
  int64_t timeOffsetMs = 0;  // added to the time the time service answers (testers move the game clock)
};

class Server {
 public:
  explicit Server(Settings settings);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds 127.0.0.1:port; false (with Error()) when the port or the database cannot be opened.
  bool Bind();
  int Port() const { return port_; }
  // Serves until Stop(); returns false when serving failed.
  bool Run();
  void Stop();
  const std::string& Error() const { return error_; }

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  std::string error_;
};

}  // namespace Services
