// The desktop stand-in for the application around the game. It runs inside the game process
// behind the same bridge an Android host would use: it registers the host class
// "com.bright.vale.matching.gameevent.GameEventHandler" (static "getInstance"), answers every
// host method, and sends its later replies as messages to the game's receiver.
//
//   device information   JSON from this machine (version, language, device id, OS, model)
//   A/B data             content/Host/ab_defaults.json, overridden per test id by the override
//                        file (profile/ab_override.json, or --ab FILE); a change of the file
//                        while running sends "NotifyBaseDataUpdate"
//   ads                  banner flag; interstitial page closable after 2 s; rewarded video page
//                        with a 5 s countdown, replying "103:1" when watched to the end and
//                        "103:0" when closed early. Modes: Normal, Instant (every video watched
//                        at once, no interstitial), Fail (every video fails at once)
//   user information     profile/host_user.json {point, cash, currency, user_id}, reply on 104
//   analytics            one JSON line per event appended to profile/analytics.jsonl
//   native pages         the redeem page (cash and points entries: the wallet, the gift cards and
//                        a redemption through the consume endpoint, HostRedeem.h) and the bonus
//                        page (lucky-draw detail and wheel entries: what the host offers)
//
// Timing runs on the runtime's unscaled time (virtual in tests), driven by a frame poller.
// Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/HostBridge.h"
#include "host/desktop/HostRedeem.h"

namespace Engine {
class Runtime;
}

namespace Brightvale::Desktop {

enum class AdsMode { Normal, Instant, Fail };
// "normal", "instant", "fail"; nullopt for anything else.
std::optional<AdsMode> ParseAdsMode(const std::string& text);

// The host's visible page (one at a time; the banner is separate).
enum class HostPage { None, Interstitial, Video, RedeemCash, RedeemPoints, Detail, Wheel };
const char* PageName(HostPage page);

// The wallet the user-asset service holds for the player.
struct HostWallet {
  int point = 0;
  double cash = 0;
};
// Asks the service for it; done(none) when it cannot say (no user yet, no answer).
using HostWalletSource = std::function<void(std::function<void(std::optional<HostWallet>)> done)>;

struct DesktopHostOptions {
  std::filesystem::path profileDirectory;  // empty: Engine::Device::ProfileDirectory()
  std::filesystem::path contentDirectory;  // empty: the installed or source content
  std::filesystem::path abOverrideFile;    // empty: profile/ab_override.json
  AdsMode ads = AdsMode::Normal;
  std::optional<bool> giftCard;  // forces test 842's switch_norm when set
  std::string receiver = "PlatformToGame";
  // A phone's host answers the user information with the wallet the services keep; with a
  // source the desktop host does the same (its record follows the answer), else it answers the
  // record as it stands.
  HostWalletSource wallet;
  // The user-asset service of the redeem page (unset: the page says it cannot load).
  HostAssetService assets;
};

// Options from the app's command line: --ab FILE, --ads normal|instant|fail, --giftcard on|off
// (also 1|0|true|false; empty leaves the A/B data alone). False and a message on a bad value.
bool OptionsFromCommandLine(const std::string& abFile, const std::string& ads, const std::string& giftCard,
                            DesktopHostOptions& out, std::string& error);

class DesktopHost final : public Engine::IHostObject, public std::enable_shared_from_this<DesktopHost> {
 public:
  static constexpr double kVideoSeconds = 5.0;
  static constexpr double kInterstitialCloseAfter = 2.0;
  static constexpr double kAbPollSeconds = 1.0;

  explicit DesktopHost(DesktopHostOptions options);
  ~DesktopHost() override;

  // Creates the host, registers its class with the bridge and, when a runtime is given, drives
  // its timers from that runtime's frames. Uninstall (or the next Install) removes it.
  static std::shared_ptr<DesktopHost> Install(DesktopHostOptions options, Engine::Runtime* runtime);
  static void Uninstall();
  static DesktopHost* Current();

  Engine::HostResult<Engine::HostValue> Invoke(const std::string& method, const Engine::HostArgs& args) override;

  // Advances timers to the given unscaled time (the frame poller calls this).
  void Update(double unscaledNow);

  // The page state, for the visuals and tests.
  HostPage Page() const { return page_; }
  bool BannerVisible() const { return banner_; }
  double VideoSecondsLeft() const;
  bool CanClosePage() const;
  // The player closes the page: an unfinished video answers "103:0"; an interstitial closes only
  // once closable. False when nothing closed.
  bool ClosePage();
  // The bonus page's way on to the redeem page.
  void OpenRedeemPage();
  HostRedeem& Redeem() { return *redeem_; }
  // The currency symbol of the host's user record ("$" until it names another).
  std::string CurrencySymbol();
  std::filesystem::path OrderJournal() const { return profile_ / "host_order.json"; }
  bool EnteredGame() const { return enteredGame_; }
  bool EnteredMainScene() const { return enteredMainScene_; }

  // The A/B data text of a test id ("" when neither file has it).
  std::string ABData(int id) const;
  std::string DevicesInfo() const;
  static int VersionCode();

  const std::filesystem::path& ProfileDirectory() const { return profile_; }
  std::filesystem::path AnalyticsFile() const { return profile_ / "analytics.jsonl"; }
  std::filesystem::path UserFile() const { return profile_ / "host_user.json"; }

 private:
  void Reply(const std::string& method, const std::string& text);
  void LoadAB();
  std::map<std::string, std::string> ReadABFile(const std::filesystem::path& file, bool required) const;
  void CheckABOverride();
  std::string UserInfoJson();
  void KeepWallet(const HostWallet& wallet);
  // Replaces the user record file with `text` (a JSON object).
  void KeepUser(const std::string& text);
  void AppendAnalytics(const std::string& line);
  double Now() const;

  DesktopHostOptions options_;
  std::filesystem::path profile_;
  std::filesystem::path abOverride_;
  std::map<std::string, std::string> abDefaults_, abOverrides_;
  std::optional<std::filesystem::file_time_type> abStamp_;
  double nextAbPoll_ = 0;

  std::unique_ptr<HostRedeem> redeem_;
  HostPage page_ = HostPage::None;
  double pageOpenedAt_ = 0;
  bool banner_ = false;
  bool enteredGame_ = false;
  bool enteredMainScene_ = false;
  bool analyticsRefused_ = false;  // the analytics file took no line (logged once)
  double lastNow_ = 0;
  Engine::Runtime* runtime_ = nullptr;
  int pollerId_ = 0;
};

}  // namespace Brightvale::Desktop
