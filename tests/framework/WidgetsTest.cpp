/*
 * Drives the framework's widgets in a live scene and checks what a player or the analytics would
 * see: clicks, sounds, reports, cool-downs, toasts, the waiting view and glyph effects. The widget
 * cases share a fixture that fills the message and audio tables and installs a recording face, so
 * uploads can be read back as plain text. Delays are played out by running the runtime for a
 * stated time, usually to just before and just after the limit. The last cases cover the list
 * helpers, the camera view and a resumable wait, and need no fixture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "FrameworkFixture.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "framework/CameraAdapter.h"
#include "framework/FrameworkComponents.h"
#include "framework/TextEffects.h"
#include "framework/Toast.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"
#include "framework/Utils.h"
#include "framework/WaitingView.h"
#include "framework/Widgets.h"

using namespace Brightvale;
using namespace Common::GameCore;

namespace {

// Keeps just the code and the entrance, joined with "|". The last two upload fields are dropped,
// so no expectation here can notice a change in them.
struct RecordingFace : Common::LanguageAppFace {
  RecordingFace() : LanguageAppFace(Common::ELanguage::Other) {}
  std::vector<std::string> uploads;
  void Upload(const std::string& code, const std::string& entrance, const std::string&, const std::string&) override {
    uploads.push_back(code + "|" + entrance);
  }
};

class WidgetsTest : public fwtest::FrameworkTest {
 protected:
  // The base set-up runs first because the table writer and the runtime used below come from it.
  // The one audio row supplies the click sound that the source counts rely on.
  void SetUp() override {
    fwtest::FrameworkTest::SetUp();
    WriteTable("MessageCfg", R"([{"key":"sold_out","message":"Sold out"},{"key":"hi","message":"Hello {0}"}])");
    WriteTable("AudioCfg",
               R"([{"key":1,"name":"ButtonClick","type":1,"volume":80,"loop":false,"source":0,"skip":false}])");
    face = std::make_shared<RecordingFace>();
    Common::AppFace::AssembleAppFace(face);
    RegisterFrameworkComponents(Engine::TemplateRegistry::Instance());
  }
  // The two node names matter: parent and node give the tag "Panel/btn_buy". The Image and the
  // child Label exist so that greying can be checked on both the button and its text.
  UIButton* MakeButton() {
    Engine::Node* panel = Rt().CreateNode("Panel");
    Engine::Node* n = panel->CreateChild("btn_buy");
    n->AddComponent<Engine::Image>();
    n->CreateChild("Label")->AddComponent<Engine::Text>("Buy");
    return n->AddComponent<UIButton>();
  }
  std::shared_ptr<RecordingFace> face;
};

TEST_F(WidgetsTest, ADisabledButtonToastsItsKeyAndStillSoundsAndReports) {
  UIButton* b = MakeButton();
  int clicks = 0;
  b->OnClick([&](UIButton&) { ++clicks; });
  EXPECT_EQ(b->tag, "Panel/btn_buy");
  b->Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(AudioMgr::Instance().GeneralSourceCount(), 1u);
  // The report uses the tag with its slash turned into a hyphen.
  EXPECT_EQ(face->uploads.back(), "all_button_click|Panel-btn_buy");

  // The arguments are the toast key, whether to grey the button, and whether it may re-enable
  // itself. A disabled button still handles the click; it just skips the OnClick handlers.
  b->SetDisabled("", false, false);
  face->uploads.clear();
  b->Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(UIMgr::Instance()->GetState<Toast>(), EViewState::None);  // empty key: no toast
  EXPECT_EQ(face->uploads, (std::vector<std::string>{"all_button_click|Panel-btn_buy"}));
  EXPECT_EQ(AudioMgr::Instance().GeneralSourceCount(), 2u);  // the click sound still plays

  b->SetDisabled("sold_out", false, false);
  face->uploads.clear();
  b->Click();
  // The order is part of the check: the toast opens and reports itself twice before the click is
  // reported.
  EXPECT_EQ(face->uploads, (std::vector<std::string>{"all_interface_show|Toast", "all_toast_show|Sold out",
                                                     "all_button_click|Panel-btn_buy"}));
}

TEST_F(WidgetsTest, CoolDownReenablesOnlyWithATime) {
  UIButton* b = MakeButton();
  b->SetDisabled("sold_out", true, true);  // CDTime 0: greyed, never re-enabled by itself
  EXPECT_TRUE(b->GetNode()->GetComponent<Engine::Image>()->IsGrey());
  EXPECT_TRUE(b->GetNode()->Find("Label")->GetComponent<Engine::Text>()->IsGrey());
  Rt().RunFor(5);
  EXPECT_FALSE(b->GetEnabled());

  // The time must be set before SetDisabled, which starts the countdown. With 1.5 s, the button is
  // still off at 1.4 s and on again at 1.6 s, and the grey goes with it.
  b->SetCDTime(1.5f);
  b->SetDisabled("sold_out", true, true);
  Rt().RunFor(1.4);
  EXPECT_FALSE(b->GetEnabled());
  Rt().RunFor(0.2);
  EXPECT_TRUE(b->GetEnabled());
  EXPECT_FALSE(b->GetNode()->GetComponent<Engine::Image>()->IsGrey());

  // A later SetDisabled without auto-enable cancels the pending one.
  b->SetDisabled("sold_out", true, false);
  b->SetDisabled("sold_out", false, false);
  Rt().RunFor(3);
  EXPECT_FALSE(b->GetEnabled());
}

TEST_F(WidgetsTest, ASecondToastWithinTwoSecondsRestartsTheDelay) {
  Toast::Open("hi", {std::string("you")});
  auto& toast = UIMgr::Instance()->GetView<Toast>();
  ASSERT_NE(toast.ContentNode(), nullptr);
  EXPECT_EQ(toast.Message(), "Hello you");
  Engine::Node* panel = toast.ContentNode();
  auto* rect = panel->GetComponent<Engine::RectTransform>();
  auto* label = panel->Find("lb_message")->GetComponent<Engine::Text>();
  // The panel grows with its text: the label's preferred height plus 40.
  EXPECT_NEAR(rect->Size().y, label->PreferredHeight() + 40, 0.5);
  Rt().RunFor(1.5);
  Toast::OpenMsg("again");
  EXPECT_EQ(label->text, "again");
  // This is 3.4 s after the first toast but 1.9 s after the second, so the panel is visible only
  // because the delay restarted. The next 0.3 s takes it to 2.2 s, past the two seconds.
  Rt().RunFor(1.9);
  EXPECT_FLOAT_EQ(panel->localScale.x, 1.f);
  Rt().RunFor(0.3);
  EXPECT_FLOAT_EQ(panel->localScale.x, 0.f);
  EXPECT_EQ(UIMgr::Instance()->GetState<Toast>(), EViewState::Open);  // stays open, invisible
  // An empty key is ignored, so the earlier message stays.
  Toast::Open("");
  EXPECT_EQ(toast.Message(), "again");
}

TEST_F(WidgetsTest, WaitingViewSitsBetweenOrdinaryOtherViewsAndLogsItsState) {
  Engine::Log::Capture log;
  auto& w = UIMgr::Instance()->GetView<WaitingView>();
  w.Open();
  EXPECT_TRUE(w.IsShowing);
  EXPECT_TRUE(log.Contains("WaitingView Show"));
  EXPECT_EQ(w.order(), 10);
  w.Close();
  EXPECT_FALSE(w.IsShowing);
  EXPECT_TRUE(log.Contains("WaitingView Close"));
}

std::vector<Engine::TextGlyphQuad> Glyphs() {
  std::vector<Engine::TextGlyphQuad> g(3);
  for (int i = 0; i < 3; ++i) {
    float x = 20.f * static_cast<float>(i);
    g[static_cast<size_t>(i)].corners[0] = {x, 0};
    g[static_cast<size_t>(i)].corners[1] = {x, 10};
    g[static_cast<size_t>(i)].corners[2] = {x + 10, 10};
    g[static_cast<size_t>(i)].corners[3] = {x + 10, 0};
  }
  g[2].line = 1;
  return g;
}

TEST_F(WidgetsTest, TextEffectsMoveGlyphQuads) {
  Engine::Node* n = Rt().CreateNode("label");
  n->AddComponent<Engine::Text>("abc");
  auto* arch = n->AddComponent<TextArch>();
  auto g = Glyphs();
  arch->radius = 0;
  arch->ModifyMesh(g);
  EXPECT_EQ(g[1].corners[0], (Engine::Vec2{20, 0}));  // radius 0: unchanged

  arch->radius = 100;
  arch->ModifyMesh(g);
  // The centre of each quad lands on the circle (shifted down by radius - c.y).
  for (auto& q : g) {
    Engine::Vec2 c = (q.corners[0] + q.corners[2]) * 0.5f;
    // The untouched centres have y = 5, so the circle's centre lies at y = -(100 - 5) = -95.
    // Adding 95 back must give a distance equal to the radius.
    EXPECT_NEAR(std::hypot(c.x, c.y + 100 - 5), 100.f, 0.01f);
  }
  // A fresh set is needed because the arch changed the first one in place.
  auto g2 = Glyphs();
  auto* spacing = n->AddComponent<TextSpacing>();
  spacing->textSpacing = 3;
  spacing->ModifyMesh(g2);
  EXPECT_FLOAT_EQ(g2[0].corners[0].x, 0);
  // The second glyph of a line moves by one spacing, 20 + 3 = 23. The count restarts on each line,
  // so the third quad stays at 40.
  EXPECT_FLOAT_EQ(g2[1].corners[0].x, 23);
  EXPECT_FLOAT_EQ(g2[2].corners[0].x, 40);  // first character of the next line

  Engine::Node* bare = Rt().CreateNode("bare");
  auto* lonely = bare->AddComponent<TextSpacing>();
  Engine::Log::Capture log;
  auto g3 = Glyphs();
  lonely->ModifyMesh(g3);
  EXPECT_TRUE(log.Contains("Missing Text component"));
  EXPECT_FLOAT_EQ(g3[1].corners[0].x, 20);
}

TEST(Utils, WeightsListsAndGroups) {
  Engine::Random random(7);
  // Only index 2 has weight, so every draw must return it. With no weight at all the result is 0,
  // even for an empty list, where 0 is no valid index.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Utils::GetRandomByWeights({0, 0, 5}, random), 2);
  EXPECT_EQ(Utils::GetRandomByWeights({0, 0, 0}, random), 0);
  EXPECT_EQ(Utils::GetRandomByWeights({}, random), 0);

  // Empty pieces and pieces that are not numbers are skipped instead of becoming zeros.
  EXPECT_EQ(Utils::BuildListFromString<int>("1,,2", ','), (std::vector<int>{1, 2}));
  EXPECT_TRUE(Utils::BuildListFromString<int>("", ',').empty());
  EXPECT_EQ(Utils::BuildListFromString<std::string>("a|b", '|'), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Utils::BuildListFromString<float>("1.5;x;2", ';'), (std::vector<float>{1.5f, 2.f}));

  // Each group is a multiple of 3 and the rest is dropped: 20 becomes 18, split as 6, 6, 6. When
  // the threes do not divide evenly the earlier group gets more, so 21 over 2 gives 12 and 9.
  EXPECT_EQ(Utils::DivideGroupsPre3(20, 3), (std::vector<int>{6, 6, 6}));
  EXPECT_EQ(Utils::DivideGroupsPre3(21, 2), (std::vector<int>{12, 9}));
  EXPECT_EQ(Utils::DivideGroupsPre3(10, 3), (std::vector<int>{3, 3, 3}));

  std::vector<int> source{1, 2, 3, 4, 5};
  // The source is emptied by the call, so callers who still need it must pass a copy. Sorting the
  // result checks the content without depending on the random order.
  auto shuffled = Utils::RandomList(source, random);
  EXPECT_TRUE(source.empty());
  std::sort(shuffled.begin(), shuffled.end());
  EXPECT_EQ(shuffled, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(CameraAdapter, KeepsTheHorizontalViewOnTallScreens) {
  EXPECT_FLOAT_EQ(CameraAdapter::AdaptedValue(60, 1080, 1920), 60);
  // The height is 2400 / 1920 = 1.25 times the reference, so the angle is 2 * atan(tan(30°) *
  // 1.25), about 71.6. Screens no taller than the reference keep 60.
  EXPECT_NEAR(CameraAdapter::AdaptedValue(60, 1080, 2400), 71.6, 0.1);
  EXPECT_FLOAT_EQ(CameraAdapter::AdaptedValue(60, 1080, 1600), 60);
}

TEST(InterruptOperation, ASequenceWaitsUntilFinish) {
  Engine::Runtime rt;
  InterruptOperation op;
  bool resumed = false;
  // The coroutine takes its wait and flag as parameters, which are copied into its own frame and
  // so outlive the call that starts it. The captures of a lambda would not be kept that way.
  struct Run {
    static Engine::Sequence Body(Engine::WaitWhile wait, bool* flag) {
      co_await std::move(wait);
      *flag = true;
    }
  };
  // The operation is put into waiting before the sequence starts, so the wait condition already
  // holds when it is first checked.
  op.Waiting();
  Engine::StartSequence(rt.CreateNode("host"), Run::Body(op.Wait(), &resumed));
  rt.RunFor(1.0);
  EXPECT_FALSE(resumed);
  op.Finish();
  rt.Frame();
  EXPECT_TRUE(resumed);
}

}  // namespace
