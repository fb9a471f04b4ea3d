/*
 * Keeps one process-wide map from screen name to button paths, built on first use.
 */
#include "framework/AutopilotButtons.h"

#include <map>

namespace Framework {
namespace {

std::map<std::string, std::vector<std::string>>& Entries() {
  static std::map<std::string, std::vector<std::string>> entries;
  return entries;
}

}  // namespace

void AutopilotButtons::Register(const std::string& screen, std::vector<std::string> paths) {
  Entries()[screen] = std::move(paths);
}

// The pointer leads into the map: Clear ends it, and registering the screen again changes the list
// behind it.
const std::vector<std::string>* AutopilotButtons::Find(const std::string& screen) {
  auto it = Entries().find(screen);
  return it == Entries().end() ? nullptr : &it->second;
}

void AutopilotButtons::Clear() { Entries().clear(); }

}  // namespace Framework
