#include "engine/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace Engine {

std::optional<std::string> ReadFileBounded(const std::string& path, size_t maxBytes, std::string& error) {
  auto fail = [&](const std::string& why) -> std::optional<std::string> {
    error = path + ": " + why;
    return std::nullopt;
  };
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. What was opened is
  // checked on the descriptor, so a file swapped after a check by name cannot slip through.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(std::string("cannot be read (") + std::strerror(errno) + ")");
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(std::string("cannot be read (") + std::strerror(errno) + ")");
  if (S_ISDIR(st.st_mode)) return fail("is a directory, not a file");
  if (!S_ISREG(st.st_mode)) return fail("is not a regular file (a device, pipe or socket is not read)");
  if (static_cast<uint64_t>(st.st_size) > maxBytes)
    return fail("is " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
                " bytes such a file may have");
  std::string out;
  out.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(std::string("cannot be read (") + std::strerror(errno) + ")");
    }
    if (n == 0) break;
    // A file that grows while it is read stops at the bound all the same.
    if (out.size() + static_cast<size_t>(n) > maxBytes)
      return fail("grew past the " + std::to_string(maxBytes) + " bytes such a file may have while it was read");
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

bool WriteFileAtomic(const std::string& path, std::string_view text, std::string& error) {
  const std::string tmp = path + ".tmp";
  std::error_code ec;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      error = path + ": cannot be written";
      out.close();
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    error = path + ": " + ec.message();
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace Engine
