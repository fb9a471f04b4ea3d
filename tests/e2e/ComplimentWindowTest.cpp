// The compliment pictures over a seeded level in the real window, in every language: the level's
// compliment shows the device language's picture, and one screenshot per language shows all three
// over the board. Screenshots land in <build>/screenshots/compliments-<suffix>.png.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/Scenes.h"
#include "app/Startup.h"
#include "board/GameBoard.h"
#include "board/Pools.h"
#include "engine/Device.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Store.h"
#include "flow/GameScene.h"
#include "framework/AppFace.h"
#include "framework/Language.h"
#include "support/Need.h"
#include "support/TutorialDone.h"
#include "support/WindowGame.h"
#include "support/Xvfb.h"

using namespace Engine;
namespace Scenes = Tilecraft::Game::Scenes;
using Common::ELanguage;

namespace {

class ComplimentWindow : public ::testing::Test {
 protected:
  void TearDown() override {
    if (rt) App::UninstallPlatform();
    rt.reset();  // the window goes before its display
    Common::ResetDeviceLanguage();
    Common::AppFace::AssembleAppFace(nullptr);
  }
  TestSupport::Xvfb xvfb;
  std::unique_ptr<Runtime> rt;
};

// The sprite a spawned compliment draws.
std::string SpritePath(Node* fx) {
  auto* r = fx ? fx->GetComponent<SpriteRenderer>() : nullptr;
  return r && r->sprite ? r->sprite->path : "";
}

TEST_F(ComplimentWindow, EveryLanguageShowsItsOwnPicturesOverTheBoard) {
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
  auto profile = TestSupport::FreshWindowProfile("compliments", 3);

  rt = TestSupport::MakeWindowRuntime();
  ASSERT_NE(rt, nullptr);
  App::AppOptions options;
  options.level = 2;
  std::string error;
  ASSERT_TRUE(App::InstallPlatform(*rt, options, error)) << error;
  const std::string first = App::RegisterScenes(*rt, options);
  auto dir = std::filesystem::path(BV_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);

  const ELanguage languages[] = {ELanguage::Other,
                                 ELanguage::German,
                                 ELanguage::French,
                                 ELanguage::Spanish,
                                 ELanguage::Portuguese,
                                 ELanguage::Japanese,
                                 ELanguage::Russian,
                                 ELanguage::Thai,
                                 ELanguage::ChineseSimplified,
                                 ELanguage::ChineseTraditional};
  const char* names[] = {"Good", "Super", "Yummy"};
  for (ELanguage language : languages) {
    const std::string suffix(Common::AtlasSuffix(language));
    SCOPED_TRACE("language suffix \"" + suffix + "\"");
    Common::SetDeviceLanguage(language);
    Common::AppFace::AssembleAppFace(std::make_shared<Common::LanguageAppFace>(language));
    rt->LoadScene(first);  // a new board builds its pools in this language
    rt->RunFor(0.8, 1.0 / 30);
    Scenes::GameScene* scene = Scenes::GameScene::Instance;
    ASSERT_NE(scene, nullptr);
    auto* board = scene->gameBoard;
    ASSERT_NE(board, nullptr);
    auto& fx = *board->fxPool;
    const std::string atlas = "UI/Atlas/LangCompliments" + suffix + "/";

    // What the board shows after long cascades, the three stacked over the board for the shot.
    for (int i = 0; i < 3; ++i) {
      scene->ShowComplimentText(static_cast<Tilecraft::Game::Common::ComplimentType>(i));
      ASSERT_EQ(fx.complimentPools[i]->ActiveNum(), 1);
      for (Node* n : fx.complimentPools[i]->Instances()) {
        if (!n->ActiveSelf()) continue;
        EXPECT_EQ(SpritePath(n), atlas + names[i]);
        n->localPosition.y += 2.2f - 2.2f * static_cast<float>(i);
      }
    }
    rt->RunFor(0.4, 1.0 / 30);
    std::string tag = suffix.empty() ? "en" : suffix.substr(1);
    EXPECT_TRUE(rt->Backend().Screenshot((dir / ("compliments-" + tag + ".png")).string()));
  }
}

}  // namespace
