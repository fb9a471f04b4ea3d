// The game feel in the real window under a private Xvfb, on the virtual clock: score numbers and
// goal pieces in the air over a seeded level, the warning pulse of the moves counter, and the win
// dialog's stars landing one by one. Screenshots land in <build>/screenshots/feel-*.png.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "app/Scenes.h"
#include "app/Startup.h"
#include "board/GameBoard.h"
#include "board/Level.h"
#include "board/Tile.h"
#include "engine/Device.h"
#include "engine/Image.h"
#include "engine/ProceduralAnimation.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "flow/GameScene.h"
#include "flow/GameUi.h"
#include "flow/HudEffects.h"
#include "flow/WinDialog.h"
#include "framework/UIMgr.h"
#include "support/Need.h"
#include "support/Pixels.h"
#include "support/TutorialDone.h"
#include "support/WindowGame.h"
#include "support/Xvfb.h"

using namespace Engine;
namespace Scenes = Tilecraft::Game::Scenes;
using Tilecraft::Game::UI::HudEffects;

namespace {

std::string Shot(Runtime& rt, const std::string& name) {
  auto dir = std::filesystem::path(BV_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  std::string file = (dir / ("feel-" + name + ".png")).string();
  EXPECT_TRUE(rt.Backend().Screenshot(file));
  return file;
}

// The screenshot's pixel at a logical screen point (the window may have more pixels).
TestSupport::Rgb PixelOf(const std::string& file, Vec2 logical) {
  SDL_Surface* img = IMG_Load(file.c_str());
  if (!img) return {};
  const Vec2 screen = Runtime::Current()->ScreenSize();
  TestSupport::Rgb c = TestSupport::PixelAt(img, static_cast<int>(logical.x * static_cast<float>(img->w) / screen.x),
                                            static_cast<int>(logical.y * static_cast<float>(img->h) / screen.y));
  SDL_FreeSurface(img);
  return c;
}

Vec2 ScreenCentre(const Node* node) {
  Rect r = node->GetComponent<RectTransform>()->GetScreenRect();
  return {r.x + r.w / 2, r.y + r.h / 2};
}

class GameFeelWindow : public ::testing::Test {
 protected:
  void TearDown() override {
    if (rt) App::UninstallPlatform();
    rt.reset();  // the window goes before its display
  }
  TestSupport::Xvfb xvfb;
  std::unique_ptr<Runtime> rt;
};

TEST_F(GameFeelWindow, NumbersAndPiecesInTheAirThePulseAndTheLandingStars) {
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
  auto profile = TestSupport::FreshWindowProfile("feel", 5);

  rt = TestSupport::MakeWindowRuntime();
  ASSERT_NE(rt, nullptr);
  App::AppOptions options;
  options.level = 14;  // collect red candies
  // No services run here: with the cash economy off the win dialog's coins are local, and no
  // network-error dialog (the road of a failing payout) covers the stars.
  options.giftcard = "off";
  std::string error;
  ASSERT_TRUE(App::InstallPlatform(*rt, options, error)) << error;
  rt->LoadScene(App::RegisterScenes(*rt, options));
  rt->RunFor(1.0);
  Scenes::GameScene* scene = Scenes::GameScene::Instance;
  ASSERT_NE(scene, nullptr);
  auto* board = scene->gameBoard;
  auto* ui = scene->gameUi;
  ASSERT_NE(ui->effects, nullptr);
  HudEffects& fx = *ui->effects;

  // Swaps until a number and a red piece are in the air together.
  bool both = false;
  for (int move = 0; move < 12 && !both; ++move) {
    ASSERT_TRUE(rt->RunUntil([&] { return board->IsSettled() && !board->possibleSwaps.empty(); }, 600));
    const auto swap = board->possibleSwaps.front();
    ASSERT_TRUE(board->RequestSwap(swap.tileA->x, swap.tileA->y, swap.tileB->x, swap.tileB->y));
    for (int frame = 0; frame < 40 && !both; ++frame) {
      rt->Frame();
      both = fx.ActivePopups() > 0 && fx.ActiveFlights() > 0;
    }
  }
  ASSERT_TRUE(both) << "no red match in twelve moves";
  rt->RunFor(0.35, 1.0 / 60);  // the pieces on their way, the numbers risen
  const std::string air = Shot(*rt, "popups-and-goal-flight");
  for (const auto& p : fx.Popups())
    if (p.busy) {
      EXPECT_EQ(p.text->text.front(), '+');
      Rect r = p.rect->GetScreenRect();
      EXPECT_TRUE(r.x > 0 && r.x + r.w < 450 && r.y > 0 && r.y + r.h < 800) << "on screen";
    }
  // A red piece flies: somewhere between the board and its icon the picture is drawn.
  int flying = 0;
  for (const auto& f : fx.Flights())
    if (f.busy && f.age > 0) {
      TestSupport::Rgb c = PixelOf(air, ScreenCentre(f.node));
      flying += c.r > 180 && c.g < 140 ? 1 : 0;
    }
  EXPECT_GT(flying, 0) << "a red heart at a flight's centre";

  // Four moves left: the counter swells and warms.
  rt->RunFor(2.0);
  board->currentLimit = 4;
  board->UpdateLimitText();
  rt->RunFor(0.3);  // the top of a pulse
  EXPECT_TRUE(ui->limitPulse->Pulsing());
  EXPECT_GT(ui->limitText->GetNode()->localScale.x, 1.1f);
  Shot(*rt, "low-moves-pulse");

  // A still board hints after 5 s: the pieces pulse by 18 %, the one to move leans its way.
  const int hintsBefore = board->hintsShown;
  ASSERT_TRUE(rt->RunUntil([&] { return board->hintsShown > hintsBefore; }, 60 * 8));
  ASSERT_FALSE(board->suggestedMatch.empty());
  float biggest = 0;
  for (int frame = 0; frame < 72; ++frame) {
    rt->Frame(1.0 / 60);
    for (auto* t : board->suggestedMatch) biggest = std::max(biggest, t->GetNode()->localScale.y);
    if (frame == 35) Shot(*rt, "hint");  // the top of the pulse
  }
  EXPECT_GT(biggest,
            1.15f * board->suggestedMatch.front()->GetNode()->GetComponent<ProceduralAnimation>()->baseScale.y);

  // The win dialog, three stars: at 0.45 s the first has landed, the second is coming down, the
  // third still waits for its sound.
  auto& win = Common::GameCore::UIMgr::Existing()->GetView<Brightvale::Game::WinDialog>();
  scene->EndGame();
  EXPECT_FALSE(ui->limitPulse->Pulsing()) << "the pulse ends with the level";
  win.Open(*board->level, board->level->score3);
  rt->RunFor(0.45, 1.0 / 60);
  const std::string stars = Shot(*rt, "win-stars-landing");
  EXPECT_FLOAT_EQ(win.Stars[0]->GetAlpha(), 1);
  EXPECT_GT(std::abs(win.Stars[1]->GetNode()->localScale.x - 1), 0.05f) << "still bouncing";
  EXPECT_FLOAT_EQ(win.Stars[2]->GetAlpha(), 0);
  TestSupport::Rgb first = PixelOf(stars, ScreenCentre(win.Stars[0]->GetNode()));
  EXPECT_TRUE(first.r > 200 && first.g > 120 && first.b < 150)
      << "the first star is gold: " << first.r << " " << first.g << " " << first.b;
  rt->RunFor(0.8, 1.0 / 60);
  Shot(*rt, "win-stars-landed");
  EXPECT_FLOAT_EQ(win.Stars[2]->GetAlpha(), 1);
  EXPECT_FLOAT_EQ(win.Stars[2]->GetNode()->localScale.x, 1);
  std::filesystem::remove_all(profile);
}

}  // namespace
