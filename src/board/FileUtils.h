// Decoding of the board's JSON documents (levels, the game configuration) from packaged text
// resources or from text in memory. Every decoder call gets its own mapper. Failures are values:
// no record and a message naming the file and the member.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Tilecraft::Game::Common {

struct Level;
struct GameConfiguration;

namespace FileUtils {

// Load the packaged text resource at path ("Levels/21", "game_configuration"), parse and decode
// it into a new T. Defined for Level and GameConfiguration.
template <class T>
std::unique_ptr<T> LoadJsonFile(std::string_view path, std::string& error);
// The same from text already in memory; source names it in the error.
template <class T>
std::unique_ptr<T> LoadJsonData(std::string_view content, std::string_view source, std::string& error);
// True when a packaged resource exists at path.
bool FileExists(std::string_view path);

}  // namespace FileUtils

// A level file read from any path on disk (the app's --level-file): decoded and checked. No
// record and a message naming the file and the member when it fails.
std::unique_ptr<Level> LoadLevelFile(const std::string& path, std::string& error);

}  // namespace Tilecraft::Game::Common
