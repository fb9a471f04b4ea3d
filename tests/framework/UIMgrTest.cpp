/*
 * Checks how the UI manager opens, stacks, closes and deletes views. Probe views count their
 * callbacks and write them to a shared event list, and small templates written before each test
 * give them a node tree. A view is fetched by type or class name and then opened, which places it
 * in the layer of its view type. The layers differ: dialogs replace each other with animations,
 * ordered layers stack, and main pages keep a history. Many checks depend on running the runtime
 * for a set time, since animations and the back key are handled as frames pass.
 */
#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "framework/BaseView.h"
#include "framework/UIMgr.h"

using namespace Common::GameCore;

namespace {

// Records what the manager does with views, in order.
std::vector<std::string>* g_events = nullptr;
// Events are dropped while no list is set, so a view called back outside a running test does not
// write to a list that has gone.
void Event(const std::string& e) {
  if (g_events) g_events->push_back(e);
}

// Builds a test view from a real base class, so the behaviour of that base is what gets tested.
// Type and order are template arguments, which makes each probe class a one-line declaration.
template <class Base, EViewType Type, int Order = 0>
class Probe : public Base {
 public:
  int shows = 0, closes = 0, inits = 0, backs = 0;
  bool closeOnBack = true;
  // Derived from the class name, so a probe needs a template of the same name: DialogA loads
  // UI/DialogA, written in SetUp.
  std::string Path() const override { return "UI/" + this->ClassName(); }
  EViewType ViewType() const override { return Type; }
  int order() const override { return Order; }
  void Init() override { ++inits; }
  void OnShow() override {
    ++shows;
    Event(this->ClassName() + ".OnShow");
  }
  void UpdateData(int) override {}
  void OnClose() override {
    ++closes;
    Event(this->ClassName() + ".OnClose");
  }
  void OnDestroy() override { Event(this->ClassName() + ".OnDestroy"); }
  // Counts the key before deciding whether to close, so a test can see that a view received it
  // even when the view stays open.
  void OnBack() override {
    ++backs;
    if (closeOnBack) this->Close();
  }
};

class DialogA : public Probe<Dialog, EViewType::Dialog> {};
class DialogB : public Probe<Dialog, EViewType::Dialog> {
 public:
  // Adds to the wait before the opening animation when this dialog replaces another.
  float OpenDelay() const override { return 0.25f; }
};
class Other20 : public Probe<BaseView, EViewType::Other, 20> {};
class Other10 : public Probe<BaseView, EViewType::Other, 10> {};
class Other10b : public Probe<BaseView, EViewType::Other, 10> {};
class PageHome : public Probe<FullView, EViewType::Main> {
 public:
  // Opening the home page empties the page history.
  bool IsHome() const override { return true; }
};
class PageA : public Probe<FullView, EViewType::Main> {};
class PageB : public Probe<FullView, EViewType::Main> {};
class ToastProbe : public Probe<BaseView, EViewType::Toast> {};
class InGameProbe : public Probe<BaseView, EViewType::InGame> {};
class NoTemplate : public Probe<Dialog, EViewType::Dialog> {
 public:
  std::string Path() const override { return "UI/DoesNotExist"; }
};

class UIMgrTest : public fwtest::FrameworkTest {
 protected:
  void SetUp() override {
    fwtest::FrameworkTest::SetUp();
    // Dialog templates have a child called "Frame", the part that the open and close animations
    // scale. The other views get a stretched "Panel" instead.
    for (const char* d : {"DialogA", "DialogB"})
      WriteContent(std::string("UI/") + d + ".json",
                   std::string(R"({"name":")") + d + R"(","components":[{"type":"RectTransform","stretch":true}],
                      "children":[{"name":"Frame","components":[{"type":"RectTransform","sizeDelta":[500,400]}]}]})");
    for (const char* v : {"Other20", "Other10", "Other10b", "PageHome", "PageA", "PageB", "ToastProbe", "InGameProbe"})
      WriteContent(std::string("UI/") + v + ".json",
                   std::string(R"({"name":")") + v + R"(","components":[{"type":"RectTransform","stretch":true}],
                      "children":[{"name":"Panel","components":[{"type":"RectTransform","stretch":true}]}]})");
    g_events = &events;
    ui = UIMgr::Instance();
    ASSERT_NE(ui, nullptr);
  }
  void TearDown() override {
    // Cleared before the base class tears down, so callbacks from views destroyed there are no
    // longer recorded.
    g_events = nullptr;
    fwtest::FrameworkTest::TearDown();
  }
  // The key is only queued by KeyDown; the frame after it makes the manager act on it.
  void PressBack() {
    Rt().GetInput().KeyDown(Engine::Key::Back);
    Rt().Frame();
  }
  std::vector<std::string> events;
  UIMgr* ui = nullptr;
};

TEST_F(UIMgrTest, ADialogTreeIsMaskFrameBlankAndOpensWithItsAnimation) {
  auto& a = ui->GetView<DialogA>();
  // Fetching a view creates the object but does not open it, so it has no state yet.
  EXPECT_EQ(ui->GetState<DialogA>(), EViewState::None);
  a.Open();
  Engine::Node* root = a.root();
  ASSERT_NE(root, nullptr);
  // The template holds just the frame. The mask and the blank are added around it, which puts the
  // frame at index 1.
  ASSERT_EQ(root->ChildCount(), 3u);
  EXPECT_EQ(root->Child(1)->Name(), "Frame");
  EXPECT_EQ(root->Parent(), ui->GetCanvasTrans(EViewType::Dialog));
  EXPECT_EQ(ui->GetState<DialogA>(), EViewState::Open);
  EXPECT_EQ(a.inits, 1);
  EXPECT_EQ(a.shows, 1);  // at once, not after the animation
  Engine::Node* frame = a.Frame();
  EXPECT_FLOAT_EQ(frame->localScale.x, 0.001f);
  EXPECT_FLOAT_EQ(a.Blank()->localScale.x, 0.f);
  Rt().RunFor(0.1);
  // The upper bound is above 1 because the animation may overshoot before it settles at exactly 1.
  EXPECT_GT(frame->localScale.x, 0.3f);
  EXPECT_LT(frame->localScale.x, 1.1f);
  Rt().RunFor(0.2);
  EXPECT_FLOAT_EQ(frame->localScale.x, 1.0f);

  // Opening it again: one instance, OnShow again, the animation replays after 0.5 s (it was on top).
  a.Open();
  EXPECT_EQ(a.shows, 2);
  EXPECT_EQ(a.inits, 1);
  EXPECT_EQ(root->Parent()->ChildCount(), 1u);
  EXPECT_FLOAT_EQ(frame->localScale.x, 0.001f);
  // 0.45 s is still inside the wait of 0.5 s. The next 0.4 s brings the total to 0.85 s, enough
  // for the wait and the animation.
  Rt().RunFor(0.45);
  EXPECT_FLOAT_EQ(frame->localScale.x, 0.001f);
  Rt().RunFor(0.4);
  EXPECT_FLOAT_EQ(frame->localScale.x, 1.0f);

  // Closing animates, then closes; back while closing does nothing.
  a.Close();
  // The blank goes to full size as soon as closing starts, while the state stays Open and OnClose
  // waits until the animation has ended.
  EXPECT_FLOAT_EQ(a.Blank()->localScale.x, 1.f);
  EXPECT_EQ(ui->GetState<DialogA>(), EViewState::Open);
  PressBack();
  EXPECT_EQ(a.backs, 0);
  Rt().RunFor(0.3);
  EXPECT_EQ(ui->GetState<DialogA>(), EViewState::Close);
  EXPECT_EQ(a.closes, 1);
  EXPECT_EQ(ui->GetLast(EViewType::Dialog), nullptr);
}

TEST_F(UIMgrTest, OpeningBClosesAAnimatedAndDelaysB) {
  auto& a = ui->GetView<DialogA>();
  auto& b = ui->GetView<DialogB>();
  a.Open();
  Rt().RunFor(0.5);
  // Drops A's own OnShow, so that the list below shows just what opening B causes.
  events.clear();
  b.Open();
  // B counts as the top dialog immediately, although A is still on screen animating out.
  EXPECT_EQ(ui->GetLast(EViewType::Dialog), &b);
  EXPECT_EQ(a.closes, 0);  // still animating out
  Rt().RunFor(0.3);
  EXPECT_EQ(a.closes, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"DialogB.OnShow", "DialogA.OnClose"}));
  // B waits OpenDelay (0.25) + 0.5 s before it grows.
  EXPECT_FLOAT_EQ(b.Frame()->localScale.x, 0.001f);
  // 0.7 s have passed since B was opened, just short of its 0.75 s wait. The next step reaches 1.1
  // s, past the end of the animation.
  Rt().RunFor(0.4);
  EXPECT_FLOAT_EQ(b.Frame()->localScale.x, 0.001f);
  Rt().RunFor(0.4);
  EXPECT_FLOAT_EQ(b.Frame()->localScale.x, 1.0f);
  // A is not shown again when B closes.
  b.Close();
  Rt().RunFor(0.5);
  EXPECT_EQ(ui->GetState<DialogA>(), EViewState::Close);
  EXPECT_EQ(ui->GetLast(EViewType::Dialog), nullptr);
}

TEST_F(UIMgrTest, ReopeningDuringTheCloseAnimationKeepsTheDialogOpen) {
  auto& a = ui->GetView<DialogA>();
  a.Open();
  Rt().RunFor(0.5);
  a.Close();
  // Stops partway through the close animation, so the close is still pending when the dialog is
  // opened again.
  Rt().RunFor(0.1);
  a.Open();
  // Runs long enough for both the old close and the new opening to end, so a close that was not
  // cancelled would show up as a call to OnClose.
  Rt().RunFor(1.0);
  EXPECT_EQ(ui->GetState<DialogA>(), EViewState::Open);
  EXPECT_EQ(a.closes, 0);
  EXPECT_FLOAT_EQ(a.Frame()->localScale.x, 1.0f);
  EXPECT_EQ(ui->GetLast(EViewType::Dialog), &a);
}

TEST_F(UIMgrTest, OrderedLayersStackByOrderNotByOpening) {
  auto& high = ui->GetView<Other20>();
  auto& low = ui->GetView<Other10>();
  auto& low2 = ui->GetView<Other10b>();
  // The view with the highest order is opened first, so sorting by opening time would put it at
  // the bottom and fail the checks.
  high.Open();
  low.Open();
  low2.Open();
  Engine::Node* layer = ui->GetCanvasTrans(EViewType::Other);
  ASSERT_EQ(layer->ChildCount(), 3u);
  EXPECT_EQ(layer->Child(0), low.root());
  EXPECT_EQ(layer->Child(1), low2.root());  // equal orders: in order of opening
  EXPECT_EQ(layer->Child(2), high.root());
  // In an ordered layer the last view is the one with the highest order, not the one opened most
  // recently.
  EXPECT_EQ(ui->GetLast(EViewType::Other), &high);
  EXPECT_EQ(ui->GetState<Other10>(), EViewState::Open);  // nothing hidden
  low.Open();                                            // again: keeps its place
  EXPECT_EQ(ui->GetLayer(EViewType::Other)->viewList.size(), 3u);
  EXPECT_EQ(layer->Child(2), high.root());
}

TEST_F(UIMgrTest, MainHistoryReopensThePreviousPage) {
  auto& home = ui->GetView<PageHome>();
  auto& a = ui->GetView<PageA>();
  auto& b = ui->GetView<PageB>();
  a.Open();
  EXPECT_EQ(a.OpenFromView(), "");
  home.Open();  // home clears the history
  // The history is cleared, but home is still told which page the user has just left.
  EXPECT_EQ(home.BackFromView(), "PageA");
  EXPECT_EQ(ui->GetState<PageA>(), EViewState::Close);
  a.Open();
  // The history is now PageHome, PageA, and each page learns the name of the one it was opened
  // from.
  EXPECT_EQ(a.OpenFromView(), "PageHome");
  b.Open();
  EXPECT_EQ(b.OpenFromView(), "PageA");
  EXPECT_EQ(ui->GetState<PageA>(), EViewState::Close);

  b.Close();  // history Home, A, B: A comes back, told where the user came from
  EXPECT_EQ(ui->GetState<PageA>(), EViewState::Open);
  EXPECT_EQ(a.BackFromView(), "PageB");
  a.Close();
  // With PageB gone the history was PageHome, PageA, so closing PageA brings home back.
  EXPECT_EQ(ui->GetState<PageHome>(), EViewState::Open);
  EXPECT_EQ(home.BackFromView(), "PageA");
  int shows = home.shows;
  home.Close();  // a history of one: nothing re-opens
  EXPECT_EQ(home.shows, shows);
  EXPECT_EQ(ui->GetLast(EViewType::Main), nullptr);
}

TEST_F(UIMgrTest, BackGoesFromOtherDownToInGameAndNeverToToast) {
  auto& inGame = ui->GetView<InGameProbe>();
  auto& toast = ui->GetView<ToastProbe>();
  auto& other = ui->GetView<Other10>();
  auto& dialog = ui->GetView<DialogA>();
  inGame.Open();
  toast.Open();
  dialog.Open();
  other.Open();
  // This view takes the key without closing. The dialog below must still not get it: the topmost
  // view with a claim to the key ends the search.
  other.closeOnBack = false;
  PressBack();
  EXPECT_EQ(other.backs, 1);
  EXPECT_EQ(dialog.backs, 0);
  other.Close();
  PressBack();  // Dialog layer next: it closes on back (animated)
  EXPECT_EQ(dialog.backs, 1);
  PressBack();  // still closing: ignored
  EXPECT_EQ(dialog.backs, 1);
  // Lets the dialog finish closing, so that its layer is empty and the next key can reach the
  // in-game view. The toast is open the whole time and is passed over.
  Rt().RunFor(0.3);
  PressBack();
  EXPECT_EQ(inGame.backs, 1);
  EXPECT_EQ(toast.backs, 0);
}

TEST_F(UIMgrTest, ReportsEveryShownViewAndCallsTheHandlers) {
  // Stands in for the platform side and joins the report's fields with "|". The view name arrives
  // as the entrance, while tab and remark are empty, hence "all_interface_show|DialogA||".
  struct Face : Common::DefaultAppFace {
    std::vector<std::string> uploads;
    void Upload(const std::string& code, const std::string& entrance, const std::string& tab,
                const std::string& remark) override {
      uploads.push_back(code + "|" + entrance + "|" + tab + "|" + remark);
    }
  };
  auto face = std::make_shared<Face>();
  // Installed before the first view opens, because the report is sent as part of opening.
  Common::AppFace::AssembleAppFace(face);
  std::vector<std::string> shown, closed;
  ui->ShowHandler = [&](IView* v) { shown.push_back(v->ClassName()); };
  ui->CloseHandler = [&](IView* v) { closed.push_back(v->ClassName()); };
  ui->GetView<DialogA>().Open();
  ui->GetView<PageA>().Open();
  ui->GetView<PageHome>().Open();  // the history path does not call ShowHandler
  EXPECT_EQ(face->uploads, (std::vector<std::string>{"all_interface_show|DialogA||", "all_interface_show|PageA||",
                                                     "all_interface_show|PageHome||"}));
  EXPECT_EQ(shown, (std::vector<std::string>{"DialogA", "PageA"}));
  // Only PageA closes, when home replaces it. The dialog lives in another layer and stays open.
  EXPECT_EQ(closed, (std::vector<std::string>{"PageA"}));
}

TEST_F(UIMgrTest, DelViewTearsDownAndMissesAreLogged) {
  Engine::Log::Capture log;
  ui->DelView<DialogB>();  // never opened: nothing
  EXPECT_TRUE(log.Lines().empty());

  auto* a = &ui->GetView<DialogA>();
  a->Open();
  EXPECT_EQ(a->Find("Frame"), a->root()->Child(1));
  EXPECT_EQ(a->Find("Nope/Deeper"), nullptr);
  EXPECT_TRUE(log.Contains("找不到该控件! Nope/Deeper"));
  // With a type given, a missing node and a node without the component are told apart by their
  // messages; both return null.
  EXPECT_EQ(a->Find<Engine::RectTransform>("Missing"), nullptr);
  EXPECT_TRUE(log.Contains("找不到改控件! Missing"));
  EXPECT_EQ(a->Find<Engine::Camera>("Frame"), nullptr);
  EXPECT_TRUE(log.Contains("没有组件! <Camera>"));

  events.clear();
  ui->DelView<DialogA>();
  // No frame runs between the call and this check: deleting an open dialog closes it at once,
  // without the closing animation.
  EXPECT_EQ(events, (std::vector<std::string>{"DialogA.OnClose", "DialogA.OnDestroy"}));
  EXPECT_EQ(ui->GetState<DialogA>(), EViewState::None);
  EXPECT_EQ(ui->GetLast(EViewType::Dialog), nullptr);
  // The pointer a must not be used from here on, as the manager has dropped that view; a new fetch
  // builds another with its counters at 0.
  auto& fresh = ui->GetView<DialogA>();
  EXPECT_EQ(fresh.inits, 0);  // a new view object
  Rt().RunFor(1.0);           // the old open animation ends quietly

  auto& broken = ui->GetView<NoTemplate>();
  broken.Open();
  EXPECT_TRUE(log.Contains("NoTemplate cannot open: no UI template at UI/DoesNotExist"));
  // A failed open leaves the view unopened, with no half-built state behind it.
  EXPECT_EQ(ui->GetState<NoTemplate>(), EViewState::None);
  // Calling Show directly is refused with a message that points to Open().
  broken.Show();
  EXPECT_TRUE(log.Contains("请使用Open()"));
}

}  // namespace

namespace {
TEST_F(UIMgrTest, ViewsSurviveASceneChange) {
  // A nearly empty scene is enough: the point is that loading it replaces the content but leaves
  // the manager and its open views in place.
  Rt().RegisterScene("Next", [](Engine::Node& root) { root.CreateChild("Content"); });
  auto& a = ui->GetView<DialogA>();
  a.Open();
  Rt().LoadScene("Next");
  Rt().RunFor(0.5);
  EXPECT_EQ(UIMgr::Instance(), ui);
  EXPECT_EQ(ui->GetState<DialogA>(), EViewState::Open);
  EXPECT_EQ(ui->GetLast(EViewType::Dialog), &a);
}
}  // namespace

namespace {

// A phone-like screen: a 60 px notch at the top, a 40 px gesture bar at the bottom.
class NotchedBackend : public Engine::IBackend {
 public:
  bool IsHeadless() const override { return true; }
  void PollEvents(Engine::Runtime&) override {}
  void Render(Engine::Runtime&) override {}
  Engine::Vec2 ScreenSize() const override { return {720, 1280}; }
  // The area starts 60 px from the top and is 1180 px high, so it ends at 1240 and leaves 40 of
  // the 1280 px below it.
  Engine::Rect SafeArea() const override { return {0, 60, 720, 1180}; }
};

TEST(UIMgrSafeArea, MainViewsFitTheirFirstRectToTheSafeArea) {
  Engine::RuntimeOptions o;
  o.backend = std::make_unique<NotchedBackend>();
  // Needs its own runtime, since the screen comes from the backend, which is handed over with the
  // options.
  Engine::Runtime rt(std::move(o));
  Engine::Node* page = rt.CreateNode("page");
  page->AddComponent<Engine::RectTransform>();
  auto* rect = page->CreateChild("Panel")->AddComponent<Engine::RectTransform>();
  rect->Stretch();
  BaseView::AdjustSafeArea(rect);
  // Offsets count upwards from the bottom, unlike the safe area: the lower edge moves up by 40 and
  // the upper edge down by 60.
  EXPECT_EQ(rect->OffsetMin(), (Engine::Vec2{0, 40}));
  EXPECT_EQ(rect->OffsetMax(), (Engine::Vec2{0, -60}));
}

TEST_F(UIMgrTest, ViewsCanBeMadeByRegisteredClassName) {
  // A name alone can't create a C++ object, so the class has to be registered before it can be
  // fetched by name.
  UIMgr::RegisterViewType<DialogB>();
  IView* v = ui->GetView("DialogB");
  ASSERT_NE(v, nullptr);
  // Fetching by name and by type must lead to the same object, or a view could exist twice.
  EXPECT_EQ(v, &ui->GetView<DialogB>());
  // Only the part after the last "::" counts, so a qualified name finds the same view.
  EXPECT_EQ(ui->GetView("Some::Namespace::DialogB"), v);
  Engine::Log::Capture log;
  EXPECT_EQ(ui->GetView("Unknown"), nullptr);
  EXPECT_TRUE(log.Contains("unknown view class Unknown"));
}

}  // namespace
