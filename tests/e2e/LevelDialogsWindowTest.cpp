// Every level dialog and shop drawn in the real window at the three phone window sizes, through
// the view manager as the game opens them. Screenshots land in <build>/screenshots/dialogs-*.png.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "app/AppOptions.h"
#include "app/Startup.h"
#include "board/Level.h"
#include "board/Utils.h"
#include "economy/GameModel.h"
#include "engine/Canvas.h"
#include "engine/Device.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "engine/Store.h"
#include "flow/FlowRoads.h"
#include "flow/NoMoveDialog.h"
#include "flow/ReadyDialog.h"
#include "flow/RetryDialog.h"
#include "flow/ShopDialogs.h"
#include "flow/WinDialog.h"
#include "framework/AppFace.h"
#include "framework/ConfigMgr.h"
#include "framework/UIMgr.h"
#include "host/AppFaceMgr.h"
#include "support/Need.h"
#include "support/Pixels.h"
#include "support/TutorialDone.h"
#include "support/Xvfb.h"

using namespace Brightvale::Game;
using Common::GameCore::UIMgr;

namespace {

// Stands in for the running game scene so that dialogs can be opened without a game. Its score and
// move limit are fixed, and Continue and OpenPopup do nothing, so a dialog's calls back into the
// scene change nothing in the picture.
class StillScene final : public IGameSceneFace {
 public:
  // Owned here and lent out through level(), which gives null until the test assigns it.
  std::unique_ptr<Tilecraft::Game::Common::Level> lvl;
  const Tilecraft::Game::Common::Level* level() const override { return lvl.get(); }
  int Score() const override { return 4200; }
  int currentLimitBeforeAward() const override { return 3; }
  void Continue() override {}
  void OpenPopup(const std::string&) override {}
};

// ASSERT macros need a function that returns void, so a failed load is recorded with EXPECT and
// the null pointer is still returned.
std::unique_ptr<Tilecraft::Game::Common::Level> Load(int n) {
  std::string error;
  auto level = Tilecraft::Game::Common::Utils::LoadLevel(n, error);
  EXPECT_NE(level, nullptr) << error;
  return level;
}

}  // namespace

TEST(LevelDialogsWindow, EveryDialogDrawsAtThePhoneSizes) {
  // Declared outside the loop: one display serves all three sizes and outlives each pass's runtime
  // and window.
  TestSupport::Xvfb xvfb;
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
  auto dir = std::filesystem::path(BV_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  struct Size {
    int w, h;
  };
  // All three sizes are 9:16, so the passes differ in pixel count and not in shape.
  for (Size size : {Size{450, 800}, Size{720, 1280}, Size{1080, 1920}}) {
    // The process id keeps parallel runs apart. The path is the same for each size, so it is
    // emptied before use to keep one pass's saved state out of the next.
    auto profile = std::filesystem::temp_directory_path() / ("bv-dialogs-" + std::to_string(::getpid()));
    std::filesystem::remove_all(profile);
    Engine::Device::SetProfileDirectory(profile);
    Engine::Store::CloseShared();
    Engine::SdlBackendOptions opt;
    opt.width = size.w;
    opt.height = size.h;
    auto backend = Engine::SdlBackend::Create(opt);
    ASSERT_NE(backend, nullptr);
    // Taken before the move below empties backend; it stays valid as long as the runtime owns the
    // backend.
    Engine::SdlBackend* sdl = backend.get();
    Engine::RuntimeOptions ro;
    ro.backend = std::move(backend);
    Engine::Runtime rt(std::move(ro));
    App::AppOptions options;
    options.giftcard = "off";
    std::string error;
    ASSERT_TRUE(App::InstallPlatform(rt, options, error)) << error;
    // The splash installs the host's interfaces, through which the texts come in the device's
    // language; this test opens the dialogs without it.
    Common::AppFace::AssembleAppFace(Brightvale::AppFaceMgr::Instance());
    ASSERT_FALSE(Common::GameCore::ConfigMgr::Instance().GetMessage("ready_goal").empty()) << "dialogs without texts";
    TestSupport::MarkTutorialDone();  // the dialogs as a player sees them after the tutorial
    ResetRoads();
    // A light backdrop, so the dialogs' dimming shows.
    rt.RegisterScene("Empty", [](Engine::Node& root) {
      Engine::Node* canvas = root.CreateChild("Canvas");
      canvas->AddComponent<Engine::RectTransform>();
      canvas->AddComponent<Engine::Canvas>();
      Engine::Node* bg = canvas->CreateChild("Backdrop");
      bg->AddComponent<Engine::RectTransform>()->Stretch();
      bg->AddComponent<Engine::Image>()->SetSprite("Sprites/UI/Mask");
    });
    rt.LoadScene("Empty");
    // A scene change is due at the end of a frame, so one frame runs before a dialog is opened
    // over the canvas.
    rt.Frame();
    Engine::Store::Shared().SetInt("num_lives", 5);
    UIMgr* ui = UIMgr::Instance();
    StillScene scene;
    // Must come before the "nomove" and "win" shots, which read this level.
    scene.lvl = Load(3);

    const std::string tag = std::to_string(size.w) + "x" + std::to_string(size.h);
    // Opens one dialog, checks its picture and closes it again, so that each dialog is drawn
    // alone. An ASSERT that fails in here leaves only this lambda, not the whole test.
    auto shot = [&](const std::string& name, const std::function<void()>& open, const std::function<void()>& close) {
      open();
      rt.RunFor(0.35, 0.07);  // the open animation takes 0.25 s
      std::string file = (dir / ("dialogs-" + tag + "-" + name + ".png")).string();
      ASSERT_TRUE(sdl->Screenshot(file)) << file;
      SDL_Surface* img = IMG_Load(file.c_str());
      ASSERT_NE(img, nullptr);
      // The dialog's light body fills the middle of the window, over the dimmed backdrop.
      int light = 0;
      // Samples one row at half height across the middle three fifths: at 450 pixels wide, columns
      // 90 to 359.
      for (int x = img->w / 5; x < img->w * 4 / 5; ++x) {
        TestSupport::Rgb c = TestSupport::PixelAt(img, x, img->h / 2);
        light += (c.r + c.g + c.b) / 3 > 150;
      }
      // More than half of the sampled columns must be light: at 450 wide that is over 135 of 270,
      // at 1080 over 324 of 648. Text and icons crossing the row may take up the rest.
      EXPECT_GT(light, img->w * 3 / 5 / 2) << name << " at " << tag;
      TestSupport::Rgb corner = TestSupport::PixelAt(img, 4, 4);
      EXPECT_LT((corner.r + corner.g + corner.b) / 3, 150) << name << " at " << tag << ": the mask dims the corner";
      SDL_FreeSurface(img);
      close();
    };
    shot(
        "ready", [&] { ui->GetView<ReadyDialog>().Open(3); }, [&] { ui->GetView<ReadyDialog>().CloseImmediately(); });
    {
      // Score and other goals, the boosters unlocked, one selected, one hint open.
      Brightvale::GameModel::Instance().SetOpenBoosterUnlock(StartDashBoosterType::ReplaceWithSpecial);
      Brightvale::GameModel::Instance().SetOpenBoosterUnlock(StartDashBoosterType::ReplaceWithColorBomb);
      // Unlocked but with none in stock, unlike a booster that is still locked.
      Brightvale::GameModel::Instance().SetOpenBoosterCount(StartDashBoosterType::ReplaceWithColorBomb, 0);
      auto& d = ui->GetView<ReadyDialog>();
      shot(
          "ready-boosters",
          [&] {
            d.Open(12);
            d.BoosterBtnClick(1);
            d.BoosterBtnClick(3);
          },
          [&] { d.CloseImmediately(); });
    }
    // The loaded level is a temporary that lives only until Open returns, while the dialog stays
    // up for the screenshot.
    shot(
        "retry", [&] { ui->GetView<RetryDialog>().Open(*Load(2)); },
        [&] { ui->GetView<RetryDialog>().CloseImmediately(); });
    // The dialog gets the scene's address, which stays valid until after the dialog is closed.
    shot(
        "nomove", [&] { ui->GetView<NoMoveDialog>().Open(&scene); },
        [&] { ui->GetView<NoMoveDialog>().CloseImmediately(); });
    shot(
        "win", [&] { ui->GetView<WinDialog>().Open(*scene.lvl, 4200); },
        [&] { ui->GetView<WinDialog>().CloseImmediately(); });
    shot(
        "lives", [&] { ui->GetView<BuyLivesDialog>().Open(); },
        [&] { ui->GetView<BuyLivesDialog>().CloseImmediately(); });
    shot(
        "boosters", [&] { ui->GetView<BuyBoostersDialog>().Open(nullptr); },
        [&] { ui->GetView<BuyBoostersDialog>().CloseImmediately(); });
    shot(
        "open-booster", [&] { ui->GetView<OpenBoosterDialog>().Open(StartDashBoosterType::AddMoves); },
        [&] { ui->GetView<OpenBoosterDialog>().CloseImmediately(); });
    // The platform is uninstalled while the runtime still exists; the runtime itself goes at the
    // end of the pass.
    App::UninstallPlatform();
    ResetRoads();
    // The store is closed before the profile directory is deleted.
    Engine::Store::CloseShared();
    std::filesystem::remove_all(profile);
  }
}
