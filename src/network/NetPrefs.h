// The two stored values the network layer keeps: the last configuration answer and the user id
// of the user-asset service. They belong in the protected store; the economy installs an
// adapter over it with Install. Until then they go to the plain engine store.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace Engine {
class Store;
}

namespace Network {

class IPrefs {
 public:
  virtual ~IPrefs() = default;
  virtual std::string GetString(const std::string& key) = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
};

// Stored key names.
inline constexpr const char* kWebConfigsCache = "WebConfigsCache";
inline constexpr const char* kLotteryServiceUserId = "LotteryServiceUserId";

// Over an engine store (not owned; it must outlive the adapter).
class StorePrefs final : public IPrefs {
 public:
  explicit StorePrefs(Engine::Store& store) : store_(store) {}
  std::string GetString(const std::string& key) override;
  void SetString(const std::string& key, const std::string& value) override;

 private:
  Engine::Store& store_;
};

// In memory, for a run without a profile (and for tests).
class MemoryPrefs final : public IPrefs {
 public:
  std::string GetString(const std::string& key) override {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
  }
  void SetString(const std::string& key, const std::string& value) override { values_[key] = value; }

 private:
  std::map<std::string, std::string> values_;
};

class NetPrefs {
 public:
  // The installed prefs; by default the plain Engine::Store::Shared().
  static IPrefs& Shared();
  static void Install(std::shared_ptr<IPrefs> prefs);
};

}  // namespace Network
