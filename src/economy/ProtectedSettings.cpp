/*
 * Lets the framework's settings keep their boolean switches in CommonPrefsMgr, passing key,
 * default and value through unchanged.
 */
#include "economy/ProtectedSettings.h"

#include <memory>

#include "economy/CommonPrefsMgr.h"

namespace Common {

bool ProtectedSettingsStore::GetBool(const std::string& key, bool defaultValue) {
  return CommonPrefsMgr::Instance().GetBool(key, defaultValue);
}

void ProtectedSettingsStore::SetBool(const std::string& key, bool value) {
  CommonPrefsMgr::Instance().SetBool(key, value);
}

// Shared ownership lets the store outlive this call.
void InstallProtectedSettings() { GameCore::Settings::Install(std::make_shared<ProtectedSettingsStore>()); }

}  // namespace Common
