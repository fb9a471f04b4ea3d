// The lives and booster shops: which button shows for the balance, the gift-card switch and the
// day's video allowance; the balance tested again when a coin button is pressed; the video
// outcomes with their fallbacks; the grants and the reward shown.
#include "DialogFixture.h"

#include "board/Boosters.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/WatchVideoControl.h"
#include "flow/ShopDialogs.h"

using namespace Brightvale::Game;
using Brightvale::WatchVideoControl;
using Tilecraft::Game::Common::BoosterType;

namespace {

// Plays the in-game button that the booster shop is opened for: it names the type to sell and
// receives the new amount. shown starts at -1, which is no possible amount, so an update can be
// told from none. The shop still uses the address it got in Open when a purchase is made, so the
// stub has to outlive the open shop.
class ButtonStub final : public Tilecraft::Game::Common::IBoosterButton {
 public:
  BoosterType type = BoosterType::Switch;
  int shown = -1;
  BoosterType GetBoosterType() const override { return type; }
  void UpdateAmount(int amount) override { shown = amount; }
};

// Opens either shop, settles it, and reduces it to the list of buttons on view. The tests set
// coins, the gift-card switch and the video allowances before opening, because the shop chooses
// its buttons then, and change them again while it is open to see what a press does with a button
// that is out of date. Grants are checked in the lives count and the store, and the reward shown
// in the rewards list.
class ShopDialogsTest : public FlowTest::DialogTest {
 protected:
  // Names the visible buttons in a fixed order, each followed by a space, so expected values need
  // the trailing space, as in "video ". Two buttons at once would read "coin video " and fail a
  // comparison with either one.
  template <class T>
  std::string Buttons(T& d, const std::string& coinPath) {
    std::string s;
    if (Shown(d, coinPath)) s += "coin ";
    if (Shown(d, "Panel/btn_video")) s += "video ";
    if (Shown(d, "Panel/btn_sold_out")) s += "soldout ";
    return s;
  }
  BuyLivesDialog& Lives() {
    auto& d = Ui().GetView<BuyLivesDialog>();
    d.Open();
    Settle();
    return d;
  }
  BuyBoostersDialog& Boosters(ButtonStub& button) {
    auto& d = Ui().GetView<BuyBoostersDialog>();
    d.Open(&button);
    Settle();
    return d;
  }
  int LivesCount() { return Brightvale::LivesSystem::Instance().Lives(); }
};

}  // namespace

TEST_F(ShopDialogsTest, TheLivesShopOffersCoinsOnlyWhenTheyCoverThePriceAndTheSwitchIsOff) {
  // buttons is the expected result of Buttons; offered is the number of lives on the banner.
  struct Case {
    int coins;
    bool giftCard;
    int doubleLives;
    const char* buttons;
    const char* offered;
  };
  // The price is 1000, so 999 misses it by one coin and 1000 just meets it, while 5000 is
  // overruled by the switch. The second case has three double-lives grants left and still offers
  // 1, because doubling applies to the video and not to the coin purchase.
  for (Case c : {Case{999, false, 0, "video ", "1"}, Case{1000, false, 3, "coin ", "1"},
                 Case{5000, true, 0, "video ", "1"}, Case{0, false, 2, "video ", "2"}}) {
    SetCoins(c.coins);
    giftCard = c.giftCard;
    WatchVideoControl::Instance().SetDoubleLivesTimes(c.doubleLives);
    BuyLivesDialog& d = Lives();
    EXPECT_EQ(Buttons(d, "Panel/btn_buy"), c.buttons) << c.coins << " coins";
    EXPECT_EQ(TextOf(d, "Panel/Image/banner/num"), c.offered) << c.coins << " coins";
    // The description promises what is given.
    const bool two = std::string(c.offered) == "2";
    EXPECT_EQ(TextOf(d, "Panel/des"), Msg(two ? "get_lives_keep_two" : "get_lives_keep")) << c.coins << " coins";
    // Closed at once so that the next case opens the shop anew with its own values.
    d.CloseImmediately();
  }
}

TEST_F(ShopDialogsTest, ALifeForCoinsTestsTheBalanceWhenPressed) {
  SetCoins(1500);
  BuyLivesDialog& d = Lives();
  const int before = LivesCount();
  SetCoins(400);  // the wallet changed while the shop was open
  // The coin button chosen at 1500 coins is still on view. The handler has to compare again:
  // taking 1000 from 400 blindly would leave -600.
  Press(d, "Panel/btn_buy");
  EXPECT_EQ(Coins(), 400) << "never below what the player has";
  EXPECT_EQ(LivesCount(), before);
  EXPECT_EQ(Buttons(d, "Panel/btn_buy"), "video ") << "the buttons are refreshed";
  EXPECT_TRUE(IsOpen<BuyLivesDialog>());

  SetCoins(1000);
  // Setting the coins does not redraw an open shop, so Refresh has to bring the coin button back
  // before it can be pressed.
  d.Refresh();
  Press(d, "Panel/btn_buy");
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(LivesCount(), before + 1);
  EXPECT_EQ(rewards, std::vector<std::string>{"Life 1"});
  Settle();
  EXPECT_FALSE(IsOpen<BuyLivesDialog>());
}

TEST_F(ShopDialogsTest, LivesForAVideoAndAFailedVideoWithoutFallback) {
  auto& video = WatchVideoControl::Instance();
  video.SetDoubleLivesTimes(1);
  BuyLivesDialog& d = Lives();
  const int before = LivesCount();
  Press(d, "Panel/btn_video");
  VideoReply(true);
  EXPECT_EQ(LivesCount(), before + 2) << "a double-lives grant left";
  EXPECT_EQ(video.GetDoubleLivesTimes(), 0);
  EXPECT_EQ(Events("bright_video_status").back(), "0|get_life|2");
  Settle();

  Lives();
  // The double-lives grant was used in the first round and no fallback has been set, so a failure
  // here has nothing to give.
  Press(d, "Panel/btn_video");
  VideoReply(false);
  Settle();
  EXPECT_EQ(LivesCount(), before + 2) << "nothing granted";
  EXPECT_EQ(LastToast(), Msg("network_error_title"));
  EXPECT_FALSE(IsOpen<BuyLivesDialog>()) << "the lives shop closes on every outcome";

  video.SetNoAdsPresentTimes(1);
  Lives();
  Press(d, "Panel/btn_video");
  VideoReply(false);
  // The three rounds give 2, 0 and 1 lives, which makes before + 3. The fallback gives a single
  // life because no double-lives grant is left.
  EXPECT_EQ(LivesCount(), before + 3) << "the fallback grants the life";
  EXPECT_EQ(video.GetNoAdsPresentTimes(), 0);
  EXPECT_EQ(LastToast(), Msg("network_error_video_inavaliable"));
}

TEST_F(ShopDialogsTest, TheBoosterShopSellsForCoinsOrVideoAndIsSoldOutOnceTheDayIsUsed) {
  ButtonStub button;
  auto& video = WatchVideoControl::Instance();
  SetCoins(700);
  BuyBoostersDialog& d = Boosters(button);
  EXPECT_EQ(Buttons(d, "Panel/btn_buy"), "coin ");
  EXPECT_EQ(TextOf(d, "Panel/btn_buy/Label"), "500");
  EXPECT_EQ(TextOf(d, "Panel/des"), Msg("game_booster_switch"));
  Press(d, "Panel/btn_buy");
  EXPECT_EQ(Coins(), 200);
  // The store key ends in a number for the booster type: 2 for Switch here, 1 for Bomb in the next
  // test.
  EXPECT_EQ(Engine::Store::Shared().GetInt("num_boosters_2", 0), 1);
  EXPECT_EQ(button.shown, 1) << "the booster button shows the new amount";
  EXPECT_EQ(rewards, std::vector<std::string>{"Swap 1"});
  Settle();

  // Coins short: the video while today's allowance lasts.
  video.SetWatchAdsInGameBoosterTimes(BoosterType::Switch, 1);
  Boosters(button);
  // 200 of the 700 coins are left, short of the price of 500, and one video is allowed.
  EXPECT_EQ(Buttons(d, "Panel/btn_buy"), "video ");
  Press(d, "Panel/btn_video");
  VideoReply(true);
  EXPECT_EQ(Engine::Store::Shared().GetInt("num_boosters_2", 0), 2);
  EXPECT_EQ(video.GetWatchAdsInGameBoosterTimes(BoosterType::Switch), 0);
  EXPECT_EQ(Events("bright_video_status").back(), "0|get_in_game_booster|2");
  Settle();

  // Used up: sold out, and pressing it says so.
  Boosters(button);
  // 200 coins and an allowance of 0 leave no way to pay.
  EXPECT_EQ(Buttons(d, "Panel/btn_buy"), "soldout ");
  Press(d, "Panel/btn_sold_out");
  EXPECT_EQ(LastToast(), Msg("open_booster_sold_out_toast"));
  EXPECT_TRUE(IsOpen<BuyBoostersDialog>());

  // The gift-card switch hides the price whatever the balance.
  d.CloseImmediately();
  giftCard = true;
  SetCoins(5000);
  // The allowance has to be raised from 0 again, or the hidden price would lead to the sold-out
  // button instead of the video.
  video.SetWatchAdsInGameBoosterTimes(BoosterType::Switch, 2);
  Boosters(button);
  EXPECT_EQ(Buttons(d, "Panel/btn_buy"), "video ");
}

TEST_F(ShopDialogsTest, AFailedBoosterVideoWithoutFallbackKeepsTheShopOpen) {
  ButtonStub button;
  button.type = BoosterType::Bomb;
  auto& video = WatchVideoControl::Instance();
  video.SetWatchAdsInGameBoosterTimes(BoosterType::Bomb, 2);
  BuyBoostersDialog& d = Boosters(button);
  EXPECT_EQ(TextOf(d, "Panel/des"), "Destroy all the adjacent tiles.");
  Press(d, "Panel/btn_video");
  VideoReply(false);
  Settle();
  EXPECT_TRUE(IsOpen<BuyBoostersDialog>());
  EXPECT_EQ(LastToast(), Msg("network_error_title"));
  EXPECT_EQ(Engine::Store::Shared().GetInt("num_boosters_1", 0), 0);
  // A failed video without a fallback does not use up the day's allowance.
  EXPECT_EQ(video.GetWatchAdsInGameBoosterTimes(BoosterType::Bomb), 2);

  video.SetNoAdsPresentTimes(1);
  Press(d, "Panel/btn_video");
  VideoReply(false);
  EXPECT_EQ(Engine::Store::Shared().GetInt("num_boosters_1", 0), 1) << "the fallback grants it";
  // A grant through the fallback counts like a watched video, so the allowance drops from 2 to 1.
  EXPECT_EQ(video.GetWatchAdsInGameBoosterTimes(BoosterType::Bomb), 1);
  EXPECT_TRUE(rewards.empty()) << "the bomb has no reward picture";
}

// A coin press spends nothing while the gift-card switch is on (there the shops sell for videos
// only), even from a coin button shown before the switch came on; a coin purchase is kept on the
// record of coins moved on the device alone, which the wallet sync adds to the service's figure.
TEST_F(ShopDialogsTest, ACoinPressSpendsNothingWhileTheSwitchIsOnAndASpendIsKeptOnRecord) {
  ButtonStub button;
  auto& prefs = Brightvale::PlayerPrefsMgr::Instance();
  // Both shops go through the same steps; the two lambdas below pick the shop.
  for (bool lives : {true, false}) {
    SCOPED_TRACE(lives ? "lives" : "boosters");
    const int price = lives ? 1000 : 500;
    // The return type is spelled out because the two branches return different dialog classes,
    // which the compiler could not deduce to one type.
    auto open = [&]() -> Common::GameCore::Dialog& {
      if (lives) return Lives();
      return Boosters(button);
    };
    // Calls the handler directly, so the switch is tested there and not just by hiding the button.
    auto press = [&] {
      if (lives)
        Ui().GetView<BuyLivesDialog>().OnCoinClick();
      else
        Ui().GetView<BuyBoostersDialog>().OnCoinClick();
    };
    // The record adds up over purchases. Without this reset the booster round would find -1500
    // instead of -500.
    prefs.SetLocalCoinMoves(0);
    giftCard = false;
    SetCoins(1500);
    Common::GameCore::Dialog& d = open();
    ASSERT_EQ(Buttons(d, "Panel/btn_buy"), "coin ");
    // Lives and boosters are both noted in either round, so a grant of the wrong kind would be
    // noticed too.
    const int livesBefore = LivesCount();
    const int64_t boostersBefore = Engine::Store::Shared().GetInt("num_boosters_2", 0);
    giftCard = true;  // the switch came on while the coin button showed
    press();
    EXPECT_EQ(Coins(), 1500);
    EXPECT_EQ(LivesCount(), livesBefore);
    EXPECT_EQ(Engine::Store::Shared().GetInt("num_boosters_2", 0), boostersBefore);
    EXPECT_EQ(prefs.LocalCoinMoves(), 0);
    // Compared by what it is not, because the button shown instead depends on the video allowance,
    // which this test does not set.
    EXPECT_NE(Buttons(d, "Panel/btn_buy"), "coin ") << "the buttons are refreshed";

    giftCard = false;
    d.CloseImmediately();
    open();
    press();
    EXPECT_EQ(Coins(), 1500 - price);
    EXPECT_EQ(prefs.LocalCoinMoves(), -price);
    Settle();
    // Leaves no shop open for the next round, which starts with a different one.
    d.CloseImmediately();
  }
}
