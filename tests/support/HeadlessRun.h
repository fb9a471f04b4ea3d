// The game run headless as a process of its own, the way the day-by-day tests drive it: a clock
// offset for the services stand-in that lands on noon, the command line, and what the run printed.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace TestSupport {

// Minutes from now to noon UTC `days` days on. On day 0 it is negative in the afternoon: a
// services clock behind the device's, which the game must handle as well as one ahead.
inline long MinutesToNoonUtc(int days) {
  const auto now = std::chrono::system_clock::now();
  const long minuteOfDay =
      static_cast<long>(std::chrono::duration_cast<std::chrono::minutes>(now.time_since_epoch()).count() % 1440);
  return days * 1440L + (720 - minuteOfDay);
}

// The last line of `file` that starts with `prefix` (the last line at all for "").
inline std::string LastLine(const std::filesystem::path& file, const std::string& prefix) {
  std::ifstream in(file);
  std::string line, found;
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) found = line;
  return found;
}

// Runs build-tree brightvale headless with `args` (already quoted where needed), output to `log`;
// the process's exit status.
inline int RunGame(const std::string& args, const std::filesystem::path& log) {
  const std::string game = (std::filesystem::path(BV_BINARY_DIR) / "brightvale").string();
  const std::string command =
      "TZ=UTC SDL_AUDIODRIVER=dummy '" + game + "' --headless " + args + " > '" + log.string() + "' 2>&1";
  return std::system(command.c_str());
}

// The autopilot's summary at exit (its "autopilot: {...}" line); a discarded value when absent.
inline nlohmann::json AutopilotSummary(const std::filesystem::path& log) {
  const std::string prefix = "autopilot: ";
  const std::string line = LastLine(log, prefix + "{");
  if (line.empty()) return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(line.substr(prefix.size()), nullptr, false);
}

}  // namespace TestSupport
