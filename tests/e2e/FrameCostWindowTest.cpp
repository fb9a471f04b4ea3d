// What a frame costs in the real window under a private Xvfb: a frame that changes nothing on
// screen draws nothing, and the SVG raster cache gives the same pixels as rasterising.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/Camera.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "engine/SpriteRenderer.h"
#include "support/Need.h"
#include "support/Xvfb.h"

using namespace Engine;

namespace {

struct Window {
  explicit Window(const std::string& cacheDir = "") {
    SdlBackendOptions opt;
    opt.width = 360;
    opt.height = 640;
    opt.softwareRenderer = true;
    opt.rasterCacheDir = cacheDir;
    auto backend = SdlBackend::Create(opt);
    sdl = backend.get();
    if (!backend) return;
    RuntimeOptions ro;
    ro.backend = std::move(backend);
    rt = std::make_unique<Runtime>(std::move(ro));
    Node* camNode = rt->CreateNode("Main Camera");
    camNode->SetTag("MainCamera");
    camNode->AddComponent<Camera>()->orthographicSize = 6.4f;
    candy = rt->CreateNode("Candy");
    candy->AddComponent<SpriteRenderer>(LoadSprite("Sprites/Game/RedCandy"));
  }
  SdlBackend* sdl = nullptr;
  std::unique_ptr<Runtime> rt;
  Node* candy = nullptr;
};

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(FrameCostWindow, AnUnchangedFrameDrawsNothingAndAChangeDrawsAgain) {
  TestSupport::Xvfb xvfb;
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
  Window w;
  ASSERT_NE(w.sdl, nullptr);
  w.rt->Frame();
  EXPECT_GT(w.sdl->LastPresentCost().screens, 0.9);  // the clear and the candy
  w.rt->Frame();
  EXPECT_EQ(w.sdl->LastPresentCost().screens, 0);
  w.candy->localPosition = {1, 0, 0};
  w.rt->Frame();
  EXPECT_GT(w.sdl->LastPresentCost().screens, 0.9);
  w.rt->Frame();
  EXPECT_EQ(w.rt->Stats().drawnFrames, 2);
}

TEST(FrameCostWindow, TheRasterCacheGivesTheSamePixelsAndSurvivesABrokenFile) {
  TestSupport::Xvfb xvfb;
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
  const auto dir = std::filesystem::path(BV_BINARY_DIR) / "raster-cache-test";
  std::filesystem::remove_all(dir);
  auto shot = [&](const std::string& name) {
    Window w(dir.string());
    EXPECT_NE(w.sdl, nullptr);
    if (!w.sdl) return std::string();
    w.rt->Frame();
    const auto file = dir.parent_path() / name;
    EXPECT_TRUE(w.sdl->Screenshot(file.string()));
    return Bytes(file);
  };
  const std::string rasterised = shot("raster-cache-cold.png");
  ASSERT_FALSE(rasterised.empty());
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) {
    ++files;
    EXPECT_EQ(e.path().extension(), ".argb");
  }
  EXPECT_GE(files, 1);
  EXPECT_EQ(shot("raster-cache-warm.png"), rasterised);
  // A cut file is not trusted: the art is rasterised again.
  for (auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::resize_file(e.path(), 20);
  EXPECT_EQ(shot("raster-cache-broken.png"), rasterised);
}
