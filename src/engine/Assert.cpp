#include "engine/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Log.h"

namespace Engine {

void AssertFailed(const char* condition, const char* file, int line) {
  const std::string text =
      std::string("assertion failed: ") + condition + " (" + file + ":" + std::to_string(line) + ")";
  Log::Error(text);
  // The logger may be buffered or switched to a listener only: say it on stderr as well.
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace Engine
