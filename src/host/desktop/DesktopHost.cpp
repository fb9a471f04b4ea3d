/*
 * Answers the game's host calls on a desktop machine, covering ads, user information, A/B data,
 * analytics and the redeem pages. Install registers one host under the class name the game looks
 * up, and calls then enter through Invoke, which picks the action by method name. Answers that
 * take time go back as text messages through Reply. The open page and its opening time are shared
 * state: Invoke sets them, Update ends a video that has run its length, and ClosePage ends a page
 * early. Update has to run regularly, since it also notices edits of the A/B override file.
 */
#include "host/desktop/DesktopHost.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/Device.h"
#include "engine/FileRead.h"
#include "engine/InstallLayout.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "host/GameToPlatform.h"

namespace Brightvale::Desktop {
namespace {

using Engine::HostArgs;
using Engine::HostResult;
using Engine::HostValue;

// The static inside the function is made on first use, so static initialisation order does not
// matter. It is returned by reference because Install fills the slot and Uninstall empties it.
std::shared_ptr<DesktopHost>& Installed() {
  static std::shared_ptr<DesktopHost> host;
  return host;
}

// A result pairs a value with an error text: Done leaves the error empty, Fail leaves the value
// empty.
HostResult<HostValue> Done(HostValue v = {}) { return {std::move(v), {}}; }
HostResult<HostValue> Fail(std::string error) { return {{}, std::move(error)}; }

// The count is compared first, so the loop cannot index past the end of args. Each kind is the
// position of an alternative in HostValue.
bool ArgsAre(const HostArgs& args, std::initializer_list<size_t> kinds) {
  if (args.size() != kinds.size()) return false;
  size_t i = 0;
  for (size_t k : kinds)
    if (args[i++].index() != k) return false;
  return true;
}
// These must follow the order of the alternatives in HostValue. If they drift apart, ArgsAre lets
// a wrong type through and the std::get after it throws.
constexpr size_t kBool = 1, kInt = 2, kText = 5;

int64_t WallMilliseconds() {
  // Analytics lines carry the real time of the event, as an upload would.
  return Engine::DeviceClock::UtcMs();
}

// A missing file is no news; one that is there but cannot be taken (a device, a FIFO, too big)
// is said and read as missing.
std::string ReadText(const std::filesystem::path& file, bool& ok) {
  // Callers must look at ok, because a failed read also returns the empty text.
  std::string error;
  auto text = Engine::ReadFileBounded(file.string(), Engine::kMaxSettingsFileBytes, error);
  ok = text.has_value();
  if (!ok && std::filesystem::exists(file)) Engine::Log::Warning("Desktop host: " + error + "; not used");
  return ok ? std::move(*text) : std::string();
}

// "de_DE.UTF-8" -> "DE"; "" when the locale names no country.
std::string CountryFromLocale() {
  // The usual locale precedence: the first variable that is set and not empty decides. With
  // LC_ALL=C the answer is "" even if LANG names a country.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string s(v);
    auto us = s.find('_');
    if (us == std::string::npos) return "";
    // For "de_DE.UTF-8" the underscore is at 2, so the two characters from 3 on give "DE". A
    // cut-off "de_D" yields one character and counts as no country.
    std::string c = s.substr(us + 1, 2);
    return c.size() == 2 ? c : "";
  }
  return "";
}

}  // namespace

// The match is exact and case-sensitive. The empty text is refused here; OptionsFromCommandLine
// turns it into "normal" beforehand.
std::optional<AdsMode> ParseAdsMode(const std::string& text) {
  if (text == "normal") return AdsMode::Normal;
  if (text == "instant") return AdsMode::Instant;
  if (text == "fail") return AdsMode::Fail;
  return std::nullopt;
}

// On false, out may already hold the options that were checked before the failing one. An empty
// giftCard leaves out.giftCard untouched; while that is unset, ABData answers from the A/B files.
bool OptionsFromCommandLine(const std::string& abFile, const std::string& ads, const std::string& giftCard,
                            DesktopHostOptions& out, std::string& error) {
  auto mode = ParseAdsMode(ads.empty() ? "normal" : ads);
  if (!mode) {
    error = "--ads must be normal, instant or fail, not \"" + ads + "\"";
    return false;
  }
  out.ads = *mode;
  if (giftCard == "on" || giftCard == "1" || giftCard == "true")
    out.giftCard = true;
  else if (giftCard == "off" || giftCard == "0" || giftCard == "false")
    out.giftCard = false;
  else if (!giftCard.empty()) {
    error = "--giftcard must be on or off, not \"" + giftCard + "\"";
    return false;
  }
  if (!abFile.empty()) {
    std::error_code ec;
    // The error_code form does not throw, so a missing path, an unreadable one and a directory all
    // end in the same message.
    if (!std::filesystem::is_regular_file(abFile, ec)) {
      error = "--ab: no file " + abFile;
      return false;
    }
    out.abOverrideFile = abFile;
  }
  return true;
}

// There is no default case, so a compiler can warn when a new page has no name here.
const char* PageName(HostPage page) {
  switch (page) {
    case HostPage::None:
      return "none";
    case HostPage::Interstitial:
      return "interstitial";
    case HostPage::Video:
      return "video";
    case HostPage::RedeemCash:
      return "redeem-cash";
    case HostPage::RedeemPoints:
      return "redeem-points";
    case HostPage::Detail:
      return "detail";
    case HostPage::Wheel:
      return "wheel";
  }
  return "?";
}

// The order matters: the override path is built from profile_, and LoadAB reads that path. The
// parameter has been moved from, so the body uses options_.
DesktopHost::DesktopHost(DesktopHostOptions options) : options_(std::move(options)) {
  profile_ = options_.profileDirectory.empty() ? Engine::Device::ProfileDirectory() : options_.profileDirectory;
  std::error_code ec;
  std::filesystem::create_directories(profile_, ec);
  abOverride_ = options_.abOverrideFile.empty() ? profile_ / "ab_override.json" : options_.abOverrideFile;
  LoadAB();
  redeem_ = std::make_unique<HostRedeem>(OrderJournal(), options_.assets, options_.wallet);
}

DesktopHost::~DesktopHost() = default;

// A host installed earlier is removed first, so one registration and one poller exist at a time.
// Without a runtime no poller is added, and the caller must call Update itself for videos to end
// and override edits to be seen.
std::shared_ptr<DesktopHost> DesktopHost::Install(DesktopHostOptions options, Engine::Runtime* runtime) {
  Uninstall();
  auto host = std::make_shared<DesktopHost>(std::move(options));
  Installed() = host;
  // Installed() is the owner. The registered factory keeps a weak reference, so the registration
  // does not prolong the host's life and yields null once the host is gone.
  std::weak_ptr<DesktopHost> weak = host;
  Engine::HostClass::Register(kHostClassName, "getInstance",
                              [weak](const HostArgs&) -> std::shared_ptr<Engine::IHostObject> { return weak.lock(); });
  if (runtime) {
    host->runtime_ = runtime;
    // Weak: the game may still hold the host object after Uninstall.
    host->pollerId_ = runtime->AddFramePoller([weak] {
      auto* rt = Engine::Runtime::Current();
      if (auto h = weak.lock(); h && rt) h->Update(rt->Time().unscaledTime);
    });
  }
  Engine::Log::Info("Desktop host ready (profile " + host->profile_.string() + ")");
  return host;
}

void DesktopHost::Uninstall() {
  auto& host = Installed();
  if (!host) return;
  Engine::HostClass::Unregister(kHostClassName);
  // The stored pointer is compared before it is used, so a runtime that is no longer the current
  // one is not touched.
  if (host->runtime_ && host->runtime_ == Engine::Runtime::Current())
    host->runtime_->RemoveFramePoller(host->pollerId_);
  // The object can outlive this call through a reference held by the game, so it must not keep the
  // runtime pointer.
  host->runtime_ = nullptr;
  host.reset();
}

// A borrowed pointer, null when no host is installed. Do not keep it across Install or Uninstall,
// which drop the owning reference.
DesktopHost* DesktopHost::Current() { return Installed().get(); }

// Page timers use the same unscaled clock that the poller passes to Update. Without a runtime, the
// time of the last Update call stands in.
double DesktopHost::Now() const {
  if (auto* rt = Engine::Runtime::Current()) return rt->Time().unscaledTime;
  return lastNow_;
}

int DesktopHost::VersionCode() {
  // "1.2.3" -> 10203: rises with every release, as an app store version code must.
  int parts[3] = {0, 0, 0};
  std::string v = BV_VERSION;
  std::stringstream ss(v);
  std::string item;
  for (int i = 0; i < 3 && std::getline(ss, item, '.'); ++i) parts[i] = std::atoi(item.c_str());
  // Codes keep the order of versions while the second and third parts stay below 100: 1.100.0
  // would give 20000, the same as 2.0.0. Missing parts count as 0, so "1.2" gives 10200.
  return parts[0] * 10000 + parts[1] * 100 + parts[2];
}

std::string DesktopHost::DevicesInfo() const {
  nlohmann::json info = {
      {"app_version_number", VersionCode()},
      {"channel", "desktop"},
      {"country", CountryFromLocale()},
      {"did", Engine::Device::DeviceId()},
      {"user_type", 0},
      {"lang", Engine::Device::Language()},
      {"net_type", "LAN"},
      {"phone_model", Engine::Device::Model()},
      {"system_version_name", Engine::Device::OSVersion()},
  };
  return info.dump();
}

void DesktopHost::Reply(const std::string& method, const std::string& text) {
  Engine::HostBridge::SendMessage(options_.receiver, method, text);
}

// Methods that read arguments check them with ArgsAre before std::get. An unknown name comes back
// as an error result, not as an exception.
HostResult<HostValue> DesktopHost::Invoke(const std::string& method, const HostArgs& args) {
  auto bad = [&] { return Fail("bad arguments for " + method); };
  if (method == "EnterGameBridge") {
    enteredGame_ = true;
    return Done();
  }
  if (method == "EnterMainSceneBridge") {
    enteredMainScene_ = true;
    return Done();
  }
  if (method == "GetDevicesInfoBridge") return Done(DevicesInfo());
  if (method == "GetABDataByIdBridge") {
    if (!ArgsAre(args, {kInt})) return bad();
    return Done(ABData(std::get<int>(args[0])));
  }
  if (method == "GetVersionCodeBridge") return Done(VersionCode());
  if (method == "IsTargetBridge") return Done(false);
  if (method == "SetBannerActiveBridge") {
    if (!ArgsAre(args, {kBool})) return bad();
    banner_ = std::get<bool>(args[0]);
    return Done();
  }
  if (method == "PlayAdsBridge") {
    if (!ArgsAre(args, {kInt, kText})) return bad();
    if (options_.ads != AdsMode::Normal) return Done();  // the test modes never block the screen
    // An ad is dropped while another page is open, though the call still succeeds. Taking over
    // from a running video would lose its reply, since Update and ClosePage answer only while the
    // page is Video.
    if (page_ == HostPage::None) {
      page_ = HostPage::Interstitial;
      pageOpenedAt_ = Now();
    }
    return Done();
  }
  if (method == "WatchVideoBridge") {
    // After listener id 103 the payload is 1 for a video watched to its end and 0 otherwise. In
    // normal mode the page is just opened here; the reply comes from Update when the time is up,
    // or from ClosePage when the player leaves early.
    if (options_.ads == AdsMode::Instant)
      Reply("Response", "103:1");
    else if (options_.ads == AdsMode::Fail)
      Reply("Response", "103:0");
    else if (page_ == HostPage::Video)
      Reply("Response", "103:0");  // one video at a time
    else {
      page_ = HostPage::Video;
      pageOpenedAt_ = Now();
    }
    return Done();
  }
  if (method == "GetUserInfo") {
    if (!options_.wallet) {
      Reply("Response", "104:" + UserInfoJson());
      return Done();
    }
    // The wallet answer may arrive after the host is gone, hence the weak reference. When it
    // brings no wallet, the reply is still sent from the kept record, so the game's waiting
    // handler is not left hanging.
    options_.wallet([weak = weak_from_this()](std::optional<HostWallet> wallet) {
      auto self = weak.lock();
      if (!self) return;
      if (wallet) self->KeepWallet(*wallet);
      self->Reply("Response", "104:" + self->UserInfoJson());
    });
    return Done();
  }
  if (method == "Upload103Bridge") {
    if (!ArgsAre(args, {kText, kText, kText, kText, kText})) return bad();
    // dump() without an indent adds no line breaks and escapes those inside the texts, so one
    // event stays one line of the file.
    nlohmann::json line = {{"time", WallMilliseconds()},
                           {"code", std::get<std::string>(args[0])},
                           {"object", std::get<std::string>(args[1])},
                           {"entrance", std::get<std::string>(args[2])},
                           {"tab", std::get<std::string>(args[3])},
                           {"remark", std::get<std::string>(args[4])}};
    AppendAnalytics(line.dump());
    return Done();
  }
  if (method == "UploadAfEvent") {
    if (!ArgsAre(args, {kText})) return bad();
    AppendAnalytics(nlohmann::json{{"time", WallMilliseconds()}, {"af", std::get<std::string>(args[0])}}.dump());
    return Done();
  }
  if (method == "QuitGameBridge") {
    if (auto* rt = Engine::Runtime::Current()) rt->Quit();
    return Done();
  }
  auto openPage = [&](HostPage page) {
    page_ = page;
    pageOpenedAt_ = Now();
    // Both native pages show the service's catalogue and wallet.
    redeem_->Open();
    return Done();
  };
  if (method == "OpenCheckView") return openPage(HostPage::RedeemCash);
  if (method == "OpenPointView") return openPage(HostPage::RedeemPoints);
  if (method == "OpenDetail") return openPage(HostPage::Detail);
  if (method == "OpenScrollScene") {
    if (!ArgsAre(args, {kInt})) return bad();
    return openPage(HostPage::Wheel);
  }
  return Fail("no host method " + method);
}

void DesktopHost::Update(double unscaledNow) {
  lastNow_ = unscaledNow;
  // The 1e-9 keeps a rounding error from delaying the end by a frame. The page is cleared before
  // the reply, so a new video request made in answer to it finds no video open.
  if (page_ == HostPage::Video && unscaledNow + 1e-9 >= pageOpenedAt_ + kVideoSeconds) {
    page_ = HostPage::None;
    Reply("Response", "103:1");
  }
  if (unscaledNow + 1e-9 >= nextAbPoll_) {
    // The next check is counted from now, not from the planned time, so a long pause leads to one
    // check instead of a burst.
    nextAbPoll_ = unscaledNow + kAbPollSeconds;
    CheckABOverride();
  }
}

double DesktopHost::VideoSecondsLeft() const {
  if (page_ != HostPage::Video) return 0;
  double left = pageOpenedAt_ + kVideoSeconds - Now();
  // The time can run out shortly before Update closes the page; the clamp keeps a negative rest
  // from showing.
  return left > 0 ? left : 0;
}

// Just the interstitial makes the player wait. A video can be left at once, at the price of the
// reply 103:0.
bool DesktopHost::CanClosePage() const {
  if (page_ == HostPage::None) return false;
  if (page_ == HostPage::Interstitial) return Now() + 1e-9 >= pageOpenedAt_ + kInterstitialCloseAfter;
  return true;
}

void DesktopHost::OpenRedeemPage() {
  page_ = HostPage::RedeemCash;
  pageOpenedAt_ = Now();
  redeem_->Open();
}

// When closing is not allowed yet, nothing changes. The kind of page is remembered before page_ is
// cleared, because the reply for an unfinished video depends on it.
bool DesktopHost::ClosePage() {
  if (!CanClosePage()) return false;
  HostPage closed = page_;
  page_ = HostPage::None;
  redeem_->Close();
  if (closed == HostPage::Video) Reply("Response", "103:0");
  return true;
}

// Each test's data is kept as JSON text, the form ABData hands out: {"842":[{"switch_norm":"1"}]}
// stores [{"switch_norm":"1"}] under "842". A missing or malformed file gives an empty map;
// required affects just the warning.
std::map<std::string, std::string> DesktopHost::ReadABFile(const std::filesystem::path& file, bool required) const {
  std::map<std::string, std::string> out;
  bool ok = false;
  std::string text = ReadText(file, ok);
  if (!ok) {
    if (required) Engine::Log::Warning("Desktop host: no A/B file " + file.string());
    return out;
  }
  // With exceptions switched off, malformed text comes back as a discarded value, which the next
  // line tests.
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    Engine::Log::Warning("Desktop host: " + file.string() + " is not a JSON object of test ids; ignored");
    return out;
  }
  for (auto& [id, data] : json.items()) out[id] = data.dump();
  return out;
}

void DesktopHost::LoadAB() {
  // An installed copy reads its own content; a build tree its source content.
  auto content = !options_.contentDirectory.empty()          ? options_.contentDirectory
                 : Engine::InstallLayout::InstalledContent() ? *Engine::InstallLayout::InstalledContent()
                                                             : std::filesystem::path(BV_CONTENT_DIR);
  abDefaults_ = ReadABFile(content / "Host" / "ab_defaults.json", true);
  abOverrides_ = ReadABFile(abOverride_, false);
  std::error_code ec;
  // The stamp is remembered so that the first poll does not take the file just read for a change.
  // No stamp means there is no readable file.
  auto stamp = std::filesystem::last_write_time(abOverride_, ec);
  abStamp_ = ec ? std::nullopt : std::optional(stamp);
}

void DesktopHost::CheckABOverride() {
  std::error_code ec;
  auto stamp = std::filesystem::last_write_time(abOverride_, ec);
  std::optional<std::filesystem::file_time_type> now = ec ? std::nullopt : std::optional(stamp);
  // Comparing optionals also catches a file that appears or is deleted, since one side is then
  // empty.
  if (now == abStamp_) return;
  abStamp_ = now;
  auto before = abOverrides_;
  abOverrides_ = ReadABFile(abOverride_, false);
  // The contents decide, not the stamp: saving the file with the same data sends no notice.
  // Deleting it empties the map, and ABData falls back to the defaults.
  if (before != abOverrides_) {
    Engine::Log::Info("Desktop host: A/B data changed (" + abOverride_.string() + ")");
    Reply("NotifyBaseDataUpdate", "");
  }
}

// The first source that knows the id wins: the gift-card option for test 842, then the override
// file, then the defaults. An unknown id gives "".
std::string DesktopHost::ABData(int id) const {
  if (id == 842 && options_.giftCard)
    return nlohmann::json::array({{{"switch_norm", *options_.giftCard ? "1" : "0"}}}).dump();
  std::string key = std::to_string(id);
  if (auto it = abOverrides_.find(key); it != abOverrides_.end()) return it->second;
  if (auto it = abDefaults_.find(key); it != abDefaults_.end()) return it->second;
  return "";
}

// Reading can also write: a missing or damaged record is replaced by a first-run one, and a mended
// one is saved again.
std::string DesktopHost::UserInfoJson() {
  nlohmann::json user;
  bool ok = false;
  std::string text = ReadText(UserFile(), ok);
  if (ok) user = nlohmann::json::parse(text, nullptr, false);
  if (!ok || user.is_discarded() || !user.is_object()) {
    if (ok) Engine::Log::Warning("Desktop host: " + UserFile().string() + " is damaged; a new record is made");
    user = {{"point", 0}, {"cash", 0.0}, {"currency", "$"}, {"user_id", Engine::Device::DeviceId()}};
    KeepUser(user.dump(2));
    return user.dump();
  }
  // A member that is neither a number nor a text (the record takes either, as the service's
  // answers do) is put back to its first-run value, said, and kept mended.
  const nlohmann::json fresh = {
      {"point", 0}, {"cash", 0.0}, {"currency", "$"}, {"user_id", Engine::Device::DeviceId()}};
  bool mended = false;
  for (const auto& [name, value] : fresh.items()) {
    auto it = user.find(name);
    // An absent member stays absent. A "cash" of null becomes 0.0, while a "point" of "12" is left
    // as text.
    if (it == user.end() || it->is_number() || it->is_string()) continue;
    Engine::Log::Warning("Desktop host: " + UserFile().string() + ": \"" + name + "\" holds " + it->type_name() +
                         "; treated as absent");
    *it = value;
    mended = true;
  }
  if (mended) KeepUser(user.dump(2));
  return user.dump();
}

// Goes through UserInfoJson, so this call may create or mend the record too. A symbol that is
// absent, empty or a number gives "$".
std::string DesktopHost::CurrencySymbol() {
  auto user = nlohmann::json::parse(UserInfoJson(), nullptr, false);
  if (user.is_object() && user.contains("currency") && user["currency"].is_string()) {
    std::string symbol = user["currency"].get<std::string>();
    if (!symbol.empty()) return symbol;
  }
  return "$";
}

void DesktopHost::KeepWallet(const HostWallet& wallet) {
  nlohmann::json user = nlohmann::json::parse(UserInfoJson(), nullptr, false);
  if (!user.is_object()) return;
  // Points must match exactly and cash within half a cent: 1.50 against 1.504 is the same, against
  // 1.51 it is not. Indexing a missing member adds a null, which is no number, so the record is
  // then rewritten.
  const bool same = user["point"].is_number() && user["point"].get<double>() == wallet.point &&
                    user["cash"].is_number() && std::abs(user["cash"].get<double>() - wallet.cash) < 0.005;
  if (same) return;
  user["point"] = wallet.point;
  user["cash"] = wallet.cash;
  KeepUser(user.dump(2));
}

void DesktopHost::KeepUser(const std::string& text) {
  // Written whole and renamed into place: a kill mid-write leaves the old record, and a FIFO or
  // device standing where the file was is replaced instead of blocking the start.
  std::error_code ec;
  // A file cannot be renamed over a directory, so one standing there is removed first.
  // symlink_status does not follow links, so a link to a directory is not taken for one and its
  // target is not emptied.
  if (std::filesystem::is_directory(std::filesystem::symlink_status(UserFile(), ec)))
    std::filesystem::remove_all(UserFile(), ec);
  std::string error;
  // A failure is logged and the game goes on: UserInfoJson still returns the record it has in
  // memory.
  if (!Engine::WriteFileAtomic(UserFile().string(), text + "\n", error))
    Engine::Log::Warning("Desktop host: cannot keep the user record: " + error);
}

void DesktopHost::AppendAnalytics(const std::string& line) {
  // Opened per event so every line is in the file even if the game is killed right after. Never
  // blocking, and only into a regular file: a FIFO or device in its place is skipped, once logged.
  const int fd = ::open(AnalyticsFile().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  struct stat st {};
  // The check is made on the opened descriptor, not the path, so it concerns the very file that is
  // written to.
  const bool regular = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (regular) {
    const std::string text = line + "\n";
    // The line goes out in a single write, and a short write counts as a failure.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (written) return;
  } else if (fd >= 0) {
    ::close(fd);
  }
  if (!analyticsRefused_)
    Engine::Log::Warning("Desktop host: cannot write " + AnalyticsFile().string() +
                         (fd >= 0 && !regular ? " (not a regular file)" : "") + "; analytics lines are not kept");
  // This silences repeated warnings only; later events still try the file again.
  analyticsRefused_ = true;
}

}  // namespace Brightvale::Desktop
