// Keyboard play in the real window under a private Xvfb: the cursor over the board and a picked
// piece, the focus ring over the pause popup's buttons, quitting to the map with Enter, and the
// settings popup with its motion switch under the ring, then the map's own buttons. Screenshots land in
// <build>/screenshots/keyboard-*.png.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/KeyboardNav.h"
#include "app/Scenes.h"
#include "app/Startup.h"
#include "economy/UserModel.h"
#include "engine/Device.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "engine/Store.h"
#include "flow/GameScene.h"
#include "flow/LevelScene.h"
#include "flow/Transition.h"
#include "framework/Settings.h"
#include "guide/GuideView.h"
#include "support/Need.h"
#include "support/TutorialDone.h"
#include "support/Xvfb.h"

using namespace Engine;
namespace Scenes = Tilecraft::Game::Scenes;

namespace {

class KeyboardWindow : public ::testing::Test {
 protected:
  void Key(Engine::Key k, double seconds = 0.3) {
    rt->GetInput().KeyDown(k);
    rt->RunFor(seconds);
  }
  void Shot(const std::string& name) {
    auto dir = std::filesystem::path(BV_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(rt->Backend().Screenshot((dir / ("keyboard-" + name + ".png")).string()));
  }
  void TearDown() override {
    if (rt) App::UninstallPlatform();
    rt.reset();  // the window goes before its display
  }

  TestSupport::Xvfb xvfb;
  std::unique_ptr<Runtime> rt;
};

TEST_F(KeyboardWindow, CursorRingAndTheSettingsSwitch) {
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
  auto profile = std::filesystem::temp_directory_path() / ("bv-keyboard-" + std::to_string(::getpid()));
  std::filesystem::remove_all(profile);
  Device::SetProfileDirectory(profile);
  Store::CloseShared();
  TestSupport::MarkTutorialDone();
  Random::SeedShared(11);

  SdlBackendOptions opt;
  opt.softwareRenderer = true;
  auto backend = SdlBackend::Create(opt);
  ASSERT_NE(backend, nullptr);
  RuntimeOptions ro;
  ro.backend = std::move(backend);  // on the virtual clock: the same game every run
  rt = std::make_unique<Runtime>(std::move(ro));
  App::AppOptions options;
  options.level = 4;
  std::string error;
  ASSERT_TRUE(App::InstallPlatform(*rt, options, error)) << error;
  rt->LoadScene(App::RegisterScenes(*rt, options));
  App::KeyboardNav* nav = App::StartKeyboardNav(*rt);
  rt->RunFor(1.5);
  Scenes::GameScene* scene = Scenes::GameScene::Instance;
  ASSERT_NE(scene, nullptr);

  Key(Engine::Key::Right);
  ASSERT_EQ(nav->CurrentMode(), App::KeyboardNav::Mode::Board);
  Key(Engine::Key::Up);
  Shot("board-cursor");
  Key(Engine::Key::Enter);
  EXPECT_GE(nav->PickedCell(), 0);
  Shot("board-picked");

  // Escape pauses; the ring starts on the popup's close cross and walks to quit.
  Key(Engine::Key::Back, 0.8);
  ASSERT_TRUE(scene->PausePopupOpen());
  Key(Engine::Key::Down);
  ASSERT_EQ(nav->CurrentMode(), App::KeyboardNav::Mode::Buttons);
  Key(Engine::Key::Down);
  ASSERT_NE(nav->Focused(), nullptr);
  EXPECT_EQ(nav->Focused()->Name(), "btn_quit");
  Shot("pause-ring");
  Key(Engine::Key::Enter, 3);
  ASSERT_EQ(rt->ActiveSceneName(), "LevelScene");
  rt->RunFor(1.5);
  Key(Engine::Key::Down);
  Shot("map-dialog-ring");
  // Whatever the map opened after the loss goes with the back key; then the settings.
  for (int i = 0; i < 3; ++i) Key(Engine::Key::Back, 0.8);
  ASSERT_NE(Scenes::LevelScene::Instance, nullptr);
  Scenes::LevelScene::Instance->OnSettingsButtonPressed();
  rt->RunFor(0.8);
  // The ring was already out: it moves to the new dialog by itself, at its top.
  ASSERT_NE(nav->Focused(), nullptr);
  EXPECT_EQ(nav->Focused()->Name(), "btn_close");
  Key(Engine::Key::Down);
  ASSERT_EQ(nav->Focused()->Name(), "Motion");
  Shot("settings-ring");
  Key(Engine::Key::Space);
  EXPECT_TRUE(Common::GameCore::Motion::Reduced());
  Shot("settings-motion-off");
  // Back on the map the ring walks its buttons.
  Key(Engine::Key::Back, 0.8);
  Key(Engine::Key::Down);
  ASSERT_NE(nav->Focused(), nullptr);
  Shot("map-ring");
  std::filesystem::remove_all(profile);
}

// A tutorial panel over the whole screen: the ring stands round the highlight it points at, in
// view (keyboard-tutorial-panel-ring.png), and Enter goes on with the panel.
TEST_F(KeyboardWindow, TheRingOnATutorialPanelStandsInView) {
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
  auto profile = std::filesystem::temp_directory_path() / ("bv-keyboard-panel-" + std::to_string(::getpid()));
  std::filesystem::remove_all(profile);
  Device::SetProfileDirectory(profile);
  Store::CloseShared();
  Random::SeedShared(11);
  SdlBackendOptions opt;
  opt.softwareRenderer = true;
  auto backend = SdlBackend::Create(opt);
  ASSERT_NE(backend, nullptr);
  RuntimeOptions ro;
  ro.backend = std::move(backend);
  rt = std::make_unique<Runtime>(std::move(ro));
  App::AppOptions options;
  options.level = 3;
  std::string error;
  ASSERT_TRUE(App::InstallPlatform(*rt, options, error)) << error;
  rt->LoadScene(App::RegisterScenes(*rt, options));
  App::KeyboardNav* nav = App::StartKeyboardNav(*rt);
  rt->RunFor(1.5);
  Brightvale::UserModel::Instance().Currency = "$";
  Brightvale::UserModel::Instance().CurrencyRate = 1;
  Brightvale::Game::GuideView::Show(Tilecraft::Game::Common::GuideStep::Balance, nullptr);
  rt->RunFor(1.0);
  Key(Engine::Key::Down);
  ASSERT_NE(nav->Focused(), nullptr);
  EXPECT_EQ(nav->Focused()->Name(), "Phase1");
  Node* target = nav->Focused()->Find("Target");
  ASSERT_NE(target, nullptr);
  const Rect ring = nav->GetNode()->Find("FocusFrame")->GetComponent<RectTransform>()->GetScreenRect();
  const Rect frame = target->GetComponent<RectTransform>()->GetScreenRect();
  EXPECT_LE(ring.x, frame.x);
  EXPECT_GE(ring.x + ring.w, frame.x + frame.w);
  EXPECT_GE(ring.x, 0);
  EXPECT_LE(ring.x + ring.w, rt->ScreenSize().x + 0.5f);
  Shot("tutorial-panel-ring");
  Key(Engine::Key::Enter, 1.0);
  Shot("tutorial-panel-ring-next");
  std::filesystem::remove_all(profile);
}

}  // namespace
