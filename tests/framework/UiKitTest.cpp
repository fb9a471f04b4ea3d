/*
 * Builds the shipped UI templates as the game would and treats any logged line as a failure. A
 * second test opens the sample dialog in German and closes it through its own button, which takes
 * it through template loading, translation, clicks and the closing animation.
 */
#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "framework/FrameworkComponents.h"
#include "framework/Gallery.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"

using namespace Common::GameCore;

namespace {

class UiKitTest : public fwtest::FrameworkTest {
 protected:
  void SetUp() override {
    fwtest::FrameworkTest::SetUp();
    // Two content roots are set, the build folder's and the source tree's, so templates can be
    // found in either.
    Engine::Resources::SetRoots(
        {std::filesystem::path(BV_BINARY_DIR) / "content", std::filesystem::path(BV_TEST_SOURCE_DIR) / "content"});
    // The components must be known to the registry before a template that names them is
    // instantiated.
    RegisterFrameworkComponents(Engine::TemplateRegistry::Instance());
    RegisterUiKitBorders();
  }
};

// Every kit template and gallery page builds without a logged problem, and every sprite it names
// exists (a missing sprite is a logged miss).
TEST_F(UiKitTest, EveryTemplateBuildsCleanly) {
  std::vector<std::string> paths = Engine::Resources::List("Common/UI");
  for (auto& p : Engine::Resources::List("Common/UI/Gallery")) paths.push_back(p);
  paths.push_back("UI/WaitingView");
  paths.push_back("UI/SampleDialog");
  // Guards against a wrong path: with an almost empty list the loop would pass without checking
  // much.
  ASSERT_GT(paths.size(), 15u);
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    Engine::Log::Capture log;
    Engine::Node* n = Engine::TemplateRegistry::Instance().Instantiate(std::string_view(path), nullptr);
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Lines());
    n->DestroyImmediate();
  }
}

TEST_F(UiKitTest, TheSampleDialogHasOneFrameAndItsButtonsWork) {
  // The language is set before the view is opened, so its label comes up translated as "Spielen".
  Common::AppFace::AssembleAppFace(std::make_shared<Common::LanguageAppFace>(Common::ELanguage::German));
  UIMgr* ui = UIMgr::Instance();
  auto& d = ui->GetView<Framework::SampleDialog>();
  Engine::Log::Capture log;
  d.Open();
  // This text is the common start of the messages logged when a node lookup fails, so one check
  // covers lookups made while opening.
  EXPECT_FALSE(log.Contains("找不到"));
  ASSERT_NE(d.Frame(), nullptr);
  EXPECT_EQ(d.Frame()->Name(), "Panel");
  EXPECT_EQ(d.Find<Engine::Text>("Panel/btn_play/Label")->text, "Spielen");
  Rt().RunFor(0.5);
  d.Find<Brightvale::UIButton>("Panel/btn_close")->Click();
  // Closing is animated, so the state changes only after some time has run.
  Rt().RunFor(0.5);
  EXPECT_EQ(ui->GetState<Framework::SampleDialog>(), EViewState::Close);
}

}  // namespace
