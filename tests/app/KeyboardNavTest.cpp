// Keyboard play: on the board a key move is the drag a finger makes (same board afterwards, an
// illegal swap refused alike); in a dialog the ring walks the buttons by place and Enter presses
// one. Also the comfort switches around it: reduced motion in the settings popup and the pause
// when the window loses focus.
#include "app/KeyboardNav.h"

#include <gtest/gtest.h>

#include <memory>

#include "board/GameBoard.h"
#include "economy/RewardDialogs.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/ParticleEmitter.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Store.h"
#include "engine/Template.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "flow/BoosterBar.h"
#include "flow/FlowFixture.h"
#include "flow/LevelScene.h"
#include "flow/RetryDialog.h"
#include "flow/SettingsPopup.h"
#include "framework/Settings.h"
#include "guide/GuideControl.h"
#include "guide/GuideView.h"
#include "support/TutorialDone.h"

namespace {

using Engine::InputEvent;
using Engine::Key;
using FlowTest::Common::GameBoard;
using FlowTest::Scenes::GameScene;

// A window that draws nothing: the game sees a real window (not --headless) without a display.
class QuietWindow final : public Engine::IBackend {
 public:
  // This answer is what sets the window apart from a headless run; the focus tests at the end
  // depend on it.
  bool IsHeadless() const override { return false; }
  void PollEvents(Engine::Runtime&) override {}
  void Render(Engine::Runtime&) override {}
  Engine::Vec2 ScreenSize() const override { return {720, 1280}; }
};

// Adds keyboard and finger input to the flow fixture. Each helper drives the runtime frame by
// frame, so an input has been taken in when the helper returns.
class KeyboardNavTest : public FlowTest::FlowFixture {
 protected:
  // The same scenes on a runtime whose backend says it is a window.
  void UseWindow() {
    // The old runtime is destroyed before the next one is built, so the two never exist together.
    // Call this before Play: node and scene pointers from the old runtime do not survive it.
    rt.reset();
    Engine::RuntimeOptions ro;
    ro.backend = std::make_unique<QuietWindow>();
    rt = std::make_unique<Engine::Runtime>(std::move(ro));
    // Scenes are registered on the runtime object, so the replacement needs its own registrations
    // before a level can be played.
    rt->RegisterScene(FlowTest::Scenes::kGameSceneName, [](Engine::Node& root) {
      std::string error;
      FlowTest::Scenes::BuildGameScene(root, error);
    });
    rt->RegisterScene("LevelScene", [](Engine::Node&) {});
  }

  // Starts a level with the tutorial out of the way and the shared random generator set to a fixed
  // seed before the board is built. Two calls for one level therefore start from the same board.
  // The result can be null, which callers check.
  GameScene* PlaySeeded(int level) {
    TestSupport::MarkTutorialDone();
    Engine::Random::SeedShared(11);
    GameScene* scene = Play(level);
    if (scene) Settle(*scene->gameBoard);
    return scene;
  }

  // Runs frames until the board is settled and neither regenerating nor awarding, then half a
  // second more. The limit of 600 frames ends the wait on a board that never comes to rest; it
  // does not fail the test by itself.
  void Settle(GameBoard& board) {
    for (int i = 0; i < 600 && !(board.IsSettled() && !board.IsRegenerating() && !board.CurrentlyAwarding()); ++i)
      rt->Frame();
    rt->RunFor(0.5);
  }

  // Sends one key down and no key up. Callers ask for more frames when the key sets off something
  // that needs several of them to finish.
  void Press(Key k, int frames = 1) {
    rt->GetInput().KeyDown(k);
    for (int i = 0; i < frames; ++i) rt->Frame();
  }

  // Walks the cursor to cell (x, y) with the arrow keys.
  void CursorTo(App::KeyboardNav& nav, GameBoard& board, int x, int y) {
    // Cells are numbered row by row: on a board 7 wide, cell (2, 3) is 2 + 3 * 7 = 23.
    const int w = board.Width();
    // The cursor is read again before every press, and the column is put right before the row. The
    // limit of 40 presses stops the walk if the cursor cannot get there, and the assertion below
    // then reports it.
    for (int i = 0; i < 40 && nav.CursorCell() != x + y * w; ++i) {
      const int cx = nav.CursorCell() % w, cy = nav.CursorCell() / w;
      Press(cx < x ? Key::Right : cx > x ? Key::Left : cy < y ? Key::Down : Key::Up);
    }
    ASSERT_EQ(nav.CursorCell(), x + y * w);
  }

  // A finger's drag from cell a to its neighbour b, one event a frame.
  void Drag(GameBoard& board, int a, int b) {
    auto* cam = Engine::Camera::Main();
    // Both screen points are worked out before the first event, so nothing that moves during the
    // drag can shift its end.
    const Engine::Vec2 pa = cam->WorldToScreen(board.tilePositions[a]), pb = cam->WorldToScreen(board.tilePositions[b]);
    for (InputEvent e : {InputEvent{InputEvent::Kind::PointerDown, pa}, InputEvent{InputEvent::Kind::PointerMove, pb},
                         InputEvent{InputEvent::Kind::PointerUp, pb}}) {
      rt->GetInput().Queue(e);
      rt->Frame();
    }
  }

  // The same swap made once by keys and once by a drag on the same seeded board: both boards end
  // alike. legal picks a listed swap, otherwise a neighbour pair the board does not list.
  void SameAsDrag(int level, bool legal) {
    // What the two ways of swapping are compared by: the board's contents and the limit left. The
    // limit would show a move that was charged by one way and not by the other.
    struct Outcome {
      uint64_t hash;
      int limit;
    };
    // Kept outside the lambda so the pair chosen in the first run is used again in the second. The
    // cell numbers stay valid because both runs start from the same seeded board.
    int from = -1, to = -1;
    auto run = [&](bool keys) -> Outcome {
      GameScene* scene = PlaySeeded(level);
      // A fatal assertion cannot be used in a lambda that returns a value, so the check is a plain
      // expectation followed by an early return.
      EXPECT_NE(scene, nullptr);
      if (!scene) return {};
      GameBoard& board = *scene->gameBoard;
      const int w = board.Width();
      if (from < 0) {
        for (int i = 0; i < board.CellCount() && from < 0; ++i) {
          // Looking only right and down meets each neighbour pair once.
          for (int j : {i + 1, i + w}) {
            // Skips a lower neighbour past the last row, and a right neighbour that is really the
            // start of the next row: with a width of 7, cell 6 would otherwise be paired with cell
            // 7.
            if (j >= board.CellCount() || (j == i + 1 && j % w == 0)) continue;
            FlowTest::Common::Tile *a = board.GetTile(i), *b = board.GetTile(j);
            if (!a || !b || !board.IsTouchable(a) || !board.IsTouchable(b)) continue;
            bool listed = false;
            for (auto& s : board.possibleSwaps)
              listed |= (s.tileA == a && s.tileB == b) || (s.tileA == b && s.tileB == a);
            // For a legal swap the pair must be listed, for an illegal one it must not be. Pairs
            // the combo detector answers for are passed over in both cases, so the swap tested is
            // a plain one.
            if (listed == legal && !board.comboDetector.GetCombo(a, b)) {
              from = i;
              to = j;
              break;
            }
          }
        }
      }
      EXPECT_GE(from, 0) << "no such swap on the board";
      if (from < 0) return {};
      const uint64_t before = board.BoardHash();
      if (keys) {
        App::KeyboardNav* nav = App::StartKeyboardNav(*rt);
        Press(Key::Right);  // the first key only shows the cursor
        EXPECT_EQ(nav->CurrentMode(), App::KeyboardNav::Mode::Board);
        CursorTo(*nav, board, from % w, from / w);
        Press(Key::Enter);
        EXPECT_EQ(nav->PickedCell(), from);
        // The chosen neighbour is either one cell to the right or one row down, so these two keys
        // are enough. The extra frames let the swap be carried out before the picked cell is read.
        Press(to == from + 1 ? Key::Right : Key::Down, 4);
        // -1 means no cell is picked: the move has used up the pick.
        EXPECT_EQ(nav->PickedCell(), -1);
      } else {
        Drag(board, from, to);
      }
      // The hash is taken only at rest. During a legal swap tiles still fall, and during a refused
      // one they are still on their way back.
      Settle(board);
      if (legal)
        EXPECT_NE(board.BoardHash(), before);
      else
        EXPECT_EQ(board.BoardHash(), before) << "an illegal swap goes back";
      return {board.BoardHash(), board.currentLimit};
    };
    // The drag goes first, so it picks the pair and sets the expected result before this test has
    // started any keyboard navigation.
    const Outcome dragged = run(false);
    const Outcome keyed = run(true);
    EXPECT_EQ(keyed.hash, dragged.hash);
    EXPECT_EQ(keyed.limit, dragged.limit);
  }
};

TEST_F(KeyboardNavTest, AKeySwapIsTheDragAFingerMakes) {
  {
    SCOPED_TRACE("legal");
    SameAsDrag(3, true);
  }
  {
    SCOPED_TRACE("illegal");
    SameAsDrag(3, false);
  }
}

TEST_F(KeyboardNavTest, TheCursorShowsOnTheFirstKeyAndHidesOnTheMouse) {
  GameScene* scene = PlaySeeded(3);
  ASSERT_NE(scene, nullptr);
  App::KeyboardNav* nav = App::StartKeyboardNav(*rt);
  Engine::Node* frame = nav->GetNode()->Find("FocusFrame");
  ASSERT_NE(frame, nullptr);
  // The navigation gets a frame to run without input, which shows that starting it does not bring
  // up the cursor.
  rt->Frame();
  EXPECT_FALSE(frame->ActiveSelf());
  Press(Key::Left);
  EXPECT_TRUE(frame->ActiveSelf());
  GameBoard& board = *scene->gameBoard;
  const int start = nav->CursorCell();
  // Only the column is checked here: half the width, rounded down, so column 3 on a board 7 wide.
  EXPECT_EQ(start % board.Width(), board.Width() / 2) << "the first key only shows the cursor, in the middle";
  Press(Key::Left);
  EXPECT_EQ(nav->CursorCell(), start - 1);
  // The frame covers the cell it is on.
  const Engine::Vec2 centre = Engine::Camera::Main()->WorldToScreen(board.tilePositions[nav->CursorCell()]);
  const Engine::Rect r = frame->GetComponent<Engine::RectTransform>()->GetScreenRect();
  // The centres are compared, not the edges, so the frame may be larger than the cell. One pixel
  // of difference is allowed.
  EXPECT_NEAR(r.x + r.w / 2, centre.x, 1);
  EXPECT_NEAR(r.y + r.h / 2, centre.y, 1);
  rt->GetInput().PointerMove({10, 10});
  rt->Frame();
  EXPECT_FALSE(frame->ActiveSelf());
  EXPECT_EQ(nav->CurrentMode(), App::KeyboardNav::Mode::Hidden);
}

TEST_F(KeyboardNavTest, EnterIsTheTapATutorialStepAsksFor) {
  using Kind = Tilecraft::Game::Common::GuideAction::Kind;
  // PlaySeeded is not used here because it marks the tutorial as done, and this test needs its
  // steps to run.
  Engine::Random::SeedShared(11);
  GameScene* scene = Play(1);
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(scene->guideControl, nullptr);
  App::StartKeyboardNav(*rt);
  // The taught swaps, as a finger makes them, up to the first step that asks for a tap anywhere.
  for (int i = 0; i < 900 && scene->guideControl->NextAction().kind != Kind::TapScreen; ++i) {
    // Swap steps are played as drags with a second to react; other steps only get a frame. The
    // loop gives up after 900 rounds, and the assertion after it catches a tutorial that never
    // asked for the tap.
    const auto action = scene->guideControl->NextAction();
    if (action.kind == Kind::Swap) {
      Drag(*scene->gameBoard, action.from, action.to);
      rt->RunFor(1.0);
    }
    rt->Frame();
  }
  ASSERT_EQ(scene->guideControl->NextAction().kind, Kind::TapScreen);
  // The step is noted before any key, because showing the cursor must not be what moves the
  // tutorial on. Only a change from this value counts.
  const auto step = scene->guideControl->guideStep;
  Press(Key::Enter);  // the first key only shows the cursor
  Press(Key::Enter, 4);
  rt->RunFor(1.0);
  EXPECT_NE(scene->guideControl->guideStep, step);
}

TEST_F(KeyboardNavTest, TheRingWalksTheDialogsButtonsAndEnterPressesOne) {
  GameScene* scene = PlaySeeded(3);
  ASSERT_NE(scene, nullptr);
  App::KeyboardNav* nav = App::StartKeyboardNav(*rt);
  Press(Key::Back);  // Escape, the back key, opens the pause popup
  // Gives the popup time to open fully before its buttons are looked up and listed.
  rt->RunFor(0.8);
  ASSERT_TRUE(scene->PausePopupOpen());
  Engine::Node* popup = scene->TopPopup()->GetNode();
  Engine::Node* close = popup->Find("Panel/btn_close");
  Engine::Node* retry = popup->Find("Panel/btn_retry");
  Engine::Node* quit = popup->Find("Panel/btn_quit");
  ASSERT_TRUE(close && retry && quit);
  // Only the popup's buttons are reachable, in reading order: the close cross, then retry and quit.
  EXPECT_EQ(nav->Buttons(), (std::vector<Engine::Node*>{close, retry, quit}));
  // The first key only brings up the ring on the first choice; it does not move it. That is why a
  // second Down is needed to leave the cross.
  Press(Key::Down);
  EXPECT_EQ(nav->CurrentMode(), App::KeyboardNav::Mode::Buttons);
  EXPECT_EQ(nav->Focused(), close) << "the screen's first choice";
  Press(Key::Down);
  EXPECT_EQ(nav->Focused(), quit) << "below the cross, on its side";
  Press(Key::Left);
  EXPECT_EQ(nav->Focused(), retry);
  Press(Key::Left);
  EXPECT_EQ(nav->Focused(), retry) << "nothing further left";
  Press(Key::Up);
  EXPECT_EQ(nav->Focused(), close) << "above retry, off to its side";
  Press(Key::Left);
  EXPECT_EQ(nav->Focused(), close) << "the buttons below are not left of it";
  // Down from the cross leads to quit, as before, so one more Left is needed to stand on retry.
  Press(Key::Down);
  Press(Key::Left);
  EXPECT_EQ(nav->Focused(), retry);
  Engine::Node* frame = nav->GetNode()->Find("FocusFrame");
  const Engine::Rect ring = frame->GetComponent<Engine::RectTransform>()->GetScreenRect();
  const Engine::Rect button = retry->GetComponent<Engine::RectTransform>()->GetScreenRect();
  // The ring must stick out on both sides of the button, so that it is seen around it and not
  // hidden behind it.
  EXPECT_LT(ring.x, button.x);
  EXPECT_GT(ring.x + ring.w, button.x + button.w);
  // Space presses the focused button just as Enter does in the other tests.
  Press(Key::Space, 4);
  rt->RunFor(0.8);
  EXPECT_FALSE(scene->PausePopupOpen());
  EXPECT_TRUE(IsOpen<Brightvale::Game::RetryDialog>()) << "retry pressed through the input layer";
}

// A button that pops in later (scaled to nothing until then) leaves no place to touch: the ring
// does not count it until it has grown.
TEST_F(KeyboardNavTest, AButtonScaledToNothingIsNotInTheRing) {
  GameScene* scene = PlaySeeded(3);
  ASSERT_NE(scene, nullptr);
  App::KeyboardNav* nav = App::StartKeyboardNav(*rt);
  Press(Key::Back);
  rt->RunFor(0.8);
  ASSERT_TRUE(scene->PausePopupOpen());
  Engine::Node* popup = scene->TopPopup()->GetNode();
  Engine::Node* close = popup->Find("Panel/btn_close");
  Engine::Node* retry = popup->Find("Panel/btn_retry");
  Engine::Node* quit = popup->Find("Panel/btn_quit");
  ASSERT_TRUE(close && retry && quit);
  retry->localScale = {0, 0, 1};
  // A frame passes between changing the scale and asking for the buttons, so the list is read from
  // an updated screen.
  rt->Frame();
  EXPECT_EQ(nav->Buttons(), (std::vector<Engine::Node*>{close, quit}));
  retry->localScale = {1, 1, 1};
  rt->Frame();
  EXPECT_EQ(nav->Buttons(), (std::vector<Engine::Node*>{close, retry, quit}));
  // The same path as in the full ring: the first key shows it on the cross, Down goes to quit,
  // Left to retry. It shows that the button can be reached again once it has its size back.
  Press(Key::Down);
  Press(Key::Down);
  Press(Key::Left);
  ASSERT_EQ(nav->Focused(), retry);
  Press(Key::Space, 4);
  rt->RunFor(0.8);
  EXPECT_TRUE(IsOpen<Brightvale::Game::RetryDialog>());
}

// The tutorial's gift step takes no move, only the gift button: the keys walk the buttons then,
// reach it and press it.
TEST_F(KeyboardNavTest, TheGiftStepPutsTheRingOnTheButtons) {
  using Tilecraft::Game::Common::GuideStep;
  Engine::Random::SeedShared(11);
  GameScene* scene = Play(5);
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(scene->guideControl, nullptr);
  // Level 5 has to open on the gift step, otherwise the keys would belong to the board and the
  // rest would test nothing.
  ASSERT_EQ(scene->guideControl->guideStep, GuideStep::GiftButton);
  Settle(*scene->gameBoard);
  ASSERT_NE(scene->giftButton, nullptr);
  Engine::Node* gift = scene->giftButton->GetNode();
  App::KeyboardNav* nav = App::StartKeyboardNav(*rt);
  Press(Key::Down);
  EXPECT_EQ(nav->CurrentMode(), App::KeyboardNav::Mode::Buttons);
  const std::vector<Engine::Node*> ring = nav->Buttons();
  // Membership is checked first, so a gift button missing from the ring is told apart from one the
  // arrow keys cannot reach.
  ASSERT_NE(std::find(ring.begin(), ring.end(), gift), ring.end());
  auto centre = [](Engine::Node* n) {
    const Engine::Rect r = n->GetComponent<Engine::RectTransform>()->GetScreenRect();
    return Engine::Vec2{r.x + r.w / 2, r.y + r.h / 2};
  };
  // Steers by the distance between the centres, with a limit of 20 presses, so the test does not
  // depend on which button has the focus first.
  for (int i = 0; i < 20 && nav->Focused() && nav->Focused() != gift; ++i) {
    const Engine::Vec2 d = centre(gift) - centre(nav->Focused());
    // Screen y grows downwards. A height difference above 24 pixels is closed first, then the
    // sideways one: an offset of (-100, -30) presses Up, while (-100, 10) presses Left.
    Press(std::abs(d.y) > 24 ? (d.y < 0 ? Key::Up : Key::Down) : (d.x < 0 ? Key::Left : Key::Right));
  }
  ASSERT_EQ(nav->Focused(), gift);
  Press(Key::Enter, 4);
  rt->RunFor(0.5);
  EXPECT_NE(scene->guideControl->guideStep, GuideStep::GiftButton) << "the gift button pressed";
}

// A tutorial panel over the whole screen is all there is to press: the ring stands round what the
// panel points at (its highlight frame), else round its bubble, and always inside the screen
// (round the panel itself it would sit outside the view); Enter still presses the panel.
TEST_F(KeyboardNavTest, OnAScreenWidePanelTheRingShowsWhereThePressGoes) {
  Engine::Random::SeedShared(11);
  ASSERT_TRUE(Brightvale::PlayerPrefsMgr::Instance().CanShowGuide("Balance"));
  ASSERT_NE(Play(3), nullptr);
  // A fixed sign and a rate of 1 make the amount on the panel predictable; the last check looks
  // for "$100".
  Brightvale::UserModel::Instance().Currency = "$";
  Brightvale::UserModel::Instance().CurrencyRate = 1;
  Brightvale::Game::GuideView::Show(Tilecraft::Game::Common::GuideStep::Balance, nullptr);
  rt->RunFor(1.0);
  auto* mgr = ::Common::GameCore::UIMgr::Existing();
  ASSERT_NE(mgr, nullptr);
  auto& guide = mgr->GetView<Brightvale::Game::GuideView>();
  ASSERT_TRUE(guide.root() && guide.root()->ActiveInHierarchy());
  Engine::Node* panel = guide.root()->Find("Panel/Phase1");
  Engine::Node* target = panel->Find("Target");
  Engine::Node* arrow = panel->Find("arrow");
  Engine::Node* bubble = panel->Find("avatar/bg");
  ASSERT_TRUE(target && arrow && bubble);
  App::KeyboardNav* nav = App::StartKeyboardNav(*rt);
  Press(Key::Down);
  ASSERT_EQ(nav->CurrentMode(), App::KeyboardNav::Mode::Buttons);
  // The focus is on the panel as a whole, although the ring is drawn elsewhere. The cases below
  // change only where the ring appears.
  ASSERT_EQ(nav->Focused(), panel);
  Engine::Node* frame = nav->GetNode()->Find("FocusFrame");
  const Engine::Vec2 screen = Engine::Canvas::ScreenSize();
  auto rectOf = [](Engine::Node* n) { return n->GetComponent<Engine::RectTransform>()->GetScreenRect(); };
  // True when the first rectangle holds the second completely; shared edges count as inside.
  auto around = [](Engine::Rect ring, Engine::Rect r) {
    return ring.x <= r.x && ring.y <= r.y && ring.x + ring.w >= r.x + r.w && ring.y + ring.h >= r.y + r.h;
  };
  Engine::Node* beside = guide.root()->Find("Panel/Phase2");
  ASSERT_NE(beside, nullptr);
  // One state of the screen: the nodes to switch off and on before the ring is looked at, and the
  // node it should then surround.
  struct Case {
    const char* name;
    std::vector<Engine::Node*> hidden, shown;
    Engine::Node* around;  // null: nothing is shown, only the screen
  };
  // Each case takes away what the one before relied on. With target and arrow gone the bubble is
  // next, without the avatar the hand of the neighbouring phase, and with that phase hidden too
  // only the screen is left.
  const Case cases[] = {
      {"the highlight frame", {}, {}, target},
      {"no frame: the bubble", {target, arrow}, {}, bubble},
      {"nothing of its own: what stands beside it (a dim's popup)",
       {target, arrow, panel->Find("avatar")},
       {beside},
       beside->Find("hand")},
      {"nothing shown", {target, arrow, panel->Find("avatar")}, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (Engine::Node* n : c.hidden) n->SetActive(false);
    for (Engine::Node* n : c.shown) n->SetActive(true);
    // The ring is placed during a frame, so one has to pass after the nodes were switched.
    rt->Frame();
    ASSERT_TRUE(frame->ActiveInHierarchy());
    const Engine::Rect ring = rectOf(frame);
    EXPECT_GE(ring.x, 0);
    EXPECT_GE(ring.y, 0);
    // Half a pixel is allowed on the far edges for rounding.
    EXPECT_LE(ring.x + ring.w, screen.x + 0.5f);
    EXPECT_LE(ring.y + ring.h, screen.y + 0.5f);
    EXPECT_LT(ring.w * ring.h, screen.x * screen.y) << "a ring round the whole screen is not seen";
    if (c.around) {
      EXPECT_TRUE(around(ring, rectOf(c.around)));
      // Containing the node is not enough, since a ring near the size of the screen would contain
      // it too. It must also cover less than half the screen.
      EXPECT_LT(ring.w * ring.h, 0.5f * screen.x * screen.y);
    }
    // Puts the screen back for the next case. This relies on the hidden nodes having been active
    // at first and the shown ones inactive, which a new case must respect.
    for (Engine::Node* n : c.hidden) n->SetActive(true);
    for (Engine::Node* n : c.shown) n->SetActive(false);
  }
  rt->Frame();
  Press(Key::Enter, 4);
  // Waits a little longer than the view's own tween, so the text is read after the animation has
  // ended.
  rt->RunFor(Brightvale::Game::GuideView::kTweenSeconds + 0.1);
  EXPECT_NE(panel->Find("avatar/bg/Text")->GetComponent<Engine::Text>()->text.find("$100"), std::string::npos)
      << "Enter pressed the panel";
}

TEST_F(KeyboardNavTest, TheMotionToggleIsStoredAndTurnsTheShakesOff) {
  ::Common::GameCore::Motion::SetReduced(false);
  FlowTest::Scenes::RegisterMapComponents(Engine::TemplateRegistry::Instance());
  Engine::Node* canvasNode = rt->SceneRoot().CreateChild("Canvas");
  canvasNode->AddComponent<Engine::RectTransform>();
  canvasNode->AddComponent<Engine::Canvas>();
  // Makes a fresh popup and runs one frame before handing it out. It is called again after the
  // simulated restart, to see what a new popup reads from the settings.
  auto open = [&] {
    Engine::Node* n = Engine::TemplateRegistry::Instance().Instantiate("Popups/SettingsPopup", canvasNode);
    rt->Frame();
    return n ? n->GetComponent<FlowTest::Scenes::SettingsPopup>() : nullptr;
  };
  auto* popup = open();
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(popup->motionToggle.node, nullptr);
  EXPECT_TRUE(popup->motionToggle.isOn);
  // A label still showing its key would mean that no text was found for it.
  EXPECT_NE(popup->GetNode()->Find("Frame/Body/MotionLabel")->GetComponent<Engine::Text>()->text, "setting_motion");
  Tap(popup->motionToggle.node);
  // The switch and the setting run opposite ways: the toggle on means full motion, and off means
  // reduced.
  EXPECT_FALSE(popup->motionToggle.isOn);
  EXPECT_TRUE(::Common::GameCore::Motion::Reduced());
  popup->GetNode()->Destroy();
  rt->Frame();

  // A new start: the store is opened again and the switch read afresh.
  Engine::Store::CloseShared();
  ::Common::GameCore::Settings::Install(nullptr);
  // The store was closed and the settings were dropped, so this value can only have come back from
  // what was saved.
  EXPECT_TRUE(::Common::GameCore::Motion::Reduced());
  popup = open();
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->motionToggle.isOn);

  // No box shake, and bursts half the size.
  Engine::Node* boxNode = canvasNode->CreateChild("Box");
  boxNode->CreateChild("Closed");
  Brightvale::RewardBox box(boxNode);
  // The number of running tweens before the shake. With reduced motion it must stay the same; with
  // the switch back on the same shake must raise it.
  const size_t tweens = Engine::Tweens().ActiveCount();
  box.Shake();
  EXPECT_EQ(Engine::Tweens().ActiveCount(), tweens);
  auto* emitter = canvasNode->CreateChild("Burst")->AddComponent<Engine::ParticleEmitter>();
  // Without automatic play, the only particles counted are those of the explicit Play calls: 10 in
  // a full burst, 5 with reduced motion.
  emitter->playOnStart = false;
  emitter->burstCount = 10;
  emitter->Play();
  EXPECT_EQ(emitter->ParticleCount(), 5u);

  Tap(popup->motionToggle.node);
  EXPECT_FALSE(::Common::GameCore::Motion::Reduced());
  box.Shake();
  EXPECT_GT(Engine::Tweens().ActiveCount(), tweens);
  // Removes the five particles of the reduced burst, which would otherwise be added to the ten of
  // the next one.
  emitter->Clear();
  emitter->Play();
  EXPECT_EQ(emitter->ParticleCount(), 10u);
}

TEST_F(KeyboardNavTest, LosingFocusPausesATimedLevelAndItsClock) {
  // Must come before Play, since it replaces the runtime the level runs on.
  UseWindow();
  GameScene* scene = Play(16);
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->level->limitType, FlowTest::Common::LimitType::Time);
  // The limit counts in whole seconds. Stopping 0.05 s past the second one keeps the reading away
  // from the moment it changes.
  rt->RunFor(2.05);
  const int running = scene->gameBoard->currentLimit;
  rt->NotifyFocus(false);
  EXPECT_TRUE(scene->PausePopupOpen());
  // Far longer than a tick, so a clock that was still running would show clearly.
  rt->RunFor(10);
  EXPECT_EQ(scene->gameBoard->currentLimit, running) << "the clock stands while the window is away";
  rt->NotifyFocus(true);
  rt->RunFor(5);
  EXPECT_TRUE(scene->PausePopupOpen()) << "the popup waits for the player";
  EXPECT_EQ(scene->gameBoard->currentLimit, running);
  scene->TopPopup()->Close();
  // Three more whole seconds with a small margin, so exactly three come off the limit. The time
  // spent away and behind the popup is not charged.
  rt->RunFor(3.02);
  EXPECT_EQ(scene->gameBoard->currentLimit, running - 3) << "the clock goes on where it stood";
}

TEST_F(KeyboardNavTest, AHeadlessRunNeverPausesOnFocus) {
  GameScene* scene = Play(16);
  ASSERT_NE(scene, nullptr);
  rt->RunFor(1.05);
  const int running = scene->gameBoard->currentLimit;
  // The same focus loss as in the test before, but on the fixture's own headless runtime: no popup
  // opens and the two seconds that follow are taken off the limit.
  rt->NotifyFocus(false);
  rt->RunFor(2);
  EXPECT_FALSE(scene->HasOpenPopup());
  EXPECT_EQ(scene->gameBoard->currentLimit, running - 2);
}

}  // namespace
