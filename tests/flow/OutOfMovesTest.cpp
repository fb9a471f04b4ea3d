// The out-of-moves flow: the banner's timing, continuing for exactly the price in coins, the
// gift-card switch hiding the coin price, the video with its fallbacks (the dialog stays open
// when none is left), and giving up.
#include "DialogFixture.h"

#include "economy/PlayerPrefsMgr.h"
#include "economy/WatchVideoControl.h"
#include "flow/RetryDialog.h"
#include "flow/ScenePopups.h"

using namespace Brightvale::Game;
using Brightvale::WatchVideoControl;

namespace {

// Runs the out-of-moves dialog against a fake scene, registered as the current one, whose fields
// the tests read back directly. The price comes from ExtraMovesCost instead of a literal, so the
// coin tests follow a change of price. A typical test sets the coins or the video fallbacks first,
// because the dialog picks its buttons on opening, then presses buttons by path and reads the
// scene, the wallet, the recorded events and the last toast.
class OutOfMovesTest : public FlowTest::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    scene.lvl = MakeLevel(9, false, 1);
    scene.score = 700;
    SetCurrentGameScene(&scene);
    cost = NoMoveDialog::ExtraMovesCost();
    // At a price of zero the coin tests would pass without a coin moving. A fatal failure in SetUp
    // makes the framework skip the test body.
    ASSERT_GT(cost, 0);
  }
  // Tests open the dialog twice and go on using the first reference, which relies on GetView
  // returning the same object both times.
  NoMoveDialog& OpenDialog() {
    auto& d = Ui().GetView<NoMoveDialog>();
    d.Open(&scene);
    Settle();
    return d;
  }
  FlowTest::FakeScene scene;
  int cost = 0;
};

}  // namespace

TEST_F(OutOfMovesTest, TheBannerSlidesInHoldsAndClosesItself) {
  using Tilecraft::Game::Scenes::NoMovesPopup;
  Engine::Node* popup = Common::GameCore::ResMgr::Instance().LoadTemplate("Popups/NoMovesPopup", nullptr);
  ASSERT_NE(popup, nullptr);
  auto* banner = popup->GetComponent<NoMovesPopup>();
  ASSERT_NE(banner, nullptr);
  Engine::Node* bg = popup->Find("Bg");
  ASSERT_NE(bg, nullptr);
  int opened = 0, closed = 0;
  float closedAtY = 0;
  banner->onOpen = [&] { ++opened; };
  // The position is taken inside the callback so that the check concerns the moment of closing,
  // not the frame where RunFor happens to stop.
  banner->onClose = [&] {
    ++closed;
    closedAtY = bg->localPosition.y;
  };
  // The first frame opens the banner, so both callbacks have to be in place before it.
  rt.Frame();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(popup->Find("Bg/Text")->GetComponent<Engine::Text>()->text, Msg("buy_moves_title"));
  rt.RunFor(0.5, 1.0 / 60);
  EXPECT_NEAR(bg->localPosition.y, 0, 1) << "in after 0.5 s";
  rt.RunFor(0.5, 1.0 / 60);
  EXPECT_NEAR(bg->localPosition.y, 0, 1) << "held for 0.5 s";
  EXPECT_EQ(closed, 0);
  // In by 0.5 s, held to 1.0 s, out by 1.5 s. The run ends at about 1.55 s; the spare 0.05 s,
  // three steps of 1/60 s, absorbs frame rounding.
  rt.RunFor(0.55, 1.0 / 60);
  EXPECT_EQ(closed, 1) << "closed after 1.5 s";
  EXPECT_NEAR(closedAtY, NoMovesPopup::kOutY, 1) << "out of sight when it closes";
}

TEST_F(OutOfMovesTest, ExactlyThePriceBuysOneContinueAndThenOnlyTheVideoIsOffered) {
  SetCoins(cost);
  NoMoveDialog& d = OpenDialog();
  EXPECT_TRUE(Shown(d, "Panel/btn_play"));
  EXPECT_FALSE(Shown(d, "Panel/btn_video"));
  EXPECT_EQ(TextOf(d, "Panel/btn_play/Text"), std::to_string(cost) + " " + Msg("buy_moves_playing"));
  EXPECT_EQ(Events("bright_subui_show").back(), "||AddMovesDialog");
  Press(d, "Panel/btn_play");
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(scene.continues, 1);
  Settle();
  EXPECT_FALSE(IsOpen<NoMoveDialog>());
  // The next run-out.
  OpenDialog();
  // The balance is now 0, below the price, so the choice flips to the video.
  EXPECT_FALSE(Shown(d, "Panel/btn_play"));
  EXPECT_TRUE(Shown(d, "Panel/btn_video"));
}

TEST_F(OutOfMovesTest, TheGiftCardSwitchHidesTheCoinPriceWhateverTheBalance) {
  giftCard = true;
  SetCoins(100000);
  NoMoveDialog& d = OpenDialog();
  EXPECT_FALSE(Shown(d, "Panel/btn_play"));
  EXPECT_TRUE(Shown(d, "Panel/btn_video"));
  // A price shown before the switch came on takes no coins either.
  giftCard = false;
  d.RefreshButtons();
  ASSERT_TRUE(Shown(d, "Panel/btn_play"));
  giftCard = true;
  // The handler is called without a refresh in between, so the coin button is still the one shown
  // before the switch changed. The handler has to test the switch itself.
  d.OnCoinClick();
  EXPECT_EQ(Coins(), 100000);
  EXPECT_EQ(scene.continues, 0);
  EXPECT_FALSE(Shown(d, "Panel/btn_play"));
  // With the switch off a continue is spent on the device alone: it is kept on record.
  giftCard = false;
  d.RefreshButtons();
  Press(d, "Panel/btn_play");
  EXPECT_EQ(Coins(), 100000 - cost);
  // The record is signed and a spend counts as negative. The refused click above must have added
  // nothing, or the sum would not be exactly -cost.
  EXPECT_EQ(Brightvale::PlayerPrefsMgr::Instance().LocalCoinMoves(), -cost);
}

TEST_F(OutOfMovesTest, AFailedVideoUsesTheFallbackOnceThenTheDialogStaysOpen) {
  auto& video = WatchVideoControl::Instance();
  video.SetNoAdsPresentTimes(1);
  NoMoveDialog& d = OpenDialog();
  Press(d, "Panel/btn_video");
  EXPECT_EQ(host->Count("WatchVideoBridge"), 1);
  VideoReply(false);
  EXPECT_EQ(scene.continues, 1) << "the player continues anyway";
  EXPECT_EQ(video.GetNoAdsPresentTimes(), 0);
  EXPECT_EQ(LastToast(), Msg("network_error_video_inavaliable"));
  Settle();
  EXPECT_FALSE(IsOpen<NoMoveDialog>());

  OpenDialog();
  Press(d, "Panel/btn_video");
  VideoReply(false);
  Settle();
  // Still 1 from the first round: with the fallback used up, a failed video grants nothing.
  EXPECT_EQ(scene.continues, 1);
  EXPECT_EQ(video.GetNoAdsPresentTimes(), 0);
  EXPECT_EQ(LastToast(), Msg("network_error_title"));
  EXPECT_TRUE(IsOpen<NoMoveDialog>()) << "a way forward stays open";

  Press(d, "Panel/btn_video");
  VideoReply(true);
  EXPECT_EQ(scene.continues, 2);
  // The total covers all three attempts in this test, so an event sent twice or left out shows
  // here although just the last one is compared by content.
  EXPECT_EQ(Events("bright_video_status").size(), 6u);
  EXPECT_EQ(Events("bright_video_status").back(), "0|get_extra_moves|2");
}

TEST_F(OutOfMovesTest, GivingUpReturnsToTheMapAsALoss) {
  auto& manager = Tilecraft::Game::Common::PuzzleMatchManager::Instance();
  // Set to true first, so that the false below proves giving up wrote it and is not a leftover
  // default.
  manager.IsLastLevelSuccess = true;
  NoMoveDialog& d = OpenDialog();
  Press(d, "Panel/btn_close");
  EXPECT_EQ(mapReturns, 1);
  EXPECT_FALSE(manager.IsLastLevelSuccess);
  EXPECT_EQ(scene.continues, 0);
}
