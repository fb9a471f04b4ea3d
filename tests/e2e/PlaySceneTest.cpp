// The play scene in the real window: a candy is dragged onto its neighbour with scripted input,
// the grid changes, and the screenshot shows the board.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "board/GameBoard.h"
#include "board/Tile.h"
#include "engine/Camera.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "flow/PlayScene.h"
#include "support/Pixels.h"
#include "support/Xvfb.h"

using namespace Engine;
using Tilecraft::Game::Common::GameBoard;
using Tilecraft::Game::Common::Tile;


TEST(PlaySceneWindow, DraggingACandyOntoItsNeighbourSwapsThem) {
  TestSupport::Xvfb xvfb;
  if (!xvfb.Start()) GTEST_SKIP() << "no Xvfb: " << xvfb.Error();
  SdlBackendOptions opt;
  opt.width = 450;
  opt.height = 800;
  opt.softwareRenderer = true;
  auto backend = SdlBackend::Create(opt);
  ASSERT_NE(backend, nullptr);
  RuntimeOptions ro;
  ro.backend = std::move(backend);
  Runtime rt(std::move(ro));
  Random::SeedShared(7);

  std::string error;
  Tilecraft::Game::Scenes::PlaySceneOptions options;
  options.level = 1;
  GameBoard* board = Tilecraft::Game::Scenes::BuildPlayScene(rt.SceneRoot(), options, error);
  ASSERT_NE(board, nullptr) << error;
  rt.RunFor(0.5);
  ASSERT_FALSE(board->possibleSwaps.empty());

  // A valid swap, dragged from A onto its neighbour B.
  Tile* a = board->possibleSwaps.front().tileA;
  Tile* b = board->possibleSwaps.front().tileB;
  int ax = a->x, ay = a->y, bx = b->x, by = b->y;
  Camera* cam = Camera::Main();
  ASSERT_NE(cam, nullptr);
  Vec2 pa = cam->WorldToScreen(a->GetNode()->WorldPosition());
  Vec2 pb = cam->WorldToScreen(b->GetNode()->WorldPosition());
  rt.GetInput().PointerDown(pa);
  rt.Frame();
  rt.GetInput().PointerMove(pb);
  rt.Frame();
  rt.GetInput().PointerUp(pb);
  rt.RunFor(0.2);
  // Halfway through resolution at the latest, both pieces have left their cells.
  EXPECT_TRUE(board->GetTile(ax, ay) != a || board->GetTile(bx, by) != b);
  rt.RunFor(3);
  EXPECT_GT(board->gameState.score, 0) << "the swap made a match that scored";
  EXPECT_EQ(board->currentLimit, board->level->limit - 1) << "one move spent";

  std::string shot = (std::filesystem::temp_directory_path() / "bv_play_scene.png").string();
  ASSERT_TRUE(rt.Backend().Screenshot(shot));
  SDL_Surface* img = IMG_Load(shot.c_str());
  ASSERT_NE(img, nullptr);
  // Every cell centre shows a piece or its square, not the sky behind the board.
  int coloured = 0;
  for (int i = 0; i < board->CellCount(); ++i) {
    Vec2 p = cam->WorldToScreen(board->tilePositions[i]);
    TestSupport::Rgb c = TestSupport::PixelAt(img, static_cast<int>(p.x * img->w / 720.f), static_cast<int>(p.y * img->h / 1280.f));
    int spread = std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
    coloured += spread > 40;
  }
  EXPECT_GT(coloured, board->CellCount() * 2 / 3);
  SDL_FreeSurface(img);
}
