// The framework's switch store (music, sound, vibration) on the protected store, so the switches
// live beside the other player settings. Install once at start: InstallProtectedSettings().
#pragma once

#include "framework/Settings.h"

namespace Common {

class ProtectedSettingsStore final : public GameCore::ISettingsStore {
 public:
  bool GetBool(const std::string& key, bool defaultValue) override;
  void SetBool(const std::string& key, bool value) override;
};

void InstallProtectedSettings();

}  // namespace Common
