// Packaged data tables and localised texts.
//
// A table is the text resource "Data/<name>": a scrambled (TextScramble.h) JSON array of row
// objects. ConfigMgr loads a table on first use, indexes its rows by their integer key (the first
// row of a key wins; later ones are logged) and hands out typed rows. The message table
// "Data/MessageCfg" is keyed by text and read once when the manager is made.
//
// A row type R derives from AbstractConfig (or implements IConfig) and describes itself for the
// strict JSON mapper (engine/JsonMapper.h), plus its table name:
//
//   struct AudioCfg : AbstractConfig {
//     static constexpr std::string_view kTableName = "AudioCfg";
//     std::string name; ...
//   };
//   void JsonFields(Engine::JsonFieldReader& f, AudioCfg& r) { f("key", r.key)("name", r.name); }
//   inline std::string_view JsonTypeName(AudioCfg*) { return "AudioCfg"; }
//
// Failures never stop the game: a missing file, a file that does not unscramble to JSON, or a row
// the mapper refuses is logged with the table's path and the reason, and the table stays empty
// (later lookups log the missing row and answer null).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/JsonMapper.h"
#include "engine/Log.h"
#include "framework/TextFormat.h"

namespace Common::GameCore {

class IConfig {
 public:
  virtual ~IConfig() = default;
  virtual int Key() const = 0;
  // Called once after the row was parsed, before it is indexed.
  virtual void OnComplete() = 0;
};

class AbstractConfig : public IConfig {
 public:
  int key = 0;
  int Key() const override { return key; }
  void OnComplete() override {}
};

// A row predicate for GetAllConfig.
template <class T>
using ConfigFilterDelegate = std::function<bool(const T&)>;

// One row of the message table: the key and its text per language column.
struct MessageCfg {
  std::string key, message, cn_sc, cn_tr, de, fr, es, pt, jp, ru, th;
  const std::string& Key() const { return key; }
  const std::string& Message() const { return message; }
  // The text of a column by name ("message", "de", "cn_sc", ...); "" for an unknown column.
  const std::string& Column(std::string_view column) const;
};
void JsonFields(Engine::JsonFieldReader& f, MessageCfg& r);
inline std::string_view JsonTypeName(MessageCfg*) { return "MessageCfg"; }

class ConfigMgr {
 public:
  static ConfigMgr& Instance();
  // Drops the instance (tests; the next Instance() reloads the message table).
  static void ResetInstance();

  // The scrambling key: the build setting BV_TABLE_KEY unless replaced (tests).
  static std::string_view Key();
  static void SetKey(std::string key);

  // Row by key from T's own table; null (logged) when the row is missing.
  template <class T>
  const T* GetConfig(int key) {
    return GetConfigByTable<T>(std::string(T::kTableName), key);
  }
  template <class T>
  const T* GetConfigByTable(const std::string& tableName, int key);
  // Rows of a table (loaded on first use) that the filter accepts, in key order; all with no filter.
  template <class T>
  std::vector<const T*> GetAllConfig(const std::string& tableName, ConfigFilterDelegate<T> filter = {});
  template <class T>
  std::vector<const T*> GetAllConfig() {
    return GetAllConfig<T>(std::string(T::kTableName));
  }

  // Loads a table from its file, or from a given scrambled text; replaces a loaded table.
  template <class T>
  void LoadConfig(const std::string& tableName);
  template <class T>
  void LoadConfig(const std::string& tableName, std::string_view scrambledText);
  // Merges rows from a plain (not scrambled) JSON array into a table: new keys are added, known
  // keys replaced (logged). A parse failure is logged; rows merged before it stay.
  template <class T>
  void InjectCoinfig(std::string_view json, std::string tableName = std::string(T::kTableName));
  bool IsLoaded(const std::string& tableName) const { return tables_.count(tableName) != 0; }

  // Unscrambles a packaged text with the table key; nullopt (logged by callers) when the text is
  // not UTF-8.
  static std::optional<std::string> DecryptJson(std::string_view text);
  static std::u16string TextDecrypt(std::u16string_view text, std::u16string_view key);
  // The packaged text "Data/<tableName>"; nullopt with the logged "load json config file fail!".
  static std::optional<std::string> LoadFile(const std::string& tableName);

  // The text of a message key in the language the framework host interface picks; "" for an empty
  // key (silent) or an unknown key (logged).
  std::string GetMessage(const std::string& key);
  // A hint that says how to press, for the device the player used last: "<key>_pad" after a
  // gamepad, "<key>_keys" after the keyboard, when the table has that row; else the key's own
  // text (a touch, the mouse). Read it when the hint is shown, so it follows the device.
  std::string GetHint(const std::string& key);
  // The message used as a format string ({0}, {1:D2}, ...).
  std::string GetMessageFormat(const std::string& key, const std::vector<FormatArg>& args);
  // The message row, or null (no log).
  const MessageCfg* FindMessage(const std::string& key) const;
  // Replaces the message table from a scrambled text (tests, a reload).
  void LoadMessages(std::string_view scrambledText, const std::string& source = "Data/MessageCfg");
  size_t MessageCount() const { return messages_.size(); }

 private:
  ConfigMgr();
  void Init();

  using Table = std::map<int, std::unique_ptr<IConfig>>;
  // Parses the unscrambled text of a table into rows; false with the logged reason.
  template <class T>
  bool ParseRows(const std::string& tableName, std::string_view plainText, std::vector<std::unique_ptr<T>>& rows,
                 bool injected);
  void LogMissingRow(std::string_view rowType, int key);
  // The text as it may appear in a log line: rows carrying service keys are not written out.
  static std::string Loggable(std::string_view json);
  Table& EnsureTable(const std::string& tableName, const std::function<void()>& load);

  std::map<std::string, Table> tables_;
  std::map<std::string, MessageCfg> messages_;
};

// ---- templates ----

template <class T>
bool ConfigMgr::ParseRows(const std::string& tableName, std::string_view plainText,
                          std::vector<std::unique_ptr<T>>& rows, bool injected) {
  Engine::JsonMapper mapper("Data/" + tableName);
  Engine::Json doc;
  if (!mapper.Parse(plainText, doc) || !doc.is_array()) {
    if (injected)
      Engine::Log::Error(tableName + "注入数据源有误:\"" + Loggable(plainText) + "\"");
    else
      Engine::Log::Error("Data/" + tableName + ": cannot read the table: " +
                         (mapper.Ok() ? std::string("not a JSON array of rows") : mapper.Error()));
    return false;
  }
  for (size_t i = 0; i < doc.size(); ++i) {
    auto row = std::make_unique<T>();
    mapper.PushIndex(i);
    mapper.Read(doc[i], *row);
    mapper.Pop();
    if (!mapper.Ok()) {
      if (injected)
        Engine::Log::Error(tableName + "注入数据源有误:\"" + Loggable(plainText) + "\"");
      else
        Engine::Log::Error("Data/" + tableName + ": cannot read the table: " + mapper.Error());
      return false;
    }
    rows.push_back(std::move(row));
  }
  return true;
}

template <class T>
void ConfigMgr::LoadConfig(const std::string& tableName, std::string_view scrambledText) {
  Table& table = tables_[tableName];
  table.clear();
  auto plain = DecryptJson(scrambledText);
  if (!plain) {
    Engine::Log::Error("Data/" + tableName + ": cannot read the table: not UTF-8 text");
    return;
  }
  std::vector<std::unique_ptr<T>> rows;
  // A table that does not parse stays empty as a whole: half a table would hide the fault.
  if (!ParseRows<T>(tableName, *plain, rows, false)) return;
  for (auto& row : rows) {
    row->OnComplete();
    int key = row->Key();
    if (table.count(key)) {
      Engine::Log::Error(tableName + ".json中，id=" + std::to_string(key) + "，有重复");
      continue;
    }
    table.emplace(key, std::move(row));
  }
}

template <class T>
void ConfigMgr::LoadConfig(const std::string& tableName) {
  auto text = LoadFile(tableName);
  if (!text) {
    tables_[tableName].clear();
    return;
  }
  LoadConfig<T>(tableName, *text);
}

template <class T>
const T* ConfigMgr::GetConfigByTable(const std::string& tableName, int key) {
  Table& table = EnsureTable(tableName, [&] { LoadConfig<T>(tableName); });
  auto it = table.find(key);
  const T* row = it == table.end() ? nullptr : dynamic_cast<const T*>(it->second.get());
  if (!row) LogMissingRow(T::kTableName, key);
  return row;
}

template <class T>
std::vector<const T*> ConfigMgr::GetAllConfig(const std::string& tableName, ConfigFilterDelegate<T> filter) {
  Table& table = EnsureTable(tableName, [&] { LoadConfig<T>(tableName); });
  std::vector<const T*> out;
  for (auto& [key, row] : table)
    if (auto* r = dynamic_cast<const T*>(row.get()); r && (!filter || filter(*r))) out.push_back(r);
  return out;
}

template <class T>
void ConfigMgr::InjectCoinfig(std::string_view json, std::string tableName) {
  Table& table = EnsureTable(tableName, [&] { LoadConfig<T>(tableName); });
  Engine::JsonMapper mapper("Data/" + tableName);
  Engine::Json doc;
  if (!mapper.Parse(json, doc) || !doc.is_array()) {
    Engine::Log::Error(tableName + "注入数据源有误:\"" + Loggable(json) + "\"");
    return;
  }
  for (size_t i = 0; i < doc.size(); ++i) {
    auto row = std::make_unique<T>();
    mapper.PushIndex(i);
    mapper.Read(doc[i], *row);
    mapper.Pop();
    if (!mapper.Ok()) {
      Engine::Log::Error(tableName + "注入数据源有误:\"" + Loggable(json) + "\"");
      return;
    }
    row->OnComplete();
    int key = row->Key();
    if (table.count(key)) Engine::Log::Info(tableName + ".json中，id=" + std::to_string(key) + "，注入新数据");
    table[key] = std::move(row);
  }
}

}  // namespace Common::GameCore
