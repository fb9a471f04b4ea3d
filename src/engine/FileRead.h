// Reading a file named from outside (the command line, a recording, the profile) without trusting
// what it is: only a regular file is read, and only up to a size fitting its kind. A device
// (/dev/zero never ends), a FIFO (blocks until a writer comes), a directory or a file past the
// bound is refused with a message naming the path and the reason; nothing here throws or blocks.
// And writing a small file of the game's own whole or not at all.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Bounds for the kinds of file the game reads.
inline constexpr size_t kMaxLevelFileBytes = size_t{4} << 20;     // a level is a few kilobytes
inline constexpr size_t kMaxRecordingBytes = size_t{256} << 20;   // hours of play with input
inline constexpr size_t kMaxSettingsFileBytes = size_t{4} << 20;  // A/B data, the host's records
inline constexpr size_t kMaxContentTextBytes = size_t{64} << 20;  // a packaged table or template

// The whole file, or none with error = "<path>: <reason>" (missing, not a regular file, larger
// than maxBytes, unreadable).
std::optional<std::string> ReadFileBounded(const std::string& path, size_t maxBytes, std::string& error);

// Writes `text` as the whole of the file at `path`: into "<path>.tmp" beside it, then renamed over,
// so a kill or a full disk never leaves half a file. False with error = "<path>: <reason>" (the old
// file, if any, stays as it was).
bool WriteFileAtomic(const std::string& path, std::string_view text, std::string& error);

}  // namespace Engine
