// Level loading and the remote-level hook.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Tilecraft::Game::Common {

struct Level;

// Remote level layouts. The economy installs the provider once the remote configuration is
// loaded; until then it answers nothing and the packaged files are used.
class LevelWebConfig {
 public:
  // Content of the remote document "level<n>" when the remote level list holds n; nullopt else.
  using Provider = std::function<std::optional<std::string>(int level)>;
  static void SetProvider(Provider provider);
  // The remote level n, decoded and checked; null when there is none, it is empty, or it fails to
  // decode or check (logged; the packaged file is used instead).
  static std::unique_ptr<Level> GetLevel(int level);

 private:
  static Provider& Current();
};

namespace Utils {

// The packaged level file number for level n: n up to 50, above that 21..50 in a cycle of 30.
int LevelResourceNumber(int numLevel);
// A new Level for level number n (n >= 1): the remote layout when there is one, else the packaged
// "Levels/<r>"; id is always n. Null and a message naming the file and member when the load or
// the level check fails.
std::unique_ptr<Level> LoadLevel(int numLevel, std::string& error);

}  // namespace Utils
}  // namespace Tilecraft::Game::Common
