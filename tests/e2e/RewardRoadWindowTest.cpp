// The star reward earned the way a player earns it, in the real window with the services stand-in
// and the desktop host (gift-card switch on, videos watched at once): from a fresh profile the
// autopilot plays levels through the map, the level start dialog, the game scene and the win
// dialog until the star bar is full; the star reward dialog then opens its free box and a video
// box, the balance dialog shows the wallet's new balance, and the redeem button opens the host's
// page; on level 5 the HUD's gift button offers its chest, which a video pays. All on the virtual
// clock. Screenshots land in <build>/screenshots/reward-road-*.png.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "app/AppOptions.h"
#include "app/Autopilot.h"
#include "app/Scenes.h"
#include "app/Startup.h"
#include "board/Level.h"
#include "economy/CashRewardControl.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/RewardDialogs.h"
#include "economy/UserModel.h"
#include "engine/Device.h"
#include "engine/HostBridge.h"
#include "engine/Http.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "flow/FlowRoads.h"
#include "flow/GameScene.h"
#include "framework/UIMgr.h"
#include "host/GameToPlatform.h"
#include "host/PlatformToGame.h"
#include "host/desktop/DesktopHost.h"
#include "network/ServicesProcess.h"
#include "support/Need.h"
#include "support/TutorialDone.h"
#include "support/Xvfb.h"

using namespace Brightvale;
using Common::GameCore::EViewState;
using Common::GameCore::UIMgr;

namespace {

class RewardRoadWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
    profile = std::filesystem::temp_directory_path() / ("bv-reward-road-" + std::to_string(::getpid()));
    std::filesystem::remove_all(profile);
    std::filesystem::create_directories(profile);
    services = std::make_unique<NetTest::ServicesProcess>();
    setenv("BRIGHTVALE_SERVICES_URL", services->Origin().c_str(), 1);
    Engine::Device::SetProfileDirectory(profile);
    Engine::Store::CloseShared();
    Engine::Random::SeedShared(7);
    Engine::HostBridge::ResetForTests();
    GameToPlatform::ResetForTests();
    PlatformToGame::Instance().ResetForTests();
    Engine::SdlBackendOptions opt;
    opt.width = 450;
    opt.height = 800;
    opt.softwareRenderer = true;  // the quicker of the two for many frames
    auto backend = Engine::SdlBackend::Create(opt);
    ASSERT_NE(backend, nullptr);
    sdl = backend.get();
    Engine::RuntimeOptions ro;
    ro.backend = std::move(backend);
    rt = std::make_unique<Engine::Runtime>(std::move(ro));
    App::AppOptions options;
    options.ads = "instant";
    options.giftcard = "on";
    options.map = true;
    Brightvale::Game::ResetRoads();  // before the platform wires the win on to the star reward
    std::string error;
    ASSERT_TRUE(App::InstallPlatform(*rt, options, error)) << error;
    TestSupport::MarkTutorialDone();  // this road is about the rewards, not the tutorial
    rt->LoadScene(App::RegisterScenes(*rt, options));
    shots = std::filesystem::path(BV_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
  }
  void TearDown() override {
    if (rt) App::UninstallPlatform();
    rt.reset();
    Engine::HostBridge::ResetForTests();
    GameToPlatform::ResetForTests();
    PlatformToGame::Instance().ResetForTests();
    Brightvale::Game::ResetRoads();
    Engine::Store::CloseShared();
    unsetenv("BRIGHTVALE_SERVICES_URL");
    std::error_code ec;
    std::filesystem::remove_all(profile, ec);
  }
  // Runs frames of virtual time (giving the stand-in a moment to answer) until done holds.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 30) {
      if (done()) return true;
      if (watch) watch();
      rt->Frame(1.0 / 30);
      Engine::Http::Wait(1);
    }
    return done();
  }
  void Run(double seconds) {
    RunUntil([] { return false; }, seconds);
  }
  void Shot(const std::string& name) {
    rt->Frame(0);
    EXPECT_TRUE(sdl->Screenshot((shots / ("reward-road-" + name + ".png")).string()));
  }
  void Tap(Engine::Node* n) {
    ASSERT_NE(n, nullptr);
    ASSERT_TRUE(n->ActiveInHierarchy());
    Engine::Rect r = n->GetComponent<Engine::RectTransform>()->GetScreenRect();
    Engine::Vec2 p{r.x + r.w / 2, r.y + r.h / 2};
    rt->GetInput().PointerDown(p);
    rt->Frame(1.0 / 30);
    rt->GetInput().PointerUp(p);
    rt->Frame(1.0 / 30);
    rt->Frame(1.0 / 30);
  }
  template <class T>
  bool IsOpen() {
    return UIMgr::Instance()->GetState<T>() == EViewState::Open;
  }

  TestSupport::Xvfb xvfb;
  std::filesystem::path profile, shots;
  std::unique_ptr<NetTest::ServicesProcess> services;
  std::unique_ptr<Engine::Runtime> rt;
  Engine::SdlBackend* sdl = nullptr;
  std::function<void()> watch;  // looked at before every frame
};

}  // namespace

TEST_F(RewardRoadWindow, WinsLevelsToTheStarRewardThenBoxesBalanceAndRedeem) {
  Run(1.0);  // the start-up wallet sync registers the user
  ASSERT_TRUE(CashRewardControl::Instance().CanRewardCash());
  auto& user = UserModel::Instance();
  const float cashBefore = user.CashValue();
  App::StartAutopilot(*rt, 3);

  // The balance dialog is looked at on every frame: the text it shows and the wallet then.
  std::string balanceText;
  float balanceShown = 0;
  watch = [&] {
    if (!balanceText.empty() || !IsOpen<BalanceDialog>()) return;
    auto* total = UIMgr::Instance()->GetView<BalanceDialog>().Find<Engine::Text>("Panel/Total");
    if (!total || total->text.empty()) return;
    balanceText = total->text;
    balanceShown = user.CashValue();
  };

  // Levels are played (each win opens the star reward dialog with its bar) until the bar fills
  // and the dialog offers its boxes.
  auto& star = UIMgr::Instance()->GetView<StarRewardDialog>();
  auto boxesOffered = [&] {
    if (!IsOpen<StarRewardDialog>()) return false;
    Engine::Node* boxes = star.Find("Panel/Boxes");
    return boxes && boxes->ActiveInHierarchy();
  };
  ASSERT_TRUE(RunUntil(boxesOffered, 60 * 6)) << App::AutopilotSummary(0);
  // The bot earns three stars a win now that the thresholds come from people's wins, so the bar
  // may fill after the first.
  EXPECT_GE(App::GetAutopilotFigures().wins, 1);
  EXPECT_EQ(App::GetAutopilotFigures().losses + App::GetAutopilotFigures().stuckBacks, 0);
  Run(0.5);
  Shot("1-star-boxes");

  // The free box pays cash here; its balance dialog shows the wallet after the credit.
  ASSERT_TRUE(RunUntil([&] { return !balanceText.empty(); }, 20));
  EXPECT_TRUE(star.Box(0)->IsOpened());
  Run(0.5);
  Shot("2-balance");
  EXPECT_GT(balanceShown, cashBefore) << "the wallet's cash grew";
  EXPECT_EQ(balanceText, "Balance: $" + FormatF2(balanceShown));

  // Then a box for a video (watched at once) opens as well.
  ASSERT_TRUE(RunUntil([&] { return star.openCount >= 3; }, 20));
  EXPECT_TRUE(star.Box(1)->IsOpened() || star.Box(2)->IsOpened());
  Run(0.6);
  Shot("3-video-box");
  ASSERT_TRUE(RunUntil([&] { return !IsOpen<StarRewardDialog>(); }, 20));

  // The autopilot steps aside; the redeem dialog's cash button, pressed by touch, opens the
  // host's redeem page.
  Engine::Node* pilot = rt->PersistentRoot().Find("Autopilot");
  ASSERT_NE(pilot, nullptr);
  pilot->SetActive(false);
  ASSERT_TRUE(RunUntil([&] { return rt->ActiveSceneName() == "LevelScene"; }, 5));
  Run(2.0);  // the fade into the map has ended
  UIMgr::Instance()->GetView<RedeemDialog>().Open();
  Run(0.8);
  ASSERT_TRUE(IsOpen<RedeemDialog>());
  Shot("4-redeem");
  Tap(UIMgr::Instance()->GetView<RedeemDialog>().Find("Panel/Cash/btn_redeem"));
  Run(0.3);
  ASSERT_NE(Desktop::DesktopHost::Current(), nullptr);
  EXPECT_EQ(Desktop::DesktopHost::Current()->Page(), Desktop::HostPage::RedeemCash);
  Shot("5-host-redeem-page");
  Desktop::DesktopHost::Current()->ClosePage();
  UIMgr::Instance()->GetView<RedeemDialog>().Close();
  Run(0.5);

  // On to level 5, which carries a chest: the HUD's gift button offers it, a video pays it.
  ASSERT_EQ(LevelChest::Kind(5), 1);
  pilot->SetActive(true);
  using Tilecraft::Game::Scenes::GameScene;
  ASSERT_TRUE(RunUntil(
      [&] {
        return GameScene::Instance && GameScene::Instance->level && GameScene::Instance->level->id == 5 &&
               GameScene::Instance->AcceptsBoardInput();
      },
      60 * 4))
      << App::AutopilotSummary(0);
  pilot->SetActive(false);
  Run(0.5);
  const int coins = user.CoinCount();
  const float cash = user.CashValue();
  Tap(rt->FindNode("GameScene/BottomBar/GiftButton"));
  ASSERT_TRUE(RunUntil([&] { return IsOpen<LevelRewardDialog>(); }, 3));
  Run(0.6);
  Shot("6-level-chest-offer");
  Tap(UIMgr::Instance()->GetView<LevelRewardDialog>().Find("Panel/btn_open"));
  auto& chest = UIMgr::Instance()->GetView<LevelRewardBoxDialog>();
  ASSERT_TRUE(RunUntil([&] { return IsOpen<LevelRewardBoxDialog>() && chest.ClaimShown(); }, 10));
  Run(0.5);
  Shot("7-level-chest-paid");
  EXPECT_TRUE(user.CoinCount() > coins || user.CashValue() > cash) << "the chest paid";
  EXPECT_EQ(LevelChest::Kind(5), 0) << "taken for good";
}
