// Where the framework keeps its on/off switches (music, sound, vibration). The default keeps
// them in the plain engine store under their own keys; the game installs its protected store at
// start so they live beside the other player settings.
#pragma once

#include <memory>
#include <string>

namespace Common::GameCore {

class ISettingsStore {
 public:
  virtual ~ISettingsStore() = default;
  virtual bool GetBool(const std::string& key, bool defaultValue) = 0;
  virtual void SetBool(const std::string& key, bool value) = 0;
};

class Settings {
 public:
  static ISettingsStore& Instance();
  // Null restores the plain-store default.
  static void Install(std::shared_ptr<ISettingsStore> store);
};

}  // namespace Common::GameCore

namespace Common::GameCore::Motion {
// The player's reduce-motion choice (settings popup): no screen shakes, shorter bursts, no
// parallax. Read every frame, so it is cached; the first read loads it from the settings store.
bool Reduced();
void SetReduced(bool on);
}  // namespace Common::GameCore::Motion
