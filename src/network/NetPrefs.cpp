/*
 * Forwards stored values to the engine store and holds the process-wide prefs object, made on
 * first use when none is installed.
 */
#include "network/NetPrefs.h"

#include "engine/Store.h"

namespace Network {

std::string StorePrefs::GetString(const std::string& key) { return store_.GetString(key); }
void StorePrefs::SetString(const std::string& key, const std::string& value) { store_.SetString(key, value); }

namespace {
std::shared_ptr<IPrefs>& Installed() {
  static std::shared_ptr<IPrefs> prefs;
  return prefs;
}
}  // namespace

IPrefs& NetPrefs::Shared() {
  auto& p = Installed();
  if (!p) p = std::make_shared<StorePrefs>(Engine::Store::Shared());
  return *p;
}

// Call it before clients are created: LotteryV1HttpClient keeps the reference it got from Shared.
void NetPrefs::Install(std::shared_ptr<IPrefs> prefs) { Installed() = std::move(prefs); }

}  // namespace Network
