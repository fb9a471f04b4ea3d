// A gamepad in the real window under a private Xvfb, through SDL's own event queue: Start pauses
// a level and A on the ringed button closes the pause popup again; the autopilot then plays the
// level to its end with synthetic gamepad buttons only (the board cursor walked with the d-pad);
// the settings popup's music level goes down by gamepad; and a virtual controller plugged in and
// out is opened, read and closed, and the hints follow it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/Autopilot.h"
#include "app/AutopilotGamepad.h"
#include "app/KeyboardNav.h"
#include "app/Scenes.h"
#include "app/Startup.h"
#include "board/PuzzleMatchManager.h"
#include "engine/Audio.h"
#include "engine/SdlBackend.h"
#include "flow/GameScene.h"
#include "flow/LevelScene.h"
#include "framework/ConfigMgr.h"
#include "support/WindowGame.h"
#include "support/Xvfb.h"

using namespace Engine;
namespace Scenes = Tilecraft::Game::Scenes;

namespace {

class GamepadWindow : public ::testing::Test {
 protected:
  void Pad(PadButton b, double seconds = 0.4) {
    rt->Backend().PushGamepad(*rt, b);
    rt->RunFor(seconds);
  }
  // A fresh profile, the window and the game's first scene for these options.
  void Open(const std::string& name, uint64_t seed, const App::AppOptions& options) {
    TestSupport::FreshWindowProfile(name, seed);
    rt = TestSupport::MakeWindowRuntime(&sdl);
    ASSERT_NE(rt, nullptr);
    std::string error;
    ASSERT_TRUE(App::InstallPlatform(*rt, options, error)) << error;
    rt->LoadScene(App::RegisterScenes(*rt, options));
  }
  void TearDown() override {
    if (rt) App::UninstallPlatform();
    rt.reset();
  }
  TestSupport::Xvfb xvfb;
  SdlBackend* sdl = nullptr;
  std::unique_ptr<Runtime> rt;
};

TEST_F(GamepadWindow, PausesClosesThePopupAndPlaysALevel) {
  if (!xvfb.Start()) GTEST_SKIP() << "no Xvfb: " << xvfb.Error();
  App::AppOptions options;
  options.level = 2;
  ASSERT_NO_FATAL_FAILURE(Open("gamepad", 21, options));
  App::KeyboardNav* nav = App::StartKeyboardNav(*rt);
  rt->RunFor(1.5);
  Scenes::GameScene* scene = Scenes::GameScene::Instance;
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(scene->gameStarted);

  // Start pauses; the ring comes up on the popup's first choice and A presses it.
  Pad(PadButton::Start, 1.0);
  ASSERT_TRUE(scene->PausePopupOpen());
  EXPECT_EQ(rt->GetInput().LastDevice(), InputDevice::Gamepad);
  Pad(PadButton::Down);
  ASSERT_EQ(nav->CurrentMode(), App::KeyboardNav::Mode::Buttons);
  ASSERT_NE(nav->Focused(), nullptr);
  EXPECT_EQ(nav->Focused()->Name(), "btn_close");
  Pad(PadButton::A, 1.0);
  EXPECT_FALSE(scene->PausePopupOpen());
  EXPECT_FALSE(scene->HasOpenPopup());

  // The whole level on the gamepad: every move walks the cursor, picks with A and pushes toward
  // the neighbour.
  App::StartAutopilot(*rt, 21, App::AutopilotHand::Gamepad);
  ASSERT_TRUE(
      rt->RunUntil([&] { return Scenes::GameScene::Instance && Scenes::GameScene::Instance->gameFinished; }, 60 * 240));
  rt->RunFor(0.1);  // the autopilot notes the outcome in its next frame
  const App::AutopilotFigures& f = App::GetAutopilotFigures();
  EXPECT_GT(f.moves, 3);
  EXPECT_GT(f.gamepadButtons, f.moves * 2);  // at least a pick and a push each
  EXPECT_EQ(f.gamepadFallbacks, 0);
  EXPECT_EQ(f.wins + f.losses, 1);
}

// The settings popup's sound levels are buttons the ring reaches: the music goes down a tenth
// by gamepad, the bar shows it, and B closes the popup.
TEST_F(GamepadWindow, SetsTheMusicLevelInTheSettings) {
  if (!xvfb.Start()) GTEST_SKIP() << "no Xvfb: " << xvfb.Error();
  // A fresh start: no level just played, so the map opens no dialog of its own over the popup.
  auto& match = Tilecraft::Game::Common::PuzzleMatchManager::Instance();
  match.lastSelectedLevel = 0;
  match.unlockedNextLevel = false;
  match.IsLastLevelSuccess = false;
  App::AppOptions options;
  options.map = true;
  ASSERT_NO_FATAL_FAILURE(Open("gamepad-settings", 23, options));
  App::KeyboardNav* nav = App::StartKeyboardNav(*rt);
  rt->RunFor(1.5);
  ASSERT_NE(Scenes::LevelScene::Instance, nullptr);
  Audio::SetGroupVolume(AudioGroup::Music, 1);
  Engine::Node* popup = Scenes::LevelScene::Instance->OpenPopup("Popups/SettingsPopup");
  ASSERT_NE(popup, nullptr);
  rt->RunFor(1.0);
  Engine::Node* down = popup->Find("Frame/Body/MusicVolumeDown");
  ASSERT_NE(down, nullptr);

  App::AutopilotGamepad hand(*nav);
  hand.PressButton(*down);
  ASSERT_TRUE(rt->RunUntil([&] { return !hand.Busy() || (hand.Step(*rt), false); }, 60 * 20));
  rt->RunFor(0.5);
  EXPECT_EQ(hand.Fallbacks(), 0);
  EXPECT_FLOAT_EQ(Audio::GroupVolume(AudioGroup::Music), 0.9f);
  EXPECT_FLOAT_EQ(Audio::GroupVolume(AudioGroup::Sound), 1.0f);
  auto dir = std::filesystem::path(BV_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(sdl->Screenshot((dir / "gamepad-settings.png").string()));

  Pad(PadButton::B, 1.0);
  EXPECT_FALSE(Scenes::LevelScene::Instance->HasOpenPopup());
  Audio::SetGroupVolume(AudioGroup::Music, 1);
}

TEST_F(GamepadWindow, AControllerPluggedInAndOut) {
  if (!xvfb.Start()) GTEST_SKIP() << "no Xvfb: " << xvfb.Error();
  // A level opens directly: the message table speaks the player's language at once.
  App::AppOptions options;
  options.level = 1;
  ASSERT_NO_FATAL_FAILURE(Open("gamepad-plug", 22, options));
  rt->RunFor(0.5);
  EXPECT_EQ(sdl->GamepadCount(), 0);

  // SDL's virtual controller comes with the standard mapping: button 0 is A.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr) << SDL_GetError();
  rt->RunFor(0.1);
  EXPECT_EQ(sdl->GamepadCount(), 1);

  bool enter = false, right = false;
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  SDL_JoystickUpdate();
  for (int i = 0; i < 5 && !enter; ++i) {
    rt->Frame();
    enter = rt->GetInput().KeyPressed(Key::Enter);
  }
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
  // The stick pushed right past half-way is the right arrow, once until it comes back.
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 30000);
  SDL_JoystickUpdate();
  int rights = 0;
  for (int i = 0; i < 5; ++i) {
    rt->Frame();
    rights += rt->GetInput().KeyPressed(Key::Right);
  }
  right = rights == 1;
  EXPECT_TRUE(enter);
  EXPECT_TRUE(right) << rights << " right arrows";
  EXPECT_EQ(rt->GetInput().LastDevice(), InputDevice::Gamepad);

  // An idle wait with a pad plugged in (SDL would look every millisecond): it lasts its time
  // when nothing comes, and a press on the pad ends it.
  rt->RunFor(0.1);
  const auto waitStart = std::chrono::steady_clock::now();
  EXPECT_FALSE(sdl->WaitForEvents(0.05));
  EXPECT_GE(std::chrono::steady_clock::now() - waitStart, std::chrono::milliseconds(45));
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_X, SDL_PRESSED);  // a button the game ignores
  EXPECT_TRUE(sdl->WaitForEvents(1));
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_X, SDL_RELEASED);
  rt->RunFor(0.1);

  // Hints name the device last used; a text without a device form reads as it is.
  auto& messages = ::Common::GameCore::ConfigMgr::Instance();
  EXPECT_EQ(messages.GetHint("guide_continue"), messages.GetMessage("guide_continue_pad"));
  EXPECT_EQ(messages.GetHint("guide_swap"), messages.GetMessage("guide_swap"));
  rt->GetInput().NoteDevice(InputDevice::Keyboard);
  EXPECT_EQ(messages.GetHint("guide_continue"), messages.GetMessage("guide_continue_keys"));
  rt->GetInput().NoteDevice(InputDevice::Pointer);
  EXPECT_EQ(messages.GetHint("guide_continue"), messages.GetMessage("guide_continue"));
  EXPECT_NE(messages.GetMessage("guide_continue"), messages.GetMessage("guide_continue_pad"));

  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(index);
  rt->RunFor(0.1);
  EXPECT_EQ(sdl->GamepadCount(), 0);
}

}  // namespace
