/*
 * Tests both directions of the link between game and host against a fake host object. Calls of
 * GameToPlatform and Statistic end in FakeHost::Invoke, which records them; replies and commands
 * travel back as text messages through the HostBridge to the PlatformToGame receiver, which hands
 * them to waiting handlers or hooks. A reply has the form id:payload, and the id picks the
 * listener. Receiver, bridge, hooks and log switch are process-wide, so the fixture resets them
 * around each test.
 */
#include "host/PlatformToGame.h"

#include <gtest/gtest.h>

#include "engine/HostBridge.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "framework/Notice.h"
#include "host/AppFaceMgr.h"
#include "host/GameToPlatform.h"
#include "host/LogConsole.h"
#include "host/Statistic.h"

using namespace Brightvale;

namespace {

// Records every call before deciding on the answer, so that failed calls count too. A method
// without a prepared answer succeeds with an empty value.
class FakeHost : public Engine::IHostObject {
 public:
  std::vector<std::pair<std::string, Engine::HostArgs>> calls;
  std::map<std::string, Engine::HostValue> answers;
  std::string failWith;
  Engine::HostResult<Engine::HostValue> Invoke(const std::string& method, const Engine::HostArgs& args) override {
    calls.emplace_back(method, args);
    // A non-empty failWith wins over prepared answers and makes every method fail until it is
    // cleared.
    if (!failWith.empty()) return {{}, failWith};
    if (auto it = answers.find(method); it != answers.end()) return {it->second, {}};
    return {};
  }
  int Count(const std::string& method) const {
    int n = 0;
    for (auto& c : calls) n += c.first == method;
    return n;
  }
};

// The runtime and the fake host live as long as one test, while the receiver is the process-wide
// singleton and carries its state over unless it is reset.
class PlatformToGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::HostBridge::ResetForTests();
    GameToPlatform::ResetForTests();
    receiver.ResetForTests();
    // The factory captures its own shared pointer instead of the fixture, so the registered class
    // never refers to a destroyed test object.
    auto h = host;
    Engine::HostClass::Register(kHostClassName, "getInstance", [h](const Engine::HostArgs&) { return h; });
    receiver.Install();
    // The three hooks stand for the busy display, the toast and the gift card switch. They capture
    // the fixture, which is why TearDown resets GameToPlatform before the members go.
    GameToPlatform::SetHooks({[this](bool show) { busy = show; }, [this](const std::string& t) { toasts.push_back(t); },
                              [this] { return giftCard; }});
  }
  void TearDown() override {
    receiver.ResetForTests();
    GameToPlatform::ResetForTests();
    Engine::HostBridge::ResetForTests();
    // The GameLog command can switch logging off for the whole process, which would silence later
    // tests.
    Engine::Log::SetEnabled(true);
  }
  // The frame after sending gives the runtime the chance to deliver the message, so callers can
  // check its effect at once.
  void HostSends(const std::string& method, const std::string& text) {
    Engine::HostBridge::SendMessage(kReceiverName, method, text);
    rt.Frame();
  }

  Engine::Runtime rt;
  std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
  PlatformToGame& receiver = PlatformToGame::Instance();
  bool busy = false;
  bool giftCard = false;
  std::vector<std::string> toasts;
};

}  // namespace

TEST_F(PlatformToGameTest, VideoRepliesReachTheirHandlerOnce) {
  std::vector<bool> results;
  // Returns whether the request was accepted, while the outcome arrives later in results.
  auto watch = [&] { return GameToPlatform::WatchVideo([&](bool ok) { results.push_back(ok); }); };
  EXPECT_TRUE(watch());
  EXPECT_TRUE(busy);
  EXPECT_FALSE(watch());  // a second ask while waiting: toast, no host call
  EXPECT_EQ(toasts, std::vector<std::string>{"wait_moment"});
  EXPECT_EQ(host->Count("WatchVideoBridge"), 1);
  HostSends("Response", "103:1");
  EXPECT_FALSE(busy);
  EXPECT_EQ(results, std::vector<bool>{true});
  HostSends("Response", "103:1");  // nobody waits: dropped
  EXPECT_EQ(results.size(), 1u);

  // The reply has freed the slot, so a new request is accepted again.
  EXPECT_TRUE(watch());
  HostSends("Response", "103:0");
  EXPECT_EQ(results, (std::vector<bool>{true, false}));
  EXPECT_TRUE(watch());
  // A payload that is neither 1 nor 0 still ends the wait and counts as not rewarded, so the
  // player is not left waiting.
  HostSends("Response", "103:garbage");
  EXPECT_EQ(results.back(), false);
}

TEST_F(PlatformToGameTest, MalformedResponsesAreDropped) {
  int calls = 0;
  receiver.AddListener(104, [&](const std::string&) { ++calls; });
  Engine::Log::Capture log;
  // The id must be a plain whole number directly followed by a colon: the cases lack the colon,
  // have letters, no id, a fraction, a leading space, or nothing at all. Listener 104 would be hit
  // if " 104" or "104.5" were read leniently.
  for (const char* bad : {"104", "x:1", ":1", "104.5:{}", " 104:{}", ""}) HostSends("Response", bad);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(log.Contains("malformed reply"));
  // Only the id and the size reach the log, never the payload.
  HostSends("Response", "104:{\"user_id\":\"secret-id\"}");
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(log.Contains("secret-id"));
  EXPECT_TRUE(log.Contains("设备回调：104"));
  // The payload keeps everything after the first ":".
  std::string payload;
  receiver.AddListener(7, [&](const std::string& p) { payload = p; });
  HostSends("Response", "7:a:b");
  EXPECT_EQ(payload, "a:b");
}

TEST_F(PlatformToGameTest, ResponseAsyncWaitsHalfASecondOfRealTime) {
  std::string got;
  receiver.AddListener(103, [&](const std::string& p) { got = p; });
  rt.SetTimeScale(0);  // unscaled time still runs
  HostSends("ResponseAsync", "103:1");
  // 0.4 s is short of the half second and 0.4 + 0.15 = 0.55 s is past it. The margins leave room
  // for the frame that HostSends runs itself.
  rt.RunFor(0.4);
  EXPECT_EQ(got, "");
  rt.RunFor(0.15);
  EXPECT_EQ(got, "1");
}

TEST_F(PlatformToGameTest, UserInformationAcceptsNumbersAsTexts) {
  struct Result {
    bool ok;
    int point;
    float cash;
    std::string currency, userId;
  };
  std::vector<Result> results;
  auto ask = [&] {
    GameToPlatform::GetUserInfo([&](bool ok, int p, float c, const std::string& cur, const std::string& id) {
      results.push_back({ok, p, c, cur, id});
    });
  };
  ask();
  // Two requests but one stored handler, hence two host calls and a single result below.
  ask();  // the first handler stays; the host is asked again
  EXPECT_EQ(host->Count("GetUserInfo"), 2);
  HostSends("Response", R"(104:{"point":"120","cash":"1.25","currency":"€","user_id":"u1"})");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].ok);
  EXPECT_EQ(results[0].point, 120);
  EXPECT_FLOAT_EQ(results[0].cash, 1.25f);
  EXPECT_EQ(results[0].currency, "€");
  EXPECT_EQ(results[0].userId, "u1");

  ask();
  // The same fields as bare JSON numbers; the numeric user id 77 must come out as the text "77".
  HostSends("Response", R"(104:{"point":5,"cash":2,"currency":"$","user_id":77})");
  EXPECT_TRUE(results[1].ok);
  EXPECT_EQ(results[1].userId, "77");

  // Each bad reply must still reach the handler, with ok false and zero points. 4294967297 is 2^32
  // + 1 and would become 1 if cut to 32 bits; 1e300 fits a double but neither an int nor a float;
  // 1e400 does not even fit a double.
  for (const char* bad : {"104:not json", R"(104:{"point":"many","cash":1,"currency":"$","user_id":"u"})",
                          R"(104:{"cash":1})", "104:[1,2]",
                          // Numbers out of range are refused, not wrapped (or undefined).
                          R"(104:{"point":4294967297,"cash":1,"currency":"$","user_id":"u"})",
                          R"(104:{"point":1e300,"cash":1,"currency":"$","user_id":"u"})",
                          R"(104:{"point":1,"cash":1e300,"currency":"$","user_id":"u"})",
                          R"(104:{"point":1e400,"cash":1,"currency":"$","user_id":"u"})"}) {
    // A reply uses up its handler, so every case has to ask anew.
    ask();
    HostSends("Response", bad);
    EXPECT_FALSE(results.back().ok) << bad;
    EXPECT_EQ(results.back().point, 0);
  }
}

TEST_F(PlatformToGameTest, CommandsFromTheHost) {
  // One command drives both the log switch and the diagnostics display, so the two are checked
  // together in each state.
  HostSends("GameLog", "0");
  EXPECT_FALSE(Engine::Log::IsEnabled());
  EXPECT_FALSE(receiver.DiagnosticsShown());
  HostSends("GameLog", "1");
  EXPECT_TRUE(Engine::Log::IsEnabled());
  EXPECT_TRUE(receiver.DiagnosticsShown());
  Engine::Log::Info("console line");
  EXPECT_EQ(receiver.ConsoleLines().back(), "console line");
  EXPECT_TRUE(LogConsole::IsShown(rt));
  // The console gets a frame to take up the new line before its text is read.
  rt.Frame();
  auto* console = rt.PersistentRoot().Find("LogConsole")->GetComponent<LogConsole>();
  EXPECT_NE(console->ShownText().find("console line"), std::string::npos);

  bool net = true;
  // Only the network time hook is given; the other two stay empty because no command in this test
  // needs them.
  receiver.SetHooks({[&](bool v) { net = v; }, nullptr, nullptr});
  HostSends("SetUseNetWorkTime", "0");
  EXPECT_FALSE(net);
  // Values other than "0" can switch it on too, here "2".
  HostSends("SetUseNetWorkTime", "2");
  EXPECT_TRUE(net);

  HostSends("ShowPrivateDialog", "anything");
  // Quitting is only requested on the runtime, so the test goes on and can read the flag.
  HostSends("QuitTheGame", "");
  EXPECT_TRUE(rt.QuitRequested());
}

TEST_F(PlatformToGameTest, ABDataChangeCountsOnlyDuringSplash) {
  std::vector<int> notices;
  int resets = 0;
  receiver.SetHooks({nullptr,
                     [&] {
                       ++resets;
                       return std::string(R"([{"switch_norm":"0"}])");
                     },
                     [&](int n) { notices.push_back(n); }});
  rt.RegisterScene("Splash", [](Engine::Node&) {});
  rt.RegisterScene("LevelScene", [](Engine::Node&) {});
  // The scene is loaded and a frame run before the message, since the current scene decides
  // whether the notice counts.
  rt.LoadScene("Splash");
  rt.Frame();
  Engine::Log::Capture log;
  HostSends("NotifyBaseDataUpdate", "");
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(notices, std::vector<int>{107});
  EXPECT_TRUE(log.Contains("收到AB变化通知，重新获取728AB：[{\"switch_norm\":\"0\"}]"));
  rt.LoadScene("LevelScene");
  rt.Frame();
  HostSends("NotifyBaseDataUpdate", "");
  // Neither the reset hook nor the notice hook ran again, so both counts stay at 1.
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(notices.size(), 1u);
}

TEST_F(PlatformToGameTest, GuardedCallsLogAndAnswerNeutral) {
  host->answers["GetVersionCodeBridge"] = 42;
  host->answers["GetDevicesInfoBridge"] = std::string(R"({"did":"abc"})");
  EXPECT_EQ(GameToPlatform::GetVersionCode(), 42);
  Engine::Log::Capture log;
  EXPECT_EQ(GameToPlatform::GetDevicesInfo(), R"({"did":"abc"})");
  EXPECT_FALSE(log.Contains("abc"));  // the device id stays out of the log
  host->answers["GetDevicesInfoBridge"] = std::string("other");
  // The host would now answer "other", but the first value stays until GameToPlatform is reset.
  EXPECT_EQ(GameToPlatform::GetDevicesInfo(), R"({"did":"abc"})");  // cached for the run

  host->failWith = "boom";
  // A failing host yields the neutral value of each return type: 0, an empty text and false. The
  // error text goes to the log behind the method's name.
  EXPECT_EQ(GameToPlatform::GetVersionCode(), 0);
  EXPECT_EQ(GameToPlatform::GetABDataById(842), "");
  EXPECT_FALSE(GameToPlatform::IsTarget());
  EXPECT_TRUE(log.Contains("SendMessageToAndroid----------GetVersionCodeBridge: errorboom"));
  host->failWith.clear();
  // The call itself succeeds, but a text where an int is expected is not converted: "7" gives 0,
  // not 7.
  host->answers["GetVersionCodeBridge"] = std::string("7");  // wrong type
  EXPECT_EQ(GameToPlatform::GetVersionCode(), 0);

  // No host at all.
  GameToPlatform::ResetForTests();
  // The reset comes first so that no host object obtained earlier is kept; only then does removing
  // the class leave the game without a host.
  Engine::HostClass::Unregister(kHostClassName);
  EXPECT_EQ(GameToPlatform::GetABDataById(1041), "");
  EXPECT_TRUE(log.Contains("SendMessageToAndroid----------GetABDataByIdBridge: error"));
}

TEST_F(PlatformToGameTest, RedeemPagesOnlyWithTheGiftCardSwitch) {
  GameToPlatform::OpenCheckView();
  GameToPlatform::OpenPointView();
  GameToPlatform::OpenDetail();
  GameToPlatform::OpenScrollScene(1);
  // With the switch off the host is not called at all, not even for a call it could refuse.
  EXPECT_TRUE(host->calls.empty());
  giftCard = true;
  GameToPlatform::OpenCheckView();
  GameToPlatform::OpenScrollScene(1);
  EXPECT_EQ(host->Count("OpenCheckView"), 1);
  EXPECT_EQ(host->Count("OpenScrollScene"), 1);
  GameToPlatform::PlayFullAd(12, "");
  ASSERT_EQ(host->calls.back().first, "PlayAdsBridge");
  // The number must travel as an int, because std::get throws when the variant holds another type.
  EXPECT_EQ(std::get<int>(host->calls.back().second[0]), 12);
}

TEST_F(PlatformToGameTest, AnalyticsFieldsInOrder) {
  // An empty optional is sent as an empty text, so the fields after it keep their positions.
  Statistic::Upload(Statistic::SubUiShow(), std::optional<SubUiTabType>{},
                    std::optional<SubUiTabType>{SubUiTabType::VictoryDialog});
  Statistic::Upload(Statistic::Rates(), std::optional<RateEntranceType>{RateEntranceType::SecondShow},
                    std::optional<RateTabType>{});
  // Upload takes entrance, tab and object in that order, but the host receives code, object,
  // entrance, tab, remark. So "3", LatestLevel, "12" arrives as "12", "3", LatestLevel.
  Statistic::Upload(Statistic::LiveCost(), "3", std::string(Name(LiveCostTabType::LatestLevel)), "12");
  // The level number 9 goes into the object field and the booster into the tab, under a reporting
  // name that differs from the enum's: Lollipop is sent as ForceDestroy and Bomb as CrossDestroy.
  Statistic::OnBoosterUsed(9, Tilecraft::Game::Common::BoosterType::Lollipop);
  Statistic::OnBoosterUsed(9, Tilecraft::Game::Common::BoosterType::Bomb);
  AppFaceMgr::Instance()->Upload("all_button_click", "Canvas-Play", "", "");
  std::vector<std::vector<std::string>> sent;
  for (auto& [m, args] : host->calls) {
    ASSERT_EQ(m, "Upload103Bridge");
    std::vector<std::string> t;
    for (auto& a : args) t.push_back(std::get<std::string>(a));
    sent.push_back(t);
  }
  using V = std::vector<std::string>;
  ASSERT_EQ(sent.size(), 6u);
  EXPECT_EQ(sent[0], (V{"bright_subui_show", "", "", "VictoryDialog", ""}));
  EXPECT_EQ(sent[1], (V{"bright_rate", "", "SecondShow", "", ""}));
  EXPECT_EQ(sent[2], (V{"bright_live_cost", "12", "3", "LatestLevel", ""}));
  EXPECT_EQ(sent[3], (V{"bright_item_during", "9", "", "ForceDestroy", ""}));
  EXPECT_EQ(sent[4], (V{"bright_item_during", "9", "", "CrossDestroy", ""}));
  EXPECT_EQ(sent[5], (V{"all_button_click", "", "Canvas-Play", "", ""}));
}

// Every event is logged, but a button press only at debug level: the console at its default
// level is not filled with one line per press.
TEST_F(PlatformToGameTest, ButtonPressEventsLogAtDebugLevel) {
  std::vector<std::pair<Engine::Log::Level, std::string>> lines;
  // The listener receives debug lines although the console level is Info, so the level of each
  // line can be checked directly.
  int id = Engine::Log::AddListener([&](Engine::Log::Level level, const std::string& line) {
    if (line.starts_with("Upload103")) lines.emplace_back(level, line);
  });
  AppFaceMgr::Instance()->Upload("all_button_click", "Canvas-Play", "", "");
  Statistic::Upload(Statistic::LiveCost(), "3", std::string(Name(LiveCostTabType::LatestLevel)), "12");
  // The listener refers to the local vector and has to be removed before the test ends.
  Engine::Log::RemoveListener(id);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].first, Engine::Log::Level::Debug);
  EXPECT_EQ(lines[0].second, "Upload103 code=all_button_click, obj=, ent=Canvas-Play, tab=, remark=");
  EXPECT_EQ(lines[1].first, Engine::Log::Level::Info);
  EXPECT_EQ(Engine::Log::ConsoleLevel(), Engine::Log::Level::Info);
  EXPECT_EQ(Engine::Log::ParseLevel("debug"), Engine::Log::Level::Debug);
  // An unknown name gives no level instead of falling back to a default.
  EXPECT_EQ(Engine::Log::ParseLevel("verbose"), std::nullopt);
}
