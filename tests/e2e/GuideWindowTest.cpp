// The tutorial in the real window under a private Xvfb, from a fresh profile: level 1's script is
// played by following the pointing hand with scripted touches (the untaught swap is refused on the
// way), and the next start of level 1 shows no guide. Level 2 is followed up to its double tap.
// Screenshots land in <build>/screenshots/guide-*.png.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "app/Scenes.h"
#include "app/Startup.h"
#include "board/GameBoard.h"
#include "economy/DailyRewardDialog.h"
#include "economy/GameModel.h"
#include "economy/PlayerPrefsMgr.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Device.h"
#include "engine/Image.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "engine/Store.h"
#include "flow/GameScene.h"
#include "flow/ReadyDialog.h"
#include "flow/RetryDialog.h"
#include "framework/UIMgr.h"
#include "guide/GuideControl.h"
#include "guide/GuideView.h"
#include "support/Need.h"
#include "support/Pixels.h"
#include "support/Xvfb.h"

using namespace Engine;
namespace Scenes = Tilecraft::Game::Scenes;
using Tilecraft::Game::Common::GuideControl;
using Tilecraft::Game::Common::GuideStep;

namespace {

// Each test calls Start once, after the display is up, and then drives the game only through
// touches on the runtime's input. The helpers look the scene, guide and board up again at each
// call, because quitting and retrying a level replaces the GameScene.
class GuideWindow : public ::testing::Test {
 protected:
  // Brings up the window on an empty profile and loads the level. It returns void because the
  // ASSERT macros need that. Profile, store and random seed are all set before the runtime exists,
  // so the level is built from them and not from what an earlier test left.
  void Start(int level, uint64_t seed) {
    // Two tests start level 1, so within one process they share this path; the removal below is
    // what gives the second one a fresh tutorial.
    profile = std::filesystem::temp_directory_path() /
              ("bv-guide-" + std::to_string(::getpid()) + "-" + std::to_string(level));
    std::filesystem::remove_all(profile);
    Device::SetProfileDirectory(profile);
    Store::CloseShared();
    Random::SeedShared(seed);
    SdlBackendOptions opt;
    opt.width = 450;
    opt.height = 800;
    opt.softwareRenderer = true;
    auto backend = SdlBackend::Create(opt);
    ASSERT_NE(backend, nullptr);
    RuntimeOptions ro;
    ro.backend = std::move(backend);
    rt = std::make_unique<Runtime>(std::move(ro));
    App::AppOptions options;
    options.level = level;
    std::string error;
    ASSERT_TRUE(App::InstallPlatform(*rt, options, error)) << error;
    rt->LoadScene(App::RegisterScenes(*rt, options));
    rt->RunFor(1.0);
    ASSERT_NE(Scenes::GameScene::Instance, nullptr);
  }
  // Here rt is null if the test ended before Start created the runtime. The platform is
  // uninstalled while the runtime still exists, and the window closes while xvfb still serves its
  // display.
  void TearDown() override {
    if (rt) App::UninstallPlatform();
    rt.reset();
  }

  // Valid only while a level is loaded: the map has no GameScene, so check Instance before calling
  // this, or Guide(), after leaving a level.
  Scenes::GameScene& Scene() { return *Scenes::GameScene::Instance; }
  GuideControl& Guide() { return *Scene().guideControl; }
  Vec2 CellPoint(int idx) { return Camera::Main()->WorldToScreen(Scene().gameBoard->tilePositions[idx]); }
  // Press and release each get a frame of their own, so the game sees them as two successive
  // states.
  void Tap(Vec2 p) {
    rt->GetInput().PointerDown(p);
    rt->Frame();
    rt->GetInput().PointerUp(p);
    rt->Frame();
  }
  void TapNode(const std::string& path) {
    Node* n = rt->FindNode(path);
    ASSERT_NE(n, nullptr) << path;
    Rect r = n->GetComponent<RectTransform>()->GetScreenRect();
    Tap({r.x + r.w / 2, r.y + r.h / 2});
  }
  // Presses on one cell, moves to the other and releases there, with a frame after each event. The
  // arguments are indices into tilePositions.
  void Drag(int from, int to) {
    rt->GetInput().PointerDown(CellPoint(from));
    rt->Frame();
    rt->GetInput().PointerMove(CellPoint(to));
    rt->Frame();
    rt->GetInput().PointerUp(CellPoint(to));
    rt->Frame();
  }
  // The cell the hand's fingertip is over now (its placement less the pointing offset).
  int CellUnderHand() {
    // Taking the offset away turns the hand's placement back into the point it indicates; without
    // that the nearest cell could be a neighbour.
    const Vec3 p = Guide().hand->WorldPosition() - GuideControl::kHandOffset;
    const auto& cells = Scene().gameBoard->tilePositions;
    const Vec2 boardAt = Scene().gameBoard->GetNode()->WorldPosition().xy();
    int best = -1;
    float bestD = 1e9f;
    for (size_t i = 0; i < cells.size(); ++i) {
      const float dx = cells[i].x + boardAt.x - p.x, dy = cells[i].y + boardAt.y - p.y;
      // Squared distances are enough to find the nearest cell. On a tie the lower index stays, and
      // a board without cells gives -1.
      if (dx * dx + dy * dy < bestD) bestD = dx * dx + dy * dy, best = static_cast<int>(i);
    }
    return best;
  }
  // Waits for the hand, then does what it shows: a drag from where it starts to where it goes,
  // or a double tap where it pulses.
  void FollowHand() {
    // The board has to come to rest first, as the previous step's swap may still be playing out
    // when this is called.
    ASSERT_TRUE(rt->RunUntil([&] { return Scene().gameBoard->IsSettled(); }, 1200));
    ASSERT_TRUE(rt->RunUntil([&] { return Guide().HandVisible(); }, 600));
    rt->Frame();
    // Must be read early: a travelling hand soon gets closer to the next cell, and the drag would
    // then start from the wrong one.
    const int start = CellUnderHand();
    const Vec3 a = Guide().hand->WorldPosition();
    // Half a second tells the two gestures apart: a hand that shows a swap must be away from its
    // first position by then, while a pulsing one is still there.
    rt->RunFor(0.5);
    const Vec3 b = Guide().hand->WorldPosition();
    const int w = Scene().gameBoard->Width();
    if (std::abs(b.x - a.x) + std::abs(b.y - a.y) < 0.05f) {  // pulsing in place
      for (int i = 0; i < 2; ++i) Tap(CellPoint(start));
      return;
    }
    // The longer axis of the movement gives the direction. World y grows upwards while cell
    // indices grow downwards row by row, so up subtracts a row: on a board 8 wide, from cell 30 a
    // hand going up gives 22, down 38, right 31 and left 29.
    const int to =
        std::abs(b.x - a.x) > std::abs(b.y - a.y) ? start + (b.x > a.x ? 1 : -1) : start + (b.y > a.y ? -w : w);
    Drag(start, to);
  }
  std::string Shot(const std::string& name) {
    auto dir = std::filesystem::path(BV_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    std::string file = (dir / ("guide-" + name + ".png")).string();
    EXPECT_TRUE(rt->Backend().Screenshot(file));
    return file;
  }
  // Mean brightness of the screenshot around a screen point (logical pixels of the window).
  int Brightness(const std::string& file, Vec2 at) {
    // Returns -1 if the image can't be loaded. Otherwise it averages a 5 by 5 grid of samples, 4
    // logical pixels apart, which evens out the detail of a single piece.
    SDL_Surface* img = IMG_Load(file.c_str());
    if (!img) return -1;
    const Vec2 screen = rt->Backend().ScreenSize();
    long sum = 0, n = 0;
    for (int dy = -8; dy <= 8; dy += 4)
      for (int dx = -8; dx <= 8; dx += 4) {
        // Scales from logical to image pixels: with a screen 450 wide and an image 900 wide, x =
        // 100 is read at 200.
        auto c = TestSupport::PixelAt(img, static_cast<int>((at.x + dx) * img->w / screen.x),
                                      static_cast<int>((at.y + dy) * img->h / screen.y));
        sum += (c.r + c.g + c.b) / 3;
        ++n;
      }
    SDL_FreeSurface(img);
    return static_cast<int>(sum / n);
  }

  // Declared before rt so that it is also destroyed after it.
  TestSupport::Xvfb xvfb;
  std::unique_ptr<Runtime> rt;
  std::filesystem::path profile;
};

TEST_F(GuideWindow, LevelOneIsTaughtByTheHandOnceAndTheNextStartShowsNoGuide) {
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
  Start(1, 21);
  ASSERT_EQ(Guide().guideStep, GuideStep::Match1);
  ASSERT_TRUE(rt->RunUntil([&] { return Guide().HandVisible(); }, 600));
  rt->RunFor(0.3);
  const std::string first = Shot("level1-match1");
  auto* board = Scene().gameBoard;
  const int moves = board->currentLimit;

  // The untaught swap is refused: nothing moves, no move is spent, the step stays.
  auto* before = board->GetTile(30);
  // A swap of two cells one above the other if the board is 8 wide, and not the one the hand
  // shows. The tile pointer taken before is compared afterwards, so even a swap with a piece of
  // the same colour would be noticed.
  Drag(30, 22);
  rt->RunFor(0.5);
  EXPECT_EQ(board->GetTile(30), before);
  EXPECT_EQ(board->currentLimit, moves);
  EXPECT_EQ(Guide().guideStep, GuideStep::Match1);

  FollowHand();
  // Checked without further waiting: the move is charged and the step advances within the frames
  // of the drag itself.
  EXPECT_EQ(board->currentLimit, moves - 1);
  EXPECT_EQ(Guide().guideStep, GuideStep::Match2);
  rt->RunFor(0.2);
  EXPECT_FALSE(Guide().HandVisible()) << "the next step shows 0.8 s later";
  ASSERT_TRUE(rt->RunUntil([&] { return Guide().HandVisible(); }, 600));
  rt->RunFor(0.5);
  Shot("level1-match2");
  FollowHand();
  EXPECT_EQ(board->currentLimit, moves - 2);
  ASSERT_EQ(Guide().guideStep, GuideStep::Match3);
  rt->RunFor(1.0);
  Shot("level1-match3");
  // Match3 and Match4 ask for no swap; a touch in the middle of the screen passes each of them.
  Tap(rt->Backend().ScreenSize() * 0.5f);
  ASSERT_EQ(Guide().guideStep, GuideStep::Match4);
  rt->RunFor(0.3);
  Shot("level1-match4");
  Tap(rt->Backend().ScreenSize() * 0.5f);
  EXPECT_FALSE(Guide().IsInGuide());
  EXPECT_FALSE(Brightvale::PlayerPrefsMgr::Instance().CanShowGuide("Match1"));

  // Quit to the map and start level 1 again from the retry dialog: no guide this time.
  TapNode("GameScene/TopBar/btn_pause");
  rt->RunFor(0.5);
  TapNode("GameScene/ExitGamePopup/Panel/btn_quit");
  rt->RunFor(2.0);
  auto* mgr = Common::GameCore::UIMgr::Existing();
  auto& retry = mgr->GetView<Brightvale::Game::RetryDialog>();
  // A returning player's calendar offers itself first; the retry dialog follows once it is closed.
  auto& calendar = mgr->GetView<Brightvale::DailyRewardDialog>();
  // A view without a root counts as not shown, so this can be asked before a dialog has ever been
  // opened.
  auto shown = [](Common::GameCore::BaseView& v) { return v.root() && v.root()->ActiveSelf(); };
  ASSERT_TRUE(rt->RunUntil([&] { return shown(calendar) || shown(retry); }, 1200));
  if (shown(calendar)) {
    rt->RunFor(0.6);
    Node* close = calendar.root()->Find("Panel/btn_close");
    ASSERT_NE(close, nullptr);
    Rect c = close->GetComponent<RectTransform>()->GetScreenRect();
    Tap({c.x + c.w / 2, c.y + c.h / 2});
  }
  // Passes at once if the retry dialog was already the one on show; otherwise it waits for it to
  // follow the calendar.
  ASSERT_TRUE(rt->RunUntil([&] { return shown(retry); }, 1200));
  rt->RunFor(0.6);
  Node* again = retry.root()->Find("Panel/btn_retry");
  ASSERT_NE(again, nullptr);
  Rect r = again->GetComponent<RectTransform>()->GetScreenRect();
  Tap({r.x + r.w / 2, r.y + r.h / 2});
  rt->RunFor(1.5);
  // This is a new scene. The board and tile pointers taken above belong to the first one and must
  // not be used from here on.
  ASSERT_NE(Scenes::GameScene::Instance, nullptr);
  EXPECT_EQ(Scene().level->id, 1);
  EXPECT_FALSE(Guide().IsInGuide());
  EXPECT_FALSE(Guide().HandVisible());
  EXPECT_FALSE(Guide().mask->ActiveInHierarchy());
  const std::string plain = Shot("level1-again");
  // A cell the first step did not raise was dimmed then and is lit now.
  EXPECT_LT(Brightness(first, CellPoint(0)), Brightness(plain, CellPoint(0)) - 20) << "the guide layer dims the board";
}

TEST_F(GuideWindow, LevelTwoIsFollowedToItsDoubleTap) {
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
  Start(2, 5);
  // Each pass checks the step before following the hand, so it also proves that the previous
  // gesture advanced the guide; the check after the loop does this for Tool3.
  for (GuideStep step : {GuideStep::Tool1, GuideStep::Tool2, GuideStep::Tool3}) {
    ASSERT_EQ(Guide().guideStep, step);
    FollowHand();
  }
  ASSERT_EQ(Guide().guideStep, GuideStep::Tool4);
  ASSERT_TRUE(rt->RunUntil([&] { return Guide().HandVisible(); }, 600));
  rt->RunFor(0.4);
  Shot("level2-double-tap");
  // The hand should stay in place here, so FollowHand takes its double tap branch; a drag would
  // not be expected to reach Tool5.
  FollowHand();
  EXPECT_EQ(Guide().guideStep, GuideStep::Tool5);
  rt->RunFor(1.0);
  Shot("level2-continue");
  Tap(rt->Backend().ScreenSize() * 0.5f);
  EXPECT_FALSE(Guide().IsInGuide());
}

TEST_F(GuideWindow, TheStartBoosterGuideRaisesTheFirstBoosterOverTheLevelStartDialog) {
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
  Start(1, 3);
  // Set before the dialog opens, so that the unlock is already pending when Open runs. Level 1 is
  // loaded only to have a running game beneath the dialog.
  Brightvale::GameModel::Instance().SetOpenBoosterUnlock(
      Tilecraft::Game::Common::StartDashBoosterType::ReplaceWithSpecial);
  auto* ui = Common::GameCore::UIMgr::Existing();
  auto& ready = ui->GetView<Brightvale::Game::ReadyDialog>();
  ready.Open(6);
  rt->RunFor(0.8);
  auto* guide = ui->FindView("GuideView");
  ASSERT_TRUE(guide && guide->root()->ActiveInHierarchy());
  Shot("ready-open-booster");
  Node* booster = ready.root()->Find("Panel/boosters/booster1");
  ASSERT_NE(booster, nullptr);
  Rect r = booster->GetComponent<RectTransform>()->GetScreenRect();
  // The touch goes through the ordinary input path while the guide is up, so it selects the
  // booster only if the guide layer lets it through at that spot.
  Tap({r.x + r.w / 2, r.y + r.h / 2});
  rt->RunFor(0.3);
  EXPECT_TRUE(ready.SelectShown(0)) << "the touch reached the raised booster";
  // The view is gone from the manager, not just hidden, so the guide pointer from above must not
  // be used after this touch.
  EXPECT_EQ(ui->FindView("GuideView"), nullptr);
  EXPECT_FALSE(Brightvale::PlayerPrefsMgr::Instance().CanShowGuide("OpenBooster"));
}

}  // namespace
