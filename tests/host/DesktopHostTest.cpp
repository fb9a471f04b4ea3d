/*
 * Exercises the desktop host that plays the platform's part: videos, interstitials, banner, device
 * data, AB data, user record and analytics. Requests go out through the game's platform calls, the
 * host keeps a current page and its timer, and replies come back through the receiver when frames
 * run. Each test gets its own profile directory, since the host reads and writes files there.
 * Bridge, platform calls and receiver are shared by the process and are reset around every test.
 */
#include "host/desktop/DesktopHost.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "engine/Device.h"
#include "engine/HostBridge.h"
#include "engine/Runtime.h"
#include "host/GameToPlatform.h"
#include "host/PlatformToGame.h"

using namespace Brightvale;
using namespace Brightvale::Desktop;

namespace {

class DesktopHostTest : public ::testing::Test {
 protected:
  // The process id and test name make the directory unique, and leftovers are removed first. The
  // receiver is installed after the resets, as they would undo it.
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("bv-host-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Engine::Device::SetProfileDirectory(dir);
    Engine::HostBridge::ResetForTests();
    GameToPlatform::ResetForTests();
    PlatformToGame::Instance().ResetForTests();
    PlatformToGame::Instance().Install();
  }
  // The host goes first, because it still uses the runtime and the bridge that are cleared after
  // it.
  void TearDown() override {
    DesktopHost::Uninstall();
    PlatformToGame::Instance().ResetForTests();
    GameToPlatform::ResetForTests();
    Engine::HostBridge::ResetForTests();
    std::filesystem::remove_all(dir);
  }
  // May be called again within a test; the new host then replaces the earlier one. An empty gift
  // card option leaves the switch to the AB data.
  DesktopHost& Start(AdsMode ads = AdsMode::Normal, std::optional<bool> giftCard = {}) {
    DesktopHostOptions o;
    o.profileDirectory = dir;
    o.ads = ads;
    o.giftCard = giftCard;
    return *DesktopHost::Install(o, &rt);
  }
  // Each line of the file is a JSON document of its own, so a broken line throws here and fails
  // the test.
  std::vector<nlohmann::json> AnalyticsLines(DesktopHost& host) {
    std::ifstream in(host.AnalyticsFile());
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }

  std::filesystem::path dir;
  Engine::Runtime rt;
  std::vector<bool> videos;
  // Collects every video reply in order, so a second or missing reply shows up as a wrong length.
  std::function<void(bool)> record = [this](bool ok) { videos.push_back(ok); };
};

}  // namespace

TEST_F(DesktopHostTest, VideoWatchedToTheEndRepliesWatched) {
  auto& host = Start();
  ASSERT_TRUE(GameToPlatform::WatchVideo(record));
  EXPECT_EQ(host.Page(), HostPage::Video);
  // The video lasts five seconds: at 4.9 s there is no reply and 0.1 s is left, and at 5.1 s the
  // reply has come.
  rt.RunFor(4.9);
  EXPECT_TRUE(videos.empty());
  EXPECT_NEAR(host.VideoSecondsLeft(), 0.1, 0.05);
  rt.RunFor(0.2);
  EXPECT_EQ(videos, std::vector<bool>{true});
  EXPECT_EQ(host.Page(), HostPage::None);
}

TEST_F(DesktopHostTest, VideoClosedEarlyRepliesFailed) {
  auto& host = Start();
  ASSERT_TRUE(GameToPlatform::WatchVideo(record));
  rt.RunFor(2.0);
  EXPECT_TRUE(host.ClosePage());
  rt.Frame();
  EXPECT_EQ(videos, std::vector<bool>{false});
  // Runs past the video's full length to show that closing the page also stopped its timer.
  rt.RunFor(5.0);  // no late second reply
  EXPECT_EQ(videos.size(), 1u);
}

TEST_F(DesktopHostTest, AdModesAnswerAtOnce) {
  // In both modes no page opens and the reply is ready after one frame.
  for (auto [mode, expect] : {std::pair{AdsMode::Instant, true}, std::pair{AdsMode::Fail, false}}) {
    videos.clear();
    auto& host = Start(mode);
    ASSERT_TRUE(GameToPlatform::WatchVideo(record));
    rt.Frame();
    EXPECT_EQ(videos, std::vector<bool>{expect});
    GameToPlatform::PlayFullAd(5, "");
    EXPECT_EQ(host.Page(), HostPage::None);  // test modes show no interstitial
    // Clears the request state so that the second mode starts from nothing.
    GameToPlatform::ResetForTests();
  }
  EXPECT_EQ(ParseAdsMode("instant"), AdsMode::Instant);
  EXPECT_FALSE(ParseAdsMode("sometimes"));
}

TEST_F(DesktopHostTest, InterstitialClosesOnlyAfterTwoSeconds) {
  auto& host = Start();
  GameToPlatform::PlayFullAd(12, "");
  EXPECT_EQ(host.Page(), HostPage::Interstitial);
  // At 1.5 s closing is refused; after another 0.6 s, at 2.1 s, it works.
  rt.RunFor(1.5);
  EXPECT_FALSE(host.ClosePage());
  rt.RunFor(0.6);
  EXPECT_TRUE(host.ClosePage());
  EXPECT_EQ(host.Page(), HostPage::None);
  GameToPlatform::ShowBanner(true);
  EXPECT_TRUE(host.BannerVisible());
}

TEST_F(DesktopHostTest, DeviceInformationAndABData) {
  Start();
  auto info = nlohmann::json::parse(GameToPlatform::GetDevicesInfo());
  for (const char* member : {"app_version_number", "channel", "country", "did", "user_type", "lang", "net_type",
                             "phone_model", "system_version_name"})
    EXPECT_TRUE(info.contains(member)) << member;
  EXPECT_EQ(info["did"], Engine::Device::DeviceId());
  EXPECT_EQ(info["app_version_number"], GameToPlatform::GetVersionCode());

  // The AB data is an array whose first element holds the switches. An id without data gives an
  // empty text, which is not valid JSON, so callers must test for it before parsing.
  auto global = nlohmann::json::parse(GameToPlatform::GetABDataById(1041));
  ASSERT_TRUE(global.is_array());
  for (const char* f : {"live_times", "live_cd", "live_full", "live_init", "item_max", "balance_max",
                        "interstitial_level", "rate_level_1", "rate_level_2"})
    EXPECT_TRUE(global[0].contains(f)) << f;
  EXPECT_EQ(nlohmann::json::parse(GameToPlatform::GetABDataById(842))[0]["switch_norm"], "1");
  EXPECT_EQ(GameToPlatform::GetABDataById(5), "");
}

TEST_F(DesktopHostTest, OverrideFileChangeNotifiesTheGame) {
  auto& host = Start();
  int notices = 0;
  PlatformToGame::Instance().SetHooks({nullptr, [] { return std::string(); }, [&](int) { ++notices; }});
  // The game takes a data change into account only while the Splash scene is active, so one is
  // registered and loaded.
  rt.RegisterScene("Splash", [](Engine::Node&) {});
  rt.LoadScene("Splash");
  // Time passes without a file first, to show that the check itself sends no notice.
  rt.RunFor(1.5);
  EXPECT_EQ(notices, 0);
  {
    std::ofstream out(dir / "ab_override.json");
    out << R"({"842": [{"switch_norm": "0"}]})";
  }
  // Long enough for the host to notice the new file; one change gives one notice, not one per
  // check.
  rt.RunFor(1.5);
  EXPECT_EQ(notices, 1);
  // The text is written out again without spaces, so it differs from the file's own layout.
  EXPECT_EQ(host.ABData(842), R"([{"switch_norm":"0"}])");
  EXPECT_NE(host.ABData(1041), "");  // other tests keep their defaults
  // The command line's switch wins.
  auto& forced = Start(AdsMode::Normal, true);
  EXPECT_EQ(forced.ABData(842), R"([{"switch_norm":"1"}])");
}

TEST_F(DesktopHostTest, UserInformationFromTheProfileRecord) {
  auto& host = Start();
  {
    // The cash value is a text here and still has to arrive as a number.
    std::ofstream out(host.UserFile());
    out << R"({"point": 250, "cash": "3.5", "currency": "€", "user_id": "local-1"})";
  }
  bool ok = false;
  float cash = 0;
  std::string id;
  GameToPlatform::GetUserInfo([&](bool k, int, float c, const std::string&, const std::string& u) {
    ok = k;
    cash = c;
    id = u;
  });
  // The reply is sent as a message, so the handler has not run until a frame passes.
  rt.Frame();
  EXPECT_TRUE(ok);
  EXPECT_FLOAT_EQ(cash, 3.5f);
  EXPECT_EQ(id, "local-1");
}

TEST_F(DesktopHostTest, AnalyticsAppendOneLinePerEvent) {
  auto& host = Start();
  // The arguments are code, object, entrance, tab and remark, in that order.
  GameToPlatform::Upload103("bright_results", "12", "5", "3", "");
  GameToPlatform::UploadAf("level_10");
  auto lines = AnalyticsLines(host);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["code"], "bright_results");
  EXPECT_EQ(lines[0]["object"], "12");
  EXPECT_EQ(lines[0]["entrance"], "5");
  EXPECT_EQ(lines[0]["tab"], "3");
  EXPECT_EQ(lines[0]["remark"], "");
  EXPECT_TRUE(lines[0]["time"].is_number_integer());
  // This kind of event has a single field under its own key.
  EXPECT_EQ(lines[1]["af"], "level_10");
}

TEST_F(DesktopHostTest, BadArgumentsAreErrorsNotCrashes) {
  auto& host = Start();
  // A text where a number is expected, too few arguments and an unknown name all come back as
  // failed results.
  EXPECT_FALSE(host.Invoke("PlayAdsBridge", {std::string("12")}).Ok());
  EXPECT_FALSE(host.Invoke("Upload103Bridge", {std::string("a")}).Ok());
  EXPECT_FALSE(host.Invoke("NoSuchBridge", {}).Ok());
  EXPECT_TRUE(host.Invoke("IsTargetBridge", {}).Ok());
}

TEST(DesktopHostOptions, FromTheCommandLine) {
  DesktopHostOptions o;
  std::string error;
  EXPECT_TRUE(OptionsFromCommandLine("", "instant", "off", o, error));
  EXPECT_EQ(o.ads, AdsMode::Instant);
  // The setting is optional, so this holds only if it was set and is false; an unset value would
  // not be equal.
  EXPECT_EQ(o.giftCard, false);
  EXPECT_FALSE(OptionsFromCommandLine("", "often", "", o, error));
  // The message has to name the option, so the user can tell which one was refused.
  EXPECT_NE(error.find("--ads"), std::string::npos);
  EXPECT_FALSE(OptionsFromCommandLine("", "normal", "maybe", o, error));
  EXPECT_FALSE(OptionsFromCommandLine("/no/such/ab.json", "normal", "", o, error));
}
