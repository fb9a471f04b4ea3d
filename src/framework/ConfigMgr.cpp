/*
 * Loads the scrambled data tables and answers message lookups from them. The first Instance() call
 * reads the message table: file text is descrambled with the shared key, parsed as JSON and
 * indexed by message key. Other tables are loaded on demand through EnsureTable. A lookup finds
 * the row here, then lets the installed AppFace choose the language column. The key is shared by
 * all instances and is used at load time, so it has to be set before the first Instance() call or
 * be followed by a new Init().
 */
#include "framework/ConfigMgr.h"

#include "engine/Runtime.h"

#include "framework/AppFace.h"
#include "framework/ResMgr.h"
#include "framework/TextScramble.h"

namespace Common::GameCore {
namespace {
std::unique_ptr<ConfigMgr>& Slot() {
  static std::unique_ptr<ConfigMgr> slot;
  return slot;
}
std::string& KeySlot() {
  static std::string key = BV_TABLE_KEY;
  return key;
}
}  // namespace

void JsonFields(Engine::JsonFieldReader& f, MessageCfg& r) {
  f("key", r.key)("message", r.message)("cn_sc", r.cn_sc)("cn_tr", r.cn_tr)("de", r.de)("fr", r.fr)("es", r.es)(
      "pt", r.pt)("jp", r.jp)("ru", r.ru)("th", r.th);
}

// An unknown column name yields a shared empty string, so the returned reference is valid in that
// case too; otherwise it points into this row and lasts as long as the row does.
const std::string& MessageCfg::Column(std::string_view column) const {
  static const std::string none;
  if (column == "message") return message;
  if (column == "cn_sc") return cn_sc;
  if (column == "cn_tr") return cn_tr;
  if (column == "de") return de;
  if (column == "fr") return fr;
  if (column == "es") return es;
  if (column == "pt") return pt;
  if (column == "jp") return jp;
  if (column == "ru") return ru;
  if (column == "th") return th;
  return none;
}

ConfigMgr& ConfigMgr::Instance() {
  if (!Slot()) {
    Slot().reset(new ConfigMgr());
    // The slot is filled before Init() runs, so a nested Instance() call during loading gets this
    // object instead of building another.
    Slot()->Init();
  }
  return *Slot();
}

void ConfigMgr::ResetInstance() { Slot().reset(); }

std::string_view ConfigMgr::Key() { return KeySlot(); }

void ConfigMgr::SetKey(std::string key) {
  if (!IsValidTableKey(key))
    Engine::Log::Error("the data-table key must be 8 ASCII characters; the tables will not read");
  KeySlot() = std::move(key);
}

ConfigMgr::ConfigMgr() = default;

// Dropping the rows invalidates pointers handed out by FindMessage; other tables load again at
// their next EnsureTable. If the message file is missing, the message table stays empty.
void ConfigMgr::Init() {
  tables_.clear();
  messages_.clear();
  auto text = LoadFile("MessageCfg");
  if (text) LoadMessages(*text);
}

std::optional<std::string> ConfigMgr::DecryptJson(std::string_view text) { return ScrambleUtf8(text, Key()); }

std::u16string ConfigMgr::TextDecrypt(std::u16string_view text, std::u16string_view key) {
  return Common::GameCore::TextDecrypt(text, key);
}

std::optional<std::string> ConfigMgr::LoadFile(const std::string& tableName) {
  std::string path = "Data/" + tableName;
  auto text = ResMgr::Instance().LoadData(path);
  if (!text) Engine::Log::Error("load json config file fail! path=" + path);
  return text;
}

void ConfigMgr::LoadMessages(std::string_view scrambledText, const std::string& source) {
  messages_.clear();
  auto plain = DecryptJson(scrambledText);
  if (!plain) {
    Engine::Log::Error(source + ": cannot read the message table: not UTF-8 text");
    return;
  }
  Engine::JsonMapper mapper(source);
  std::vector<MessageCfg> rows;
  Engine::Json doc;
  // Read runs only when Parse succeeded, and Ok() is tested after it. On either failure messages_
  // stays empty, as it was cleared above.
  if (!mapper.Parse(*plain, doc) || (mapper.Read(doc, rows), !mapper.Ok())) {
    Engine::Log::Error(source + ": cannot read the message table: " + mapper.Error());
    return;
  }
  for (auto& row : rows) {
    // The first row with a given key wins; later duplicates are logged and dropped.
    if (messages_.count(row.key)) {
      Engine::Log::Error("MessageCfg.json中，key=" + row.key + "，有重复");
      continue;
    }
    // Copied out because the whole row, its key included, is moved into the map.
    std::string key = row.key;
    messages_.emplace(std::move(key), std::move(row));
  }
}

const MessageCfg* ConfigMgr::FindMessage(const std::string& key) const {
  auto it = messages_.find(key);
  return it == messages_.end() ? nullptr : &it->second;
}

std::string ConfigMgr::GetMessage(const std::string& key) {
  if (key.empty()) return "";
  const MessageCfg* row = FindMessage(key);
  if (!row) {
    Engine::Log::Error("MessageCfg.json中，key=" + key + "，不存在");
    return "";
  }
  return AppFace::Instance().GetMessage(*row, key);
}

std::string ConfigMgr::GetHint(const std::string& key) {
  Engine::Runtime* rt = Engine::Runtime::Current();
  // Without a running runtime the pointer wording is used.
  const Engine::InputDevice device = rt ? rt->GetInput().LastDevice() : Engine::InputDevice::Pointer;
  if (device != Engine::InputDevice::Pointer) {
    // On a gamepad the key "jump" becomes "jump_pad"; on the remaining non-pointer device it
    // becomes "jump_keys".
    const std::string variant = key + (device == Engine::InputDevice::Gamepad ? "_pad" : "_keys");
    // Probed with FindMessage because GetMessage would log an error for a variant that does not
    // exist; a key without one falls back to its plain text.
    if (FindMessage(variant)) return GetMessage(variant);
  }
  return GetMessage(key);
}

std::string ConfigMgr::GetMessageFormat(const std::string& key, const std::vector<FormatArg>& args) {
  return FormatText(GetMessage(key), args);
}

std::string ConfigMgr::Loggable(std::string_view json) {
  // The quotes are part of the search, so only the complete quoted name matches. One hit hides the
  // whole text and leaves just its length.
  for (std::string_view secret : {"\"apiKey\"", "\"apiSecret\"", "\"desKey\""})
    if (json.find(secret) != std::string_view::npos)
      return "(" + std::to_string(json.size()) + " characters with service keys, not shown)";
  return std::string(json);
}

void ConfigMgr::LogMissingRow(std::string_view rowType, int key) {
  Engine::Log::Error("表" + std::string(rowType) + "上没有此数据" + std::to_string(key));
}

ConfigMgr::Table& ConfigMgr::EnsureTable(const std::string& tableName, const std::function<void()>& load) {
  auto it = tables_.find(tableName);
  if (it != tables_.end()) return it->second;
  load();
  // load() is expected to fill this entry. If it did not, an empty table is created here, and
  // later calls return that without loading again.
  return tables_[tableName];
}

}  // namespace Common::GameCore
