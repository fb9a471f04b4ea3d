/*
 * Answers questions about the host machine from environment variables, system files and the
 * current runtime, and starts the desktop's link opener. Overrides and remembered answers share
 * one state object behind St(), so a setter affects the getters called after it. The device id
 * depends on the profile directory: it is looked up there, checked as a UUID, and made and written
 * anew when that check fails. Links go through one filter before a launcher or a spawned process
 * sees them. Failures are logged or answered with a fallback value.
 */
#include "engine/Device.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "engine/FileRead.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

extern char** environ;

namespace Engine {
namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxDeviceIdBytes = 4096;  // one UUID line; anything longer is not one

// Empty texts and paths mean "not set" here, while osRead and modelRead are separate flags because
// an empty OS or model text is a valid remembered answer.
struct DeviceState {
  std::string languageOverride;
  fs::path profileOverride;
  std::string deviceId;
  fs::path deviceIdDir;  // the profile the cached id belongs to
  bool deviceIdDamaged = false;
  bool osRead = false, modelRead = false;
  std::string os, model;
  Device::Launcher launcher;
};

// Built on first use, so a call made during another file's static initialisation still finds a
// constructed object.
DeviceState& St() {
  static DeviceState state;
  return state;
}

// The casts to unsigned char matter: isspace is undefined for negative char values, which UTF-8
// bytes can be. A text of nothing but whitespace ends with b == e and gives an empty string.
std::string Trim(std::string s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string ReadFirstLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  if (in) std::getline(in, line);
  return Trim(line);
}

// Both letter cases pass, and so does any UUID version: only the length and the places of the
// dashes are fixed.
bool IsUuid(std::string_view s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

std::string NewUuid() {
  // Version 4 (random) UUID from the system's entropy source.
  std::random_device rd;
  unsigned char b[16];
  for (int i = 0; i < 16; i += 4) {
    uint32_t v = rd();
    // Each 32-bit draw fills four bytes, lowest first, so four draws make the 16 bytes.
    for (int k = 0; k < 4; ++k) b[i + k] = static_cast<unsigned char>(v >> (8 * k));
  }
  // The high four bits of byte 6 hold the version and the top two bits of byte 8 the variant: 0xab
  // becomes 0x4b, and 0xff becomes 0xbf.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    // Dashes go before bytes 4, 6, 8 and 10, which puts them at text positions 8, 13, 18 and 23,
    // where IsUuid expects them.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[b[i] >> 4];
    out += hex[b[i] & 15];
  }
  return out;
}

// Needs a non-empty argv, since args[0] names the program and is searched for on PATH. True means
// the process was started, not that the link was opened.
bool SpawnDetached(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers refer into argv's own strings, so argv must stay unchanged until the spawn call
  // returns; the list must end in a null pointer.
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  // posix_spawnp returns the error number itself, so the message is built from rc and not from
  // errno.
  if (rc != 0) {
    Log::Warning("OpenURL: cannot start " + argv[0] + ": " + std::strerror(rc));
    return false;
  }
  // Reap the opener when it ends so it leaves no zombie; the game does not wait for it.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace

std::string Device::NormalizeLanguage(std::string_view locale) {
  // "ll_CC.charset@modifier" or "ll-CC".
  std::string s(locale.substr(0, locale.find_first_of(".@")));
  for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // The neutral locales are tested after the charset is cut off, so "C.UTF-8" gives no answer just
  // as "C" does.
  if (s.empty() || s == "c" || s == "posix") return "";
  size_t sep = s.find_first_of("_-");
  std::string lang = s.substr(0, sep);
  // "zh_TW.UTF-8" arrives here as "zh_tw" and splits into "zh" and "tw", which ends as "zh-tw".
  // Without a separator the region stays empty, so a bare "zh" ends as "zh".
  std::string region = sep == std::string::npos ? "" : s.substr(sep + 1);
  for (char ch : lang)
    if (ch < 'a' || ch > 'z') return "";
  if (lang.size() < 2 || lang.size() > 3) return "";
  // The message table's own column names are accepted as codes too ("jp", "cn_sc", "cn_tr").
  if (lang == "jp") return "ja";
  if (lang == "cn" && region == "sc") return "zh-cn";
  if (lang == "cn" && region == "tr") return "zh-tw";
  // The region is dropped for languages other than Chinese, so "pt-br" gives "pt".
  if (lang != "zh") return lang;
  if (region == "cn" || region == "sg" || region == "hans") return "zh-cn";
  if (region == "tw" || region == "hk" || region == "mo" || region == "hant") return "zh-tw";
  return "zh";
}

std::string Device::Language() {
  // An override that does not normalise is passed over here, so the environment decides instead.
  if (!St().languageOverride.empty()) {
    std::string l = NormalizeLanguage(St().languageOverride);
    if (!l.empty()) return l;
  }
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // A variable set to an empty text counts as unset, and the next one is asked.
    if (!v || !*v) continue;
    // A set variable decides even when it names the neutral locale ("C"): that means English.
    std::string l = NormalizeLanguage(v);
    return l.empty() ? "en" : l;
  }
  return "en";
}

void Device::SetLanguageOverride(std::string language) {
  // The warning does not stop the text from being stored; Language() normalises it again on each
  // call and falls back by itself.
  if (!language.empty() && NormalizeLanguage(language).empty())
    Log::Warning("Device: language \"" + language + "\" is not a language code; using the system's");
  St().languageOverride = std::move(language);
}

fs::path Device::ProfileDirectory() {
  fs::path dir = St().profileOverride;
  if (dir.empty()) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask, and HOME is used
    // instead.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) {
      dir = fs::path(xdg) / "brightvale";
    } else {
      const char* home = std::getenv("HOME");
      dir = fs::path(home && *home ? home : ".") / ".local" / "share" / "brightvale";
    }
  }
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    // The path is returned even when it could not be created, so callers must still handle failing
    // reads and writes in it.
    if (ec) Log::Error("Device: cannot create the profile directory " + dir.string() + ": " + ec.message());
  }
  return dir;
}

void Device::SetProfileDirectory(fs::path directory) { St().profileOverride = std::move(directory); }

std::string Device::DeviceId() {
  DeviceState& st = St();
  fs::path dir = ProfileDirectory();
  // The cached id counts only for the directory it came from, so a changed profile directory leads
  // to a fresh lookup.
  if (!st.deviceId.empty() && st.deviceIdDir == dir) return st.deviceId;
  fs::path file = dir / "device_id";
  std::error_code ec;
  std::string id;
  st.deviceIdDamaged = false;
  // symlink_status looks at the link itself, so a dangling link counts as a damaged file and not
  // as a missing one.
  if (fs::symlink_status(file, ec).type() != fs::file_type::not_found) {
    // Bounded and never blocking: a FIFO or a link to a device in its place must not hang a start.
    std::string error;
    auto text = ReadFileBounded(file.string(), kMaxDeviceIdBytes, error);
    // Only the first line is judged, so text after the first newline does not spoil a valid id.
    if (text) id = Trim(text->substr(0, text->find('\n')));
    if (!IsUuid(id)) {
      Log::Warning("Device: " + file.string() + " does not hold a device id" + (text ? "" : " (" + error + ")") +
                   "; making a new one");
      id.clear();
      st.deviceIdDamaged = true;
    }
  }
  if (id.empty()) {
    id = NewUuid();
    // Written whole or not at all, so a crash never leaves half an id behind; the rename also
    // replaces whatever stood in the file's place.
    std::string error;
    // A rename cannot put a file in a directory's place, so a directory of that name is removed
    // with its contents first.
    if (fs::is_directory(fs::symlink_status(file, ec))) fs::remove_all(file, ec);
    if (!WriteFileAtomic(file.string(), id + "\n", error)) Log::Error("Device: cannot keep the device id: " + error);
  }
  // Cached even when writing failed, so the id stays the same for the rest of this run with this
  // profile.
  st.deviceId = id;
  st.deviceIdDir = dir;
  return id;
}

bool Device::DeviceIdWasDamaged() {
  // The lookup is what sets the flag, so it has to run before the flag is read.
  DeviceId();
  return St().deviceIdDamaged;
}

bool Device::RestoreDeviceId(const std::string& id) {
  if (!IsUuid(id)) return false;
  DeviceState& st = St();
  const fs::path dir = ProfileDirectory();
  std::string error;
  // The file is written before the cache changes; on failure the current id and the damaged flag
  // stay as they were.
  if (!WriteFileAtomic((dir / "device_id").string(), id + "\n", error)) {
    Log::Error("Device: cannot keep the device id: " + error);
    return false;
  }
  st.deviceId = id;
  st.deviceIdDir = dir;
  st.deviceIdDamaged = false;
  return true;
}

bool Device::IsDeviceId(std::string_view text) { return IsUuid(text); }

Vec2 Device::ScreenSize() {
  if (Runtime* rt = Runtime::Current()) return rt->Backend().ScreenSize();
  return {720, 1280};
}

Rect Device::SafeArea() {
  if (Runtime* rt = Runtime::Current()) return rt->Backend().SafeArea();
  return {0, 0, 720, 1280};
}

bool Device::IsOpenableURL(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  for (auto& ch : scheme) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  bool web = scheme == "http" || scheme == "https";
  if (!web && scheme != "market") return false;
  std::string_view rest = url.substr(colon + 1);
  // A web link needs something after the two slashes, while a market link needs only something
  // after the colon.
  if (web && (rest.substr(0, 2) != "//" || rest.size() <= 2)) return false;
  if (!web && rest.empty()) return false;
  // A link is one argument: no spaces, no control characters.
  for (char ch : url) {
    unsigned char u = static_cast<unsigned char>(ch);
    // Bytes from 0x80 up pass, so unescaped UTF-8 in a link is accepted.
    if (u <= 0x20 || u == 0x7f) return false;
  }
  return true;
}

bool Device::OpenURL(const std::string& url) {
  if (!IsOpenableURL(url)) {
    Log::Warning("OpenURL: refused \"" + url + "\" (only http, https and market links open)");
    return false;
  }
  Log::Info("OpenURL: " + url);
  std::vector<std::string> argv{"xdg-open", url};
  // A set launcher replaces the spawn entirely, and its result becomes the answer of OpenURL.
  if (St().launcher) return St().launcher(argv);
  return SpawnDetached(argv);
}

void Device::SetLauncher(Launcher launcher) { St().launcher = std::move(launcher); }

void Device::Vibrate(int milliseconds) { Log::Info("Vibrate: " + std::to_string(milliseconds) + " ms"); }

std::string Device::OSVersion() {
  DeviceState& st = St();
  if (st.osRead) return st.os;
  // Set before reading, so a missing file is not tried again on later calls.
  st.osRead = true;
  std::ifstream in("/etc/os-release");
  std::string line, name, version;
  while (std::getline(in, line)) {
    auto value = [&](std::string_view key) -> std::string {
      std::string v = Trim(line.substr(key.size()));
      // One matching pair of quotes is stripped: VERSION_ID="12" gives 12.
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
      return v;
    };
    if (line.rfind("PRETTY_NAME=", 0) == 0)
      st.os = value("PRETTY_NAME=");
    else if (line.rfind("NAME=", 0) == 0)
      name = value("NAME=");
    else if (line.rfind("VERSION_ID=", 0) == 0)
      version = value("VERSION_ID=");
  }
  // Used only without a PRETTY_NAME: the name "Debian" and version "12" give "Debian 12", and a
  // version alone gives nothing.
  if (st.os.empty() && !name.empty()) st.os = version.empty() ? name : name + " " + version;
  return st.os;
}

std::string Device::Model() {
  DeviceState& st = St();
  if (st.modelRead) return st.model;
  st.modelRead = true;
  st.model = ReadFirstLine("/sys/devices/virtual/dmi/id/product_name");
  return st.model;
}

// Also drops a launcher set by a test, so OpenURL starts real processes again afterwards.
void Device::ResetForTests() { St() = DeviceState{}; }

}  // namespace Engine
