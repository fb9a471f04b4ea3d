// The rating prompt's offer and its outcomes, the help dialog's sample goals, and the network-error
// dialog's continuation on every way of closing.
#include "economy/SmallDialogs.h"

#include <gtest/gtest.h>

#include "economy/EconomyTestSupport.h"
#include "economy/PlayerPrefsMgr.h"
#include "engine/Device.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/Store.h"
#include "engine/Template.h"
#include "engine/Text.h"
#include "framework/FrameworkComponents.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"
#include "framework/Utils.h"

namespace {

using Brightvale::HelpDialog;
using Brightvale::NetworkErrorDialog;
using Brightvale::PlayerPrefsMgr;
using Brightvale::RateDialog;
using Brightvale::ViewControl;
using Common::GameCore::EViewState;
using Common::GameCore::UIMgr;

// Adds a Runtime to the fresh profile, because dialogs open and close over time: tests call RunFor
// after each action and then look at the result.
class SmallDialogsTest : public BvTest::ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    Engine::TemplateRegistry::Instance().ClearCache();
    Common::GameCore::RegisterFrameworkComponents(Engine::TemplateRegistry::Instance());
    rt = std::make_unique<Engine::Runtime>();
    // In order: the gift card switch, rate_level_1 and rate_level_2. The first reads the member on
    // each call, so a test can flip giftCard midway.
    ViewControl::Sources() = {[this] { return giftCard; }, [] { return 10; }, [] { return 0; }};
    Engine::Device::SetLauncher([this](const std::vector<std::string>& argv) {
      // Nothing is really launched. The last argument, the link to open, is recorded and success
      // is reported.
      launched.push_back(argv.back());
      return true;
    });
  }
  void TearDown() override {
    // The Runtime goes while the sources and the launcher are still in place. Those two are global
    // and capture this fixture, so they are cleared before it is destroyed.
    rt.reset();
    ViewControl::Sources() = {};
    Engine::Device::SetLauncher(nullptr);
    ProfileTest::TearDown();
  }
  void CloseRate() {
    UIMgr::Instance()->GetView<RateDialog>().Close();
    rt->RunFor(1);
  }
  // Index 3 of the upload is how the dialog ended and index 2 is which showing it was. back()
  // needs at least one upload, so close the dialog first.
  std::string LastRateTab() { return host->Uploads("bright_rate").back()[3]; }
  std::string LastRateEntrance() { return host->Uploads("bright_rate").back()[2]; }

  std::unique_ptr<Engine::Runtime> rt;
  bool giftCard = true;
  std::vector<std::string> launched;
};

TEST_F(SmallDialogsTest, RatePromptIsOfferedAtItsLevelsAtMostTwice) {
  auto& store = Engine::Store::Shared();
  auto& prefs = PlayerPrefsMgr::Instance();
  // One short of the trigger: with rate_level_1 at 10, the offer comes at next_level 11.
  store.SetInt("next_level", 10);
  EXPECT_FALSE(ViewControl::ShowRateDialog());
  store.SetInt("next_level", 11);  // rate_level_1 + 1
  giftCard = false;
  // The level fits now, so the switch alone holds the offer back.
  EXPECT_FALSE(ViewControl::ShowRateDialog());
  giftCard = true;
  ASSERT_TRUE(ViewControl::ShowRateDialog());
  rt->RunFor(1);
  // The showing is counted when the dialog opens, before the player has answered.
  EXPECT_EQ(prefs.RateTimes(), 1);
  // Not over another dialog.
  EXPECT_FALSE(ViewControl::ShowRateDialog());
  CloseRate();
  EXPECT_EQ(LastRateTab(), "Close");
  EXPECT_EQ(LastRateEntrance(), "FirstShow");
  // The second offer follows rate_level_2 (0 here: it needs next_level 1, which never comes back).
  EXPECT_FALSE(ViewControl::ShowRateDialog());
  ViewControl::Sources().rateLevel2 = [] { return 20; };
  // Again the level plus one: 20 + 1.
  store.SetInt("next_level", 21);
  ASSERT_TRUE(ViewControl::ShowRateDialog());
  rt->RunFor(1);
  CloseRate();
  EXPECT_EQ(LastRateEntrance(), "SecondShow");
  EXPECT_EQ(prefs.RateTimes(), 2);
  // Never a third time.
  store.SetInt("next_level", 11);
  EXPECT_FALSE(ViewControl::ShowRateDialog());
  store.SetInt("next_level", 21);
  EXPECT_FALSE(ViewControl::ShowRateDialog());
}

TEST_F(SmallDialogsTest, RatingOutcomes) {
  struct Case {
    int stars;
    const char* tab;
    bool storePage;
  };
  // The line runs between 3 and 4 stars: up to 3 the outcome is Low and nothing opens, from 4 it
  // is High and the store page is launched.
  for (Case c : {Case{3, "Low", false}, Case{1, "Low", false}, Case{4, "High", true}, Case{5, "High", true}}) {
    SCOPED_TRACE(c.stars);
    launched.clear();
    // The four cases share one profile, so the marks left by the previous case are cleared.
    PlayerPrefsMgr::Instance().SetHasRate(false);
    PlayerPrefsMgr::Instance().SetRateTimes(0);
    auto& dialog = UIMgr::Instance()->GetView<RateDialog>();
    dialog.Open();
    rt->RunFor(1);
    // Before a star is chosen the submit button explains itself and the outline is grey.
    EXPECT_FALSE(dialog.SubmitButton()->GetEnabled());
    EXPECT_EQ(dialog.SubmitLabel()->outlineColor.r, RateDialog::kSubmitOffOutline.r);
    // Called directly, past the disabled button: without a chosen star it must not record a
    // rating.
    dialog.Submit();
    EXPECT_FALSE(PlayerPrefsMgr::Instance().HasRate());
    dialog.ChooseStar(c.stars);
    // Stars fill up to the chosen one, so choosing 3 fills 1 to 3 and leaves 4 and 5 empty.
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(dialog.StarFilled(k), k <= c.stars) << k;
    EXPECT_TRUE(dialog.SubmitButton()->GetEnabled());
    EXPECT_EQ(dialog.SubmitLabel()->outlineColor.b, RateDialog::kSubmitOnOutline.b);
    dialog.SubmitButton()->Click();
    rt->RunFor(1);
    EXPECT_TRUE(PlayerPrefsMgr::Instance().HasRate());
    EXPECT_EQ(UIMgr::Instance()->GetState<RateDialog>(), EViewState::Close);
    EXPECT_EQ(LastRateTab(), c.tab);
    EXPECT_EQ(launched.size(), c.storePage ? 1u : 0u);
    if (c.storePage) {
      EXPECT_EQ(launched[0], Brightvale::Utils::GetLinks().storePage);
    }
  }
  // Once rated, never offered again.
  Engine::Store::Shared().SetInt("next_level", 11);
  PlayerPrefsMgr::Instance().SetRateTimes(0);
  EXPECT_FALSE(ViewControl::ShowRateDialog());
}

TEST_F(SmallDialogsTest, HelpShowsFourSampleGoalsFromThePoolEachTime) {
  auto& help = UIMgr::Instance()->GetView<HelpDialog>();
  help.Open();
  rt->RunFor(1);
  ASSERT_EQ(help.GoalElements().size(), 4u);
  // The order is fixed, not random: element i must carry sprite i.
  const char* sprites[] = {"Sprites/Game/RedCandy", "Sprites/Game/YellowCandy", "Sprites/Game/BlueCandy",
                           "Sprites/Game/GreenCandy"};
  std::vector<Engine::Node*> first = help.GoalElements();
  for (size_t i = 0; i < 4; ++i) {
    Engine::Node* g = first[i];
    ASSERT_NE(g->Find("Image"), nullptr);
    ASSERT_NE(g->Find("amount"), nullptr);
    EXPECT_EQ(g->Find("Image")->GetComponent<Engine::Image>()->sprite->path, sprites[i]);
    EXPECT_EQ(g->Find("amount")->GetComponent<Engine::Text>()->text, "3");
  }
  help.Close();
  rt->RunFor(1);
  help.Open();
  rt->RunFor(1);
  // The earlier elements went back to the pool and came out again: still four, not eight.
  EXPECT_EQ(help.GoalElements().size(), 4u);
  size_t shown = 0;
  // Adds 1 for each active child, so inactive nodes left under Goals do not count.
  for (auto& child : help.root()->FindDeep("Goals")->Children()) shown += child->ActiveSelf();
  EXPECT_EQ(shown, 4u);
}

TEST_F(SmallDialogsTest, NetworkErrorRunsItsCallbackHoweverItCloses) {
  int runs = 0;
  auto open = [&] {
    // The callback captures the local counter by reference, so each check below is on a running
    // total.
    NetworkErrorDialog::Open([&] { ++runs; });
    rt->RunFor(1);
  };
  auto& dialog = UIMgr::Instance()->GetView<NetworkErrorDialog>();
  // Retry button.
  open();
  // Opening alone must not run the callback.
  EXPECT_EQ(runs, 0);
  dialog.root()->Find("Panel/btn_retry")->GetComponent<Brightvale::UIButton>()->Click();
  rt->RunFor(1);
  EXPECT_EQ(runs, 1);
  // Back key.
  open();
  rt->GetInput().KeyDown(Engine::Key::Back);
  rt->RunFor(1);
  EXPECT_EQ(runs, 2);
  // Closed by code, and torn down with its tree.
  open();
  dialog.Close();
  rt->RunFor(1);
  EXPECT_EQ(runs, 3);
  open();
  // No time passes before the check: deleting the view runs the callback at once.
  UIMgr::Instance()->DelView<NetworkErrorDialog>();
  EXPECT_EQ(runs, 4);
  // Two failures while it is up: both are sent again.
  auto& again = UIMgr::Instance()->GetView<NetworkErrorDialog>();
  NetworkErrorDialog::Open([&] { ++runs; });
  // The second Open must not replace the first callback, so one close takes the total from 4 to 6.
  NetworkErrorDialog::Open([&] { ++runs; });
  rt->RunFor(1);
  again.Close();
  rt->RunFor(1);
  EXPECT_EQ(runs, 6);
  EXPECT_EQ(again.order(), 20);
  EXPECT_EQ(again.ViewType(), Common::GameCore::EViewType::Other);
}

}  // namespace
