// The engine's logger: debug, info, warning and error lines, switchable at run time (the host can
// turn it off and on). Debug lines (bulky dumps, one line per button press) reach the console only
// when its level is lowered to Debug (brightvale --log-level debug). Tests can capture the lines
// to check what was reported.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Log {

enum class Level { Debug, Info, Warning, Error };

void Debug(std::string_view text);
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(Level level, std::string_view text);

// Logging on or off as a whole (the host's "GameLog" switch). Errors are written even when off.
void SetEnabled(bool enabled);
bool IsEnabled();

// Also writes every line to `file` (its folder is made), rotated: the file a run starts with
// moves to "<name>.1.<ext>" (the older ones one step further), at most `keep` old files are
// kept, and a file that grows past maxBytes is rotated too. False (and a console warning) when
// the file cannot be opened; the console goes on alone.
bool AddRotatingFile(const std::string& file, size_t maxBytes = 2 * 1024 * 1024, size_t keep = 4);

// Lowest level written to the console (default Info); lines below it are still captured.
void SetConsoleLevel(Level level);
Level ConsoleLevel();
// "debug", "info", "warning", "error"; nullopt for anything else.
std::optional<Level> ParseLevel(std::string_view name);

// Every line written while a capture is installed is also handed to it (tests, on-screen console).
using Listener = std::function<void(Level, const std::string&)>;
int AddListener(Listener listener);
void RemoveListener(int id);

// Collects lines for a test's lifetime.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  const std::vector<std::string>& Lines() const { return lines_; }
  bool Contains(std::string_view part) const;
  void Clear() { lines_.clear(); }

 private:
  int id_;
  std::vector<std::string> lines_;
};

}  // namespace Engine::Log
