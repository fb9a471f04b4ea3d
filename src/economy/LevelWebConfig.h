// Remote level layouts: the document "level<n>" of the remote configuration, for the levels the
// remote level list names. The board decodes and checks the text (its LevelWebConfig provider);
// a layout that fails either falls back to the packaged file there.
#pragma once

#include <optional>
#include <string>

namespace Brightvale {

class LevelWebConfig {
 public:
  // The layout text of level n: none when the remote level list has not arrived or lacks n, or
  // when the document is absent or empty.
  static std::optional<std::string> GetLevel(int level);
};

}  // namespace Brightvale
