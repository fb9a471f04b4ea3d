// Shared reading of the remote and packaged reward record tables (RecordWebConfig::Load).
#pragma once

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "economy/BaseWebConfig.h"
#include "framework/ConfigMgr.h"

namespace Brightvale {

// Parses a JSON array of records; none (and error) when the text or any record is malformed.
template <class R>
std::optional<std::vector<R>> ReadRecordArray(const std::string& text, std::string& error) {
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = "not JSON";
    return std::nullopt;
  }
  if (!doc.is_array()) {
    error = "expected an array of records";
    return std::nullopt;
  }
  std::vector<R> out;
  for (size_t i = 0; i < doc.size(); ++i) {
    R r;
    std::string why;
    if (!doc[i].is_object() || !ReadRecord(doc[i], r, why)) {
      error = "[" + std::to_string(i) + "]" + (why.empty() ? ": expected a record object" : why);
      return std::nullopt;
    }
    out.push_back(r);
  }
  return out;
}

// One member as a JSON integer, strictly (1.5 and "1" are not integers). Absent members keep the
// record's default.
inline bool ReadIntMember(const nlohmann::json& o, const char* name, int& out, std::string& error) {
  auto it = o.find(name);
  if (it == o.end()) return true;
  if (!it->is_number_integer() || it->get<int64_t>() < INT32_MIN || it->get<int64_t>() > INT32_MAX) {
    error = std::string(".") + name + ": expected a whole number, got " + it->dump();
    return false;
  }
  out = it->get<int>();
  return true;
}
inline bool ReadNumberMember(const nlohmann::json& o, const char* name, double& out, std::string& error) {
  auto it = o.find(name);
  if (it == o.end()) return true;
  if (!it->is_number()) {
    error = std::string(".") + name + ": expected a number, got " + it->dump();
    return false;
  }
  out = it->get<double>();
  return true;
}

template <class T, class R>
void RecordWebConfig<T, R>::Load(const std::string& packagedTable) {
  m_data.clear();
  m_fallback.clear();
  m_missing.clear();
  m_usesRemote = false;

  auto keep = [](const std::vector<R>& rows, std::map<int, R>& into, const std::string& source) {
    for (const R& r : rows) {
      std::string why;
      if (!r.Valid(why)) {
        Engine::Log::Warning(source + ": record " + std::to_string(r.key) + " ignored: " + why);
        continue;
      }
      if (!into.emplace(r.key, r).second)
        Engine::Log::Warning(source + ": record " + std::to_string(r.key) + " repeated; the first one is used");
    }
  };

  using Common::GameCore::ConfigMgr;
  auto scrambled = ConfigMgr::LoadFile(packagedTable);
  auto plain = scrambled ? ConfigMgr::DecryptJson(*scrambled) : std::nullopt;
  std::string error;
  auto packaged = plain ? ReadRecordArray<R>(*plain, error) : std::nullopt;
  if (packaged)
    keep(*packaged, m_fallback, "Data/" + packagedTable);
  else
    Engine::Log::Error("Data/" + packagedTable + ": cannot be read" + (error.empty() ? "" : ": " + error));

  const std::string& json = this->GetConfig();
  if (json.empty()) return;
  auto remote = ReadRecordArray<R>(json, error);
  if (!remote) {
    // A malformed set is dropped as a whole: half a reward table from each side would be neither.
    Engine::Log::Warning("remote " + this->configName + ": " + error + "; the packaged table is used");
    return;
  }
  keep(*remote, m_data, "remote " + this->configName);
  m_usesRemote = true;
}

}  // namespace Brightvale
