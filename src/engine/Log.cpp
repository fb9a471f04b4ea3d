/*
 * Sends each log line to a shared spdlog logger and to registered listeners. All state lives in
 * one object made on first use, and Write is the gate that the four level functions go through.
 * The console level filters the logger, including any file added to it, but not the listeners,
 * which get every line that passes the enabled switch. Capture is a listener that stores lines for
 * as long as it exists.
 */
#include "engine/Log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <map>

namespace Engine::Log {
namespace {

struct State {
  bool enabled = true;
  Level consoleLevel = Level::Info;
  int nextId = 1;
  std::map<int, Listener> listeners;
  std::shared_ptr<spdlog::logger> logger;
  State() {
    // spdlog registers the logger by name and throws on a second one with that name, so State must
    // be built only once.
    logger = spdlog::stderr_color_mt("brightvale");
    logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    logger->set_level(spdlog::level::debug);  // the console level below decides
  }
};

State& St() {
  static State state;
  return state;
}

}  // namespace

void Write(Level level, std::string_view text) {
  State& s = St();
  // Errors get through even when logging is switched off.
  if (!s.enabled && level != Level::Error) return;
  // Relies on Level rising in severity from Debug to Error.
  if (level >= s.consoleLevel) {
    switch (level) {
      case Level::Debug:
        s.logger->debug("{}", text);
        break;
      case Level::Info:
        s.logger->info("{}", text);
        break;
      case Level::Warning:
        s.logger->warn("{}", text);
        break;
      case Level::Error:
        s.logger->error("{}", text);
        break;
    }
  }
  if (!s.listeners.empty()) {
    std::string line(text);
    // Adding or removing a listener inside a callback takes effect from the next line; this pass
    // runs over the copy.
    auto copy = s.listeners;  // a listener may remove itself
    for (auto& [id, fn] : copy) fn(level, line);
  }
}

bool AddRotatingFile(const std::string& file, size_t maxBytes, size_t keep) {
  try {
    std::error_code ec;
    // A failure here is ignored on purpose of the flow: opening the sink then throws, and the
    // catch below reports it.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // The last argument rotates on opening, so each run starts a new file.
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file, maxBytes, keep, true);
    sink->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
    St().logger->sinks().push_back(std::move(sink));
    St().logger->flush_on(spdlog::level::warn);
    return true;
  } catch (const spdlog::spdlog_ex& e) {
    // Goes straight to the logger, so listeners do not see this warning.
    St().logger->warn("Cannot write the log file {}: {}", file, e.what());
    return false;
  }
}

void Debug(std::string_view text) {
  // Write would drop the line anyway, but only after more work; with a listener present it must
  // still go through.
  State& s = St();
  // A bulky line costs nothing when nobody reads it.
  if (s.consoleLevel > Level::Debug && s.listeners.empty()) return;
  Write(Level::Debug, text);
}
void Info(std::string_view text) { Write(Level::Info, text); }
void Warning(std::string_view text) { Write(Level::Warning, text); }
void Error(std::string_view text) { Write(Level::Error, text); }
void SetEnabled(bool enabled) { St().enabled = enabled; }
bool IsEnabled() { return St().enabled; }
void SetConsoleLevel(Level level) { St().consoleLevel = level; }
Level ConsoleLevel() { return St().consoleLevel; }
std::optional<Level> ParseLevel(std::string_view name) {
  if (name == "debug") return Level::Debug;
  if (name == "info") return Level::Info;
  if (name == "warning") return Level::Warning;
  if (name == "error") return Level::Error;
  return std::nullopt;
}

int AddListener(Listener listener) {
  // Ids start at 1 and are not reused, so a stale id cannot remove a newer listener.
  int id = St().nextId++;
  St().listeners[id] = std::move(listener);
  return id;
}
void RemoveListener(int id) { St().listeners.erase(id); }

Capture::Capture() {
  // The callback holds this, so the object must stay in place until the destructor unregisters it.
  id_ = AddListener([this](Level, const std::string& line) { lines_.push_back(line); });
}
Capture::~Capture() { RemoveListener(id_); }
bool Capture::Contains(std::string_view part) const {
  for (auto& l : lines_)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace Engine::Log
