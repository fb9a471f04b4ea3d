// The tutorial view over the framework's dialogs: the start booster raised above the dimming over
// the level start dialog, the two-press balance walk-through, each shown once per installation.
#include "flow/DialogFixture.h"

#include "economy/GameModel.h"
#include "engine/Graphic.h"
#include "engine/RectTransform.h"
#include "engine/UI.h"
#include "flow/ReadyDialog.h"
#include "guide/GuideView.h"

using namespace Brightvale::Game;
using Tilecraft::Game::Common::GuideStep;
using Tilecraft::Game::Common::StartDashBoosterType;

namespace {

// The model state and the route are set before a dialog opens, because the first test never calls
// GuideView::Show itself: it relies on opening the dialog to reach the callback, which passes that
// dialog on as the view to raise from.
class GuideViewTest : public FlowTest::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    GameModel().SetOpenBoosterUnlock(StartDashBoosterType::ReplaceWithSpecial);
    Roads().showOpenBoosterGuide = [](Common::GameCore::BaseView& dialog) {
      GuideView::Show(GuideStep::OpenBooster, &dialog);
    };
  }
  static Brightvale::GameModel& GameModel() { return Brightvale::GameModel::Instance(); }
  // A closed guide may be gone altogether, so a missing view, a missing root and an inactive root
  // all count as not open.
  bool GuideOpen() {
    auto* v = Ui().FindView("GuideView");
    return v && v->root() && v->root()->ActiveInHierarchy();
  }
  // The node hit first at the centre of a node (what a touch there would press).
  Engine::Node* HitAt(Common::GameCore::BaseView& view, const std::string& path) {
    // The raycast covers the whole UI rather than just this view, so the returned node can belong
    // to whatever lies on top. The path must name an existing node, since its rectangle is used
    // directly.
    auto* rect = view.Find<Engine::RectTransform>(path);
    Engine::Rect r = rect->GetScreenRect();
    Engine::Graphic* g = Engine::UI::Raycast({r.x + r.w / 2, r.y + r.h / 2});
    return g ? g->GetNode() : nullptr;
  }
  // Press and release each get their own frame, so the input code sees two separate events. The
  // point is computed once, and the release lands there even if the node has moved in between.
  void TapAt(Common::GameCore::BaseView& view, const std::string& path) {
    Engine::Rect r = view.Find<Engine::RectTransform>(path)->GetScreenRect();
    rt.GetInput().PointerDown({r.x + r.w / 2, r.y + r.h / 2});
    rt.Frame();
    rt.GetInput().PointerUp({r.x + r.w / 2, r.y + r.h / 2});
    rt.Frame();
  }
};

TEST_F(GuideViewTest, TheRaisedStartBoosterAloneTakesTouchesSelectsAsUsualAndTheGuideShowsOnce) {
  ReadyDialog& d = Ui().GetView<ReadyDialog>();
  d.Open(4);
  Settle();
  ASSERT_TRUE(GuideOpen());
  Engine::Node* booster = d.Find("Panel/boosters/booster1");
  Engine::Node* hit = HitAt(d, "Panel/boosters/booster1");
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit == booster || hit->IsDescendantOf(booster)) << "the booster is raised above the dimming";
  Engine::Node* play = HitAt(d, "Panel/btn_play");
  // Hitting nothing and hitting another view's node both pass; only a node inside the dialog
  // fails.
  EXPECT_FALSE(play && play->IsDescendantOf(d.root())) << "the rest of the dialog lies under the guide";

  TapAt(d, "Panel/boosters/booster1");
  // Node names count from 1 and SelectShown from 0, so booster1 is index 0.
  EXPECT_TRUE(d.SelectShown(0)) << "the press selects the booster as a normal press would";
  Settle();
  EXPECT_FALSE(GuideOpen());
  EXPECT_EQ(Ui().FindView("GuideView"), nullptr) << "discarded once closed";
  EXPECT_FALSE(Brightvale::PlayerPrefsMgr::Instance().CanShowGuide("OpenBooster"));
  Press(d, "Panel/boosters/booster1");
  EXPECT_FALSE(d.SelectShown(0)) << "later presses behave normally";

  d.CloseImmediately();
  d.Open(4);
  Settle();
  EXPECT_FALSE(GuideOpen()) << "shown once";
}

TEST_F(GuideViewTest, TheBalanceGuideClosesOnTheSecondPressAndNeverOpensAgain) {
  // Sign and rate are fixed here because the second text is expected to contain "$100".
  Brightvale::UserModel::Instance().Currency = "$";
  Brightvale::UserModel::Instance().CurrencyRate = 1;
  GuideView::Show(GuideStep::Balance, nullptr);
  Settle();
  ASSERT_TRUE(GuideOpen());
  auto& g = Ui().GetView<GuideView>();
  EXPECT_EQ(TextOf(g, "Panel/Phase1/avatar/bg/Text"), Msg("balance_congratulate"));
  Press(g, "Panel/Phase1");
  // The extra 0.1 s lets the tween finish, so the size below is its end value and not one on the
  // way.
  rt.RunFor(GuideView::kTweenSeconds + 0.1);
  EXPECT_TRUE(GuideOpen());
  EXPECT_NE(TextOf(g, "Panel/Phase1/avatar/bg/Text").find("$100"), std::string::npos);
  EXPECT_FLOAT_EQ(g.Find<Engine::RectTransform>("Panel/Phase1/Target")->sizeDelta.x, GuideView::kTargetSize.x);
  Press(g, "Panel/Phase1");
  Settle();
  EXPECT_FALSE(GuideOpen());
  EXPECT_FALSE(Brightvale::PlayerPrefsMgr::Instance().CanShowGuide("Balance"));
  GuideView::Show(GuideStep::Balance, nullptr);
  Settle();
  EXPECT_FALSE(GuideOpen()) << "a step already shown opens nothing";
}

}  // namespace
