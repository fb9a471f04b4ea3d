// The pattern of a typed remote record set: one instance per concrete type, made on first use,
// whose Init reads the configuration document it is named after (configName) once per run.
//
// RecordWebConfig<T, R> adds the keyed record map every reward table needs, with the packaged
// table as its fallback:
//   - a remote document that is missing, empty or does not parse as an array of records is
//     dropped as a whole and the packaged table ("Data/<table>") is used instead;
//   - a remote record that fails its range check (R::Valid) is replaced by the packaged row of
//     the same key, and so is a key the remote set lacks;
//   - a key that neither has answers null (logged once per key); callers must not stop on it.
// A record type R has: int key; static const char* Describe(); bool Valid(std::string& why) const;
// and a free function bool ReadRecord(const nlohmann::json&, R&, std::string& error).
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "economy/WebConfigControl.h"
#include "engine/Log.h"

namespace Brightvale {

template <class T>
class BaseWebConfig {
 public:
  static T& Instance() {
    static T* instance = [] {
      static T made;
      static_cast<BaseWebConfig&>(made).Init();
      return &made;
    }();
    return *instance;
  }
  virtual ~BaseWebConfig() = default;

  std::string configName;
  // The document's text (empty when absent); remembered as m_json.
  const std::string& GetConfig() {
    m_json = WebConfigControl::Instance().GetConfig(configName);
    return m_json;
  }
  const std::string& Json() const { return m_json; }
  // Reads the document again (tests; the game reads each set once per run).
  void Reload() { Init(); }

 protected:
  BaseWebConfig() = default;
  virtual void Init() = 0;
  std::string m_json;
};

template <class T, class R>
class RecordWebConfig : public BaseWebConfig<T> {
 public:
  // The record of the key: remote when valid, else the packaged row; null when neither has it.
  const R* GetData(int key) {
    if (auto it = m_data.find(key); it != m_data.end()) return &it->second;
    if (auto it = m_fallback.find(key); it != m_fallback.end()) return &it->second;
    if (m_missing.insert(key).second)
      Engine::Log::Error(std::string(R::Describe()) + ": no record with key " + std::to_string(key));
    return nullptr;
  }
  // The packaged row of the key, whatever the remote document says; null when it has none.
  const R* GetPackaged(int key) const {
    auto it = m_fallback.find(key);
    return it == m_fallback.end() ? nullptr : &it->second;
  }
  // True when the remote document was taken (at least partly).
  bool UsesRemote() const { return m_usesRemote; }
  const std::map<int, R>& RemoteRecords() const { return m_data; }

 protected:
  // Reads the remote document and the packaged table of that name.
  void Load(const std::string& packagedTable);

  std::map<int, R> m_data;      // valid remote records
  std::map<int, R> m_fallback;  // valid packaged rows
  std::set<int> m_missing;
  bool m_usesRemote = false;
};

}  // namespace Brightvale
