// brightvale-services: command line, settings file, signals.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <sys/resource.h>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Services.h"
#include "engine/Device.h"

namespace {

// Reads the keys of rows 3 (user assets) and 5 (configuration) from a file in the format of the
// packaged endpoint table (a JSON array of rows with key, apiKey, apiSecret, desKey).
bool ReadKeys(const std::string& file, Services::Settings& s, std::string* error) {
  std::ifstream in(file);
  if (!in) {
    *error = "cannot read the settings file " + file;
    return false;
  }
  // With exceptions off, malformed JSON yields a discarded value, which is not an array, so broken
  // syntax and a wrong top-level type both end in the error below.
  nlohmann::json rows = nlohmann::json::parse(in, nullptr, false);
  if (!rows.is_array()) {
    *error = file + ": expected a JSON array of endpoint rows";
    return false;
  }
  for (const auto& row : rows) {
    // The order of these tests matters: the key may be looked up only once the row is known to be
    // an object that has one. Rows for other services are held to this rule too, although their
    // contents are then skipped.
    if (!row.is_object() || !row.contains("key") || !row["key"].is_number_integer()) {
      *error = file + ": every row needs an integer \"key\"";
      return false;
    }
    int64_t key = row["key"].get<int64_t>();
    // The keys are written straight into the settings, so a later row with the same number
    // overwrites the fields it names, and an error further down leaves earlier rows applied; main
    // exits in that case.
    Services::ServiceKeys* target = key == 3 ? &s.assets : key == 5 ? &s.config : nullptr;
    if (!target) continue;
    for (auto [name, field] : {std::pair{"apiKey", &target->apiKey}, std::pair{"apiSecret", &target->apiSecret},
                               std::pair{"desKey", &target->desKey}}) {
      // An absent field keeps the value the settings already hold, so a file may replace just one
      // key of a service.
      if (!row.contains(name)) continue;
      if (!row[name].is_string()) {
        *error = file + ": row " + std::to_string(key) + ": \"" + name + "\" must be text";
        return false;
      }
      *field = row[name].get<std::string>();
    }
  }
  return true;
}

// "26h", "-1d", "1h30m", "90s", "500ms": a signed sum of numbers with units d, h, m, s, ms.
bool ParseTimeOffset(const std::string& text, int64_t& ms, std::string* error) {
  size_t i = 0;
  int sign = 1;
  // One leading sign covers the whole sum: "-1h30m" is -(3600000 + 1800000) = -5400000 ms, not
  // minus one hour plus thirty minutes.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++] == '-' ? -1 : 1;
  int64_t total = 0;
  // Tells text without a single complete term, such as "-" or "90", from a real zero such as "0s".
  bool any = false;
  while (i < text.size()) {
    size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    // Nine digits at most keep std::stoll from throwing and each product inside 64 bits: 999999999
    // days is about 8.6e16 ms.
    if (i == start || i - start > 9) break;
    int64_t n = std::stoll(text.substr(start, i - start));
    int64_t unit = 0;
    // "ms" has to be tried before "m", or "500ms" would be read as 500 minutes followed by a stray
    // "s". At the end of the text both compare and text[i] are still valid and match no unit.
    if (text.compare(i, 2, "ms") == 0)
      unit = 1, i += 2;
    else if (text[i] == 'd')
      unit = 86400000, ++i;
    else if (text[i] == 'h')
      unit = 3600000, ++i;
    else if (text[i] == 'm')
      unit = 60000, ++i;
    else if (text[i] == 's')
      unit = 1000, ++i;
    if (unit == 0) break;
    total += n * unit;
    any = true;
  }
  if (!any || i != text.size()) {
    *error = "--time-offset wants a duration such as 26h, -1d, 1h30m or 90s (got \"" + text + "\")";
    return false;
  }
  // The result is written only on success, so a refused text leaves the caller's offset as it was.
  ms = sign * total;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Services::Settings s;
  // Starting values, set before the options are declared because capture_default_str() copies the
  // current value into the help text.
  s.port = BV_SERVICES_PORT;
  s.dataDir = "services/data";
  s.assets = {BV_ASSETS_API_KEY, BV_ASSETS_API_SECRET, BV_ASSETS_DES_KEY};
  s.config = {BV_CONFIG_API_KEY, BV_CONFIG_API_SECRET, BV_CONFIG_DES_KEY};

  CLI::App app{
      "brightvale-services: local stand-in for the time, configuration and user-asset services (127.0.0.1 only)"};
  std::string configFile;
  std::vector<std::string> faultTexts;
  // Key flags are parsed before the keys file is read. They wait here so that the file cannot
  // overwrite them; the order of strength is flag, then file, then the built-in value.
  Services::ServiceKeys flagAssets, flagConfig;
  app.add_option("--port", s.port, "port on 127.0.0.1 (0 = any free port, printed at start)")->capture_default_str();
  app.add_option("--db", s.dbFile,
                 "SQLite file of the user-asset ledger (default: services.db in the game's profile directory)");
  app.add_option("--data", s.dataDir, "directory of the configuration documents (<name>.json)")->capture_default_str();
  app.add_option("--config", configFile,
                 "keys file in the endpoint-table format (rows 3 and 5: apiKey, apiSecret, desKey)");
  app.add_option("--assets-api-key", flagAssets.apiKey, "user-asset service api_key (overrides --config)");
  app.add_option("--assets-api-secret", flagAssets.apiSecret, "user-asset service signing secret");
  app.add_option("--assets-des-key", flagAssets.desKey, "user-asset service DES key");
  app.add_option("--config-api-key", flagConfig.apiKey, "configuration service app_key");
  app.add_option("--config-api-secret", flagConfig.apiSecret, "configuration service signing secret");
  app.add_option("--config-des-key", flagConfig.desKey, "configuration service DES key");
  app.add_option("--currency", s.currency, "currency symbol answered by /api/v1/currency")->capture_default_str();
  app.add_option("--dollar-rate", s.dollarCurrencyRate, "dollar_currency_rate answered")->capture_default_str();
  app.add_option("--scale", s.scale, "scale answered (shown rate = scale x dollar rate)")->capture_default_str();
  app.add_option(
      "--fault", faultTexts,
      "inject a fault: PATH:delay=MS,status=CODE,drop,code=N,empty,garbage,bonus=N,rate=P (PATH may be *); repeatable");
  app.add_option("--seed", s.seed, "seed of the fault rates")->capture_default_str();
  app.add_option("--threads", s.threads, "threads that run requests (idle connections hold none)")
      ->capture_default_str();
  app.add_flag("--quiet", s.quiet, "no line per request");
  std::string timeOffset;
  app.add_option("--time-offset", timeOffset,
                 "shift the time the time service answers, e.g. 26h, -1d, 1h30m (the game's daily rules follow it)");
  // Fills the bound variables, and returns from main by itself on --help or a bad option.
  CLI11_PARSE(app, argc, argv);

  // Only now: finding the profile directory creates it, which --db makes unnecessary.
  if (s.dbFile.empty()) s.dbFile = (Engine::Device::ProfileDirectory() / "services.db").string();
  std::string error;
  if (!configFile.empty() && !ReadKeys(configFile, s, &error)) {
    std::fprintf(stderr, "brightvale-services: %s\n", error.c_str());
    return 2;
  }
  // An empty flag counts as not given, so a flag can replace a key but never blank it.
  auto override = [](std::string& target, const std::string& flag) {
    if (!flag.empty()) target = flag;
  };
  override(s.assets.apiKey, flagAssets.apiKey);
  override(s.assets.apiSecret, flagAssets.apiSecret);
  override(s.assets.desKey, flagAssets.desKey);
  override(s.config.apiKey, flagConfig.apiKey);
  override(s.config.apiSecret, flagConfig.apiSecret);
  override(s.config.desKey, flagConfig.desKey);
  if (!timeOffset.empty() && !ParseTimeOffset(timeOffset, s.timeOffsetMs, &error)) {
    std::fprintf(stderr, "brightvale-services: %s\n", error.c_str());
    return 2;
  }
  for (const auto& text : faultTexts) {
    auto rule = Services::ParseFaultRule(text, &error);
    if (!rule) {
      std::fprintf(stderr, "brightvale-services: %s\n", error.c_str());
      return 2;
    }
    s.faults.push_back(*rule);
  }
  // WebServer::Bind narrows the port to 16 bits, where 65536 would turn into 0 and silently mean
  // any free port.
  if (s.port < 0 || s.port > 65535) {
    std::fprintf(stderr, "brightvale-services: --port must be 0 to 65535\n");
    return 2;
  }

  // Every client holds a socket: allow as many as the system lets this process have.
  rlimit files{};
  // Raises the soft limit to the hard one, which needs no privilege; if that fails, the server
  // runs on with the old limit.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  // A client that goes away mid-answer must not end the process.
  std::signal(SIGPIPE, SIG_IGN);

  // SIGINT / SIGTERM end the server from a thread of its own (stop() is not signal-safe).
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Must come before any thread is started: threads inherit this mask, and a thread with these
  // signals unblocked could take one and end the process before sigwait sees it.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  if (!std::filesystem::is_directory(s.dataDir))
    std::fprintf(stderr, "brightvale-services: warning: no configuration documents at %s (answers will be empty)\n",
                 s.dataDir.c_str());

  Services::Server server(s);
  if (!server.Bind()) {
    std::fprintf(stderr, "brightvale-services: %s\n", server.Error().c_str());
    return 1;
  }
  std::printf("brightvale-services listening on http://127.0.0.1:%d\n", server.Port());
  // Standard output is usually fully buffered when piped, so without the flush a script waiting to
  // learn the chosen port would see nothing.
  std::fflush(stdout);
  std::thread waiter([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    // Idle keep-alive connections would hold the workers for their whole time-out; every ledger
    // change is a committed transaction, so after a short grace the process may simply end.
    std::thread([] {
      // The countdown starts before Stop() is called, so it holds even if the shutdown stalls.
      // When Run() returns sooner, main's own return ends the process first.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      std::_Exit(0);
    }).detach();
    server.Stop();
  });
  // Not joined, since sigwait returns only on a signal: if Run() failed by itself, a join would
  // block the exit for good.
  waiter.detach();
  bool ok = server.Run();
  // Exit status 1 means the server could not bind or serve; 2 is kept for settings refused before
  // that.
  return ok ? 0 : 1;
}
