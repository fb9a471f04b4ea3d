// A fresh profile, a headless runtime on the virtual clock with the view manager, the game's
// messages, a recording host (analytics, video requests) and the flow's roads recorded instead
// of taken, for the level dialogs and shops.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/Goal.h"
#include "board/Level.h"
#include "board/PuzzleMatchManager.h"
#include "economy/CommonPrefsMgr.h"
#include "economy/EconomyTestSupport.h"
#include "economy/LivesSystem.h"
#include "economy/UserModel.h"
#include "engine/Device.h"
#include "engine/HostBridge.h"
#include "engine/Runtime.h"
#include "engine/Store.h"
#include "engine/Template.h"
#include "engine/Text.h"
#include "flow/FlowRoads.h"
#include "flow/NoMoveDialog.h"
#include "flow/ScenePopups.h"
#include "framework/AppFace.h"
#include "framework/ConfigMgr.h"
#include "framework/FrameworkComponents.h"
#include "framework/Language.h"
#include "framework/ResMgr.h"
#include "framework/Toast.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"
#include "host/GameToPlatform.h"
#include "host/PlatformToGame.h"

namespace FlowTest {

// A running level as the dialogs see it.
class FakeScene final : public Brightvale::Game::IGameSceneFace {
 public:
  // Owned by the scene and empty until a test assigns one; until then level() returns null.
  std::unique_ptr<Tilecraft::Game::Common::Level> lvl;
  int score = 0;
  int limitLeft = 0;
  int continues = 0;
  // Paths in the order they were asked for; nothing is opened.
  std::vector<std::string> popups;
  const Tilecraft::Game::Common::Level* level() const override { return lvl.get(); }
  int Score() const override { return score; }
  int currentLimitBeforeAward() const override { return limitLeft; }
  void Continue() override { ++continues; }
  void OpenPopup(const std::string& path) override { popups.push_back(path); }
};

// A fresh profile and recording host (the economy tests' own), plus the view manager, the
// game's messages and the flow's recorded roads.
class DialogTest : public BvTest::ProfileTest {
 protected:
  // The base class goes first because it provides the profile and host the rest builds on. The
  // singletons used here outlive a test, so their state is reset or overwritten before the first
  // frame runs at the end. A new global that dialogs read needs the same treatment here.
  void SetUp() override {
    BvTest::ProfileTest::SetUp();
    // Drops values cached from an earlier test, which would otherwise hide the fresh profile.
    Common::CommonPrefsMgr::Instance().ClearCache();
    Brightvale::PlatformToGame::Instance().Install();
    Common::GameCore::ConfigMgr::ResetInstance();
    Common::SetDeviceLanguage(Common::ELanguage::Other);
    Common::AppFace::AssembleAppFace(std::make_shared<Common::LanguageAppFace>());
    auto& templates = Engine::TemplateRegistry::Instance();
    Common::GameCore::RegisterFrameworkComponents(templates);
    Common::GameCore::RegisterUiKitBorders();
    Tilecraft::Game::Scenes::RegisterFlowComponents(templates);

    // Clears the table before filling it, so a road not set below cannot keep a recorder from
    // another test.
    Brightvale::Game::ResetRoads();
    auto& roads = Brightvale::Game::Roads();
    roads.startLevel = [this](int level, Tilecraft::Game::Common::StartDashBoosterType booster) {
      started.push_back({level, booster});
    };
    roads.returnToMap = [this] { ++mapReturns; };
    roads.openStarReward = [this](int stars) { starRewards.push_back(stars); };
    roads.showCommonReward = [this](const std::string& reward, int count) {
      rewards.push_back(reward + " " + std::to_string(count));
    };
    // Reads the member when the road is called, so a test may change giftCard at any time after
    // SetUp.
    roads.giftCardSwitch = [this] { return giftCard; };
    auto& manager = Tilecraft::Game::Common::PuzzleMatchManager::Instance();
    manager.startDashBooster = Tilecraft::Game::Common::StartDashBoosterType::None;
    manager.IsLastLevelSuccess = false;
    Engine::Store::Shared().SetInt("num_lives", 5);
    rt.Frame();
  }
  // The roads hold lambdas that capture this fixture, so they must be cleared before it is
  // destroyed. The base class is torn down last, the reverse of SetUp.
  void TearDown() override {
    Brightvale::Game::ResetRoads();
    Common::AppFace::AssembleAppFace(nullptr);
    Common::ResetDeviceLanguage();
    BvTest::ProfileTest::TearDown();
  }

  // "object|entrance|tab" of each analytics event with this code.
  std::vector<std::string> Events(const std::string& code) const {
    std::vector<std::string> out;
    // Leaves out field 0 and joins the next three, so each upload must have at least four fields.
    // For example, fields 1 to 3 of "play", "map" and "2" give "play|map|2".
    for (auto& e : host->Uploads(code)) out.push_back(e[1] + "|" + e[2] + "|" + e[3]);
    return out;
  }
  Common::GameCore::UIMgr& Ui() { return *Common::GameCore::UIMgr::Instance(); }
  // Only the state Open counts; a view in any other state gives false.
  template <class T>
  bool IsOpen() {
    return Ui().GetState<T>() == Common::GameCore::EViewState::Open;
  }
  // Lets open and close animations finish.
  void Settle() { rt.RunFor(0.4, 1.0 / 60); }
  // The host's answer to the waiting video request.
  void VideoReply(bool watched) {
    // The digit after the colon carries the answer: 1 for watched to the end, 0 for not. The frame
    // that follows lets the dialogs react before the test looks.
    Engine::HostBridge::SendMessage(Brightvale::kReceiverName, "Response", watched ? "103:1" : "103:0");
    rt.Frame();
  }
  // Clicks the button directly without a ray cast, so a button covered by something else still
  // responds; only a hidden one is refused. A failed ASSERT leaves this helper but not the calling
  // test, which carries on with its next line.
  void Press(Common::GameCore::BaseView& view, const std::string& path) {
    auto* button = view.Find<Brightvale::UIButton>(path);
    ASSERT_NE(button, nullptr) << path;
    ASSERT_TRUE(button->GetNode()->ActiveInHierarchy()) << path << " is hidden";
    button->Click();
    rt.Frame();
  }
  bool Shown(Common::GameCore::BaseView& view, const std::string& path) {
    Engine::Node* n = view.Find(path);
    // A path that finds no node counts as not shown, the same as a hidden node.
    return n && n->ActiveInHierarchy();
  }
  std::string TextOf(Common::GameCore::BaseView& view, const std::string& path) {
    auto* t = view.Find<Engine::Text>(path);
    // The marker keeps a missing text apart from one that is present but empty.
    return t ? t->text : "<none>";
  }
  // The message of the last toast shown ("" when none was).
  std::string LastToast() { return Ui().GetView<Brightvale::Toast>().Message(); }
  std::string Msg(const std::string& key) { return Common::GameCore::ConfigMgr::Instance().GetMessage(key); }
  void SetCoins(int coins) { Brightvale::UserModel::Instance().SetCoinCount(coins); }
  int Coins() { return Brightvale::UserModel::Instance().CoinCount(); }

  // The three score steps are 1000, 1500 and 2000. The score goal of 1800 lies between the last
  // two, so a score that just meets the goal passes score2 but not score3.
  static std::unique_ptr<Tilecraft::Game::Common::Level> MakeLevel(int id, bool scoreGoal, int candyGoals) {
    auto level = std::make_unique<Tilecraft::Game::Common::Level>();
    level->id = id;
    level->score1 = 1000;
    level->score2 = 1500;
    level->score3 = 2000;
    if (scoreGoal) {
      auto g = std::make_unique<Tilecraft::Game::Common::ReachScoreGoal>();
      g->score = 1800;
      level->goals.push_back(std::move(g));
    }
    // The score goal, when asked for, comes first, and candy amounts count up from 10 so they can
    // be told apart. With scoreGoal true and candyGoals 2 the list is 1800, 10, 11; with false and
    // 0 it is empty.
    for (int i = 0; i < candyGoals; ++i) {
      auto g = std::make_unique<Tilecraft::Game::Common::CollectCandyGoal>();
      g->amount = 10 + i;
      level->goals.push_back(std::move(g));
    }
    return level;
  }

  struct Started {
    int level;
    Tilecraft::Game::Common::StartDashBoosterType booster;
  };
  // Declared before the recorders, so it is destroyed after them. No road may still point at them
  // by then, which TearDown ensures.
  Engine::Runtime rt;
  // One entry for each startLevel call, in call order; the level itself is not started.
  std::vector<Started> started;
  int mapReturns = 0;
  std::vector<int> starRewards;
  std::vector<std::string> rewards;
  bool giftCard = false;
};

}  // namespace FlowTest
