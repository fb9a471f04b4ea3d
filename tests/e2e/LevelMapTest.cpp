// The level map in the real window under a private Xvfb, from a fresh profile: level 1 current and
// the rest locked; a click on level 1 starts it; after a won newest level the avatar walks on and
// the next level's start dialog opens; leaving a level from its pause popup brings the retry
// dialog up on the map; the map scrolls to level 96 with the wheel and back with drags.
// Screenshots land in <build>/screenshots/map-*.png.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/Scenes.h"
#include "app/Startup.h"
#include "board/PuzzleMatchManager.h"
#include "economy/CommonPrefsMgr.h"
#include "economy/SmallDialogs.h"
#include "engine/Device.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "engine/Store.h"
#include "flow/GameScene.h"
#include "flow/GameView.h"
#include "flow/LevelAvatar.h"
#include "flow/LevelButton.h"
#include "flow/LevelScene.h"
#include "flow/MapScrollRect.h"
#include "flow/SettingsPopup.h"
#include "framework/UIMgr.h"
#include "support/Look.h"
#include "support/Need.h"
#include "support/Pixels.h"
#include "support/Xvfb.h"

using namespace Tilecraft::Game::Scenes;
using Tilecraft::Game::Common::PuzzleMatchManager;

namespace {

class LevelMapWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
    dir = std::filesystem::temp_directory_path() / ("bv-map-window-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Engine::Store::CloseShared();
    Common::CommonPrefsMgr::Instance().ClearCache();  // a fresh profile: nothing remembered from the last one
    Engine::Device::SetProfileDirectory(dir);
    shots = std::filesystem::path(BV_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    auto& m = PuzzleMatchManager::Instance();
    m.lastSelectedLevel = 0;
    m.unlockedNextLevel = m.IsLastLevelSuccess = false;
    Engine::SdlBackendOptions so;
    so.width = 450;
    so.height = 800;
    TestSupport::ApplyLook(so.width, so.height);
    so.softwareRenderer = true;
    auto backend = Engine::SdlBackend::Create(so);
    ASSERT_NE(backend, nullptr);
    Engine::RuntimeOptions ro;
    ro.backend = std::move(backend);
    rt = std::make_unique<Engine::Runtime>(std::move(ro));
    rt->AddSceneLoadedListener([this](const std::string& name) {
      if (name == "LevelScene") ++mapLoads;
    });
    App::AppOptions options;
    options.map = true;
    options.profileDir = dir.string();
    std::string error;
    ASSERT_TRUE(App::InstallPlatform(*rt, options, error)) << error;
    installed = true;
    rt->LoadScene(App::RegisterScenes(*rt, options));
    rt->RunFor(1);
    ASSERT_NE(LevelScene::Instance, nullptr);
  }
  void TearDown() override {
    LevelScene::DialogHooks() = {};
    if (installed) App::UninstallPlatform();
    rt.reset();
    Engine::Store::CloseShared();
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }

  std::string Shot(const std::string& name) {
    std::string file = (shots / ("map-" + name + TestSupport::LookSuffix() + ".png")).string();
    EXPECT_TRUE(rt->Backend().Screenshot(file));
    return file;
  }
  Engine::Vec2 Centre(const Engine::Node* node) {
    Engine::Rect r = node->GetComponent<Engine::RectTransform>()->GetScreenRect();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  void Click(Engine::Vec2 p) {
    rt->GetInput().PointerDown(p);
    rt->Frame();
    rt->GetInput().PointerUp(p);
    rt->RunFor(0.1);
  }
  void Drag(Engine::Vec2 from, float dy) {
    auto& in = rt->GetInput();
    in.PointerDown(from);
    rt->Frame();
    for (int i = 1; i <= 10; ++i) {
      in.PointerMove({from.x, from.y + dy * static_cast<float>(i) / 10});
      rt->Frame();
    }
    in.PointerUp({from.x, from.y + dy});
    rt->Frame();
  }
  // A scene change is due at the end of the frame: run until the map exists again. With an old map
  // given, until a map loaded after this call has started: the new map may be built at the old
  // one's address, so the pointers alone cannot tell them apart.
  LevelScene& MapAgain(const LevelScene* old = nullptr) {
    const int loadsBefore = mapLoads;
    for (int i = 0;
         i < 240 && (!LevelScene::Instance || (old && mapLoads == loadsBefore) || !LevelScene::Instance->avatar); ++i)
      rt->Frame();
    EXPECT_NE(LevelScene::Instance, nullptr);
    return *LevelScene::Instance;
  }

  TestSupport::Xvfb xvfb;
  std::filesystem::path dir, shots;
  std::unique_ptr<Engine::Runtime> rt;
  bool installed = false;
  int mapLoads = 0;  // LevelScene loads so far
};

TEST_F(LevelMapWindow, FreshMapStartsLevelOneAndLeadsOnAfterAWinAndToRetryAfterGivingUp) {
  LevelScene& map = *LevelScene::Instance;
  ASSERT_EQ(map.buttons.size(), 96u);
  EXPECT_EQ(map.ButtonFor(1)->GetState(), LevelButton::State::Current);
  for (int l = 2; l <= 96; ++l) ASSERT_EQ(map.ButtonFor(l)->GetState(), LevelButton::State::Locked) << l;
  std::string fresh = Shot("fresh-450x800");
  {
    // Level 1's face is gold, a locked one grey, and the ground around them green.
    SDL_Surface* img = IMG_Load(fresh.c_str());
    ASSERT_NE(img, nullptr);
    auto px = [&](Engine::Vec2 logical) {
      return TestSupport::PixelAt(img, static_cast<int>(logical.x * img->w / 720),
                                  static_cast<int>(logical.y * img->h / 1280));
    };
    TestSupport::Rgb gold = px(Centre(map.ButtonFor(1)->GetNode()) + Engine::Vec2{-35, -15});
    TestSupport::Rgb grey = px(Centre(map.ButtonFor(3)->GetNode()) + Engine::Vec2{-40, 0});
    TestSupport::Rgb ground = px({20, 640});
    EXPECT_GT(gold.r, 200);
    EXPECT_GT(gold.g, 150);
    EXPECT_LT(gold.b, 120);
    EXPECT_LT(std::abs(grey.r - grey.b), 30);
    EXPECT_GT(ground.g, ground.r + 20);
    SDL_FreeSurface(img);
  }

  // A click on level 1 opens its start dialog, which for now starts the level.
  std::vector<int> ready;
  LevelScene::DialogHooks().ready = [&](int level) {
    ready.push_back(level);
    LevelScene::StartLevel(level);
  };
  std::vector<int> retry;
  LevelScene::DialogHooks().retry = [&](int level) { retry.push_back(level); };
  Click(Centre(map.ButtonFor(1)->GetNode()));
  rt->RunFor(0.5);
  EXPECT_EQ(ready, std::vector<int>{1});
  EXPECT_EQ(LevelScene::Instance, nullptr) << "the game scene replaced the map";
  EXPECT_EQ(PuzzleMatchManager::Instance().lastSelectedLevel, 1);

  // Leaving the level from the pause popup (the back key opens it) is a lost attempt: the map
  // offers to retry it.
  rt->RunFor(0.5);
  rt->GetInput().KeyDown(Engine::Key::Back);
  rt->RunFor(0.7);
  ASSERT_NE(GameScene::Instance, nullptr);
  Tilecraft::Core::Popup* pause = GameScene::Instance->TopPopup();
  ASSERT_NE(pause, nullptr);
  ASSERT_EQ(pause->GetNode()->Name(), "ExitGamePopup");
  Shot("pause-450x800");
  Click(Centre(pause->GetNode()->Find("Panel/btn_quit")));
  LevelScene& back = MapAgain();
  rt->RunFor(0.5);
  EXPECT_EQ(retry, std::vector<int>{1});
  EXPECT_EQ(back.ButtonFor(1)->GetState(), LevelButton::State::Current);

  // The newest level won: the avatar walks from level 1 to level 2, then level 2's dialog opens.
  Engine::Store::Shared().SetInt("next_level", 2);
  auto& m = PuzzleMatchManager::Instance();
  m.lastSelectedLevel = 1;
  m.unlockedNextLevel = true;
  m.IsLastLevelSuccess = true;
  ready.clear();
  LevelScene::DialogHooks().ready = [&](int level) { ready.push_back(level); };
  rt->LoadScene("LevelScene");
  LevelScene& won = MapAgain(&back);
  Engine::Vec2 start = won.avatar->GetNode()->GetComponent<Engine::RectTransform>()->anchoredPosition;
  rt->RunFor(0.9);
  Shot("walking-450x800");
  EXPECT_TRUE(ready.empty());
  rt->RunFor(0.6);
  EXPECT_EQ(ready, std::vector<int>{2});
  Engine::Vec2 end = won.avatar->GetNode()->GetComponent<Engine::RectTransform>()->anchoredPosition;
  EXPECT_GT(end.y, start.y + 100);
  EXPECT_EQ(won.ButtonFor(1)->GetState(), LevelButton::State::Played);
  EXPECT_EQ(won.ButtonFor(2)->GetState(), LevelButton::State::Current);
  Shot("level2-450x800");
}

TEST_F(LevelMapWindow, ScrollsToLevel96WithTheWheelAndBackWithDrags) {
  LevelScene& map = *LevelScene::Instance;
  MapScrollRect& scroll = *map.scrollRect;
  auto& in = rt->GetInput();
  in.PointerMove({360, 640});
  rt->Frame();
  for (int i = 0; i < 200 && scroll.Position() > scroll.MinY(); ++i) {
    in.Wheel(3);
    rt->RunFor(0.1);
  }
  rt->RunFor(2);
  EXPECT_EQ(scroll.Position(), scroll.MinY());
  Engine::Rect top = map.ButtonFor(96)->GetNode()->GetComponent<Engine::RectTransform>()->GetScreenRect();
  EXPECT_GT(top.y, 0);
  EXPECT_LT(top.y + top.h, 1280);
  Shot("top-450x800");
  for (int i = 0; i < 200 && scroll.Position() < scroll.MaxY(); ++i) {
    Drag({360, 1100}, -900);
    rt->RunFor(0.3);
  }
  rt->RunFor(2);
  EXPECT_EQ(scroll.Position(), scroll.MaxY());
  EXPECT_TRUE(map.ButtonFor(1)->GetNode()->ActiveInHierarchy());
}

TEST_F(LevelMapWindow, SettingsHelpRateAndNetworkErrorDialogsOverTheMap) {
  LevelScene& map = *LevelScene::Instance;
  // The top bar's settings button is the map's.
  auto* ui = Common::GameCore::UIMgr::Instance();
  Engine::Node* settings = ui->GetView<Tilecraft::Game::UI::GameView>().root()->Find("SafeArea/Buttons/btn_settings");
  ASSERT_NE(settings, nullptr);
  Click(Centre(settings));
  rt->RunFor(0.5);
  Engine::Node* popup = map.GetNode()->Find("SettingsPopup");
  ASSERT_NE(popup, nullptr);
  Shot("settings-450x800");
  // The sound switch turns off with a click and reads off after the popup is opened again.
  Click(Centre(popup->Find("Frame/Body/Sound")));
  EXPECT_FALSE(popup->GetComponent<SettingsPopup>()->soundToggle.isOn);
  Click(Centre(popup->Find("Frame/btn_close")));
  rt->RunFor(0.5);
  EXPECT_EQ(map.GetNode()->Find("SettingsPopup"), nullptr);
  Click(Centre(settings));
  rt->RunFor(0.5);
  popup = map.GetNode()->Find("SettingsPopup");
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->GetComponent<SettingsPopup>()->soundToggle.isOn);
  Click(Centre(popup->Find("Frame/Body/btn_help")));
  rt->RunFor(1);
  EXPECT_EQ(ui->GetState<Brightvale::HelpDialog>(), Common::GameCore::EViewState::Open);
  Shot("help-450x800");
  Click(Centre(ui->GetView<Brightvale::HelpDialog>().root()->Find("Panel/btn_close")));
  rt->RunFor(1);
  EXPECT_EQ(ui->GetState<Brightvale::HelpDialog>(), Common::GameCore::EViewState::Close);
  Click(Centre(popup->Find("Frame/btn_close")));
  rt->RunFor(0.5);

  auto& rate = ui->GetView<Brightvale::RateDialog>();
  rate.Open();
  rt->RunFor(1);
  Click(Centre(rate.root()->Find("Panel/Body/Stars/Star4")));
  EXPECT_EQ(rate.point, 4);
  Shot("rate-450x800");
  rate.Close();
  rt->RunFor(1);

  int retried = 0;
  Brightvale::NetworkErrorDialog::Open([&] { ++retried; });
  rt->RunFor(1);
  Shot("network-error-450x800");
  Click(Centre(ui->GetView<Brightvale::NetworkErrorDialog>().root()->Find("Panel/btn_retry")));
  rt->RunFor(1);
  EXPECT_EQ(retried, 1);
}

}  // namespace

// A win whose return to the map meets a dialog already open (the daily calendar opens with the
// map on a new day): the next level's start dialog waits until that dialog is closed.
TEST_F(LevelMapWindow, AfterAWinTheNextLevelsDialogWaitsForTheDialogOpenOnTheMap) {
  const LevelScene* before = LevelScene::Instance;
  Engine::Store::Shared().SetInt("next_level", 7);
  auto& m = PuzzleMatchManager::Instance();
  m.lastSelectedLevel = 6;
  m.unlockedNextLevel = true;
  m.IsLastLevelSuccess = true;
  std::vector<int> ready;
  LevelScene::DialogHooks().ready = [&](int level) { ready.push_back(level); };
  auto* ui = Common::GameCore::UIMgr::Instance();
  auto& dialog = ui->GetView<Brightvale::HelpDialog>();
  dialog.Open();
  ASSERT_NE(ui->GetLast(Common::GameCore::EViewType::Dialog), nullptr);
  rt->LoadScene("LevelScene");
  MapAgain(before);
  rt->RunFor(LevelScene::kWalkDelay + LevelScene::kWalkSeconds + 0.5);
  EXPECT_TRUE(ready.empty()) << "the start dialog opened over another dialog";
  dialog.CloseImmediately();
  rt->RunFor(0.2);
  EXPECT_EQ(ready, std::vector<int>{7});
  rt->RunFor(1);
  EXPECT_EQ(ready, std::vector<int>{7}) << "opened once";
}
