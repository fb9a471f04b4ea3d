// The level map on the headless runtime with the packaged map: what the buttons show, where the
// avatar stands or walks, which dialog opens by itself, presses, scrolling and the settings.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "board/PuzzleMatchManager.h"
#include "economy/DailyRewardDialog.h"
#include "economy/EconomyTestSupport.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/SmallDialogs.h"
#include "engine/Device.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Store.h"
#include "engine/Template.h"
#include "engine/Text.h"
#include "flow/LevelAvatar.h"
#include "flow/LevelButton.h"
#include "flow/LevelScene.h"
#include "flow/MapScrollRect.h"
#include "flow/SettingsPopup.h"
#include "framework/AudioMgr.h"
#include "framework/FrameworkComponents.h"
#include "framework/SoundManager.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"
#include "framework/Utils.h"

namespace {

using Tilecraft::Game::Common::PuzzleMatchManager;
using namespace Tilecraft::Game::Scenes;

// Enters the packaged level map with a chosen progress and last attempt, then checks buttons,
// avatar, scrolling and popups. The map's dialog hooks are replaced by recorders that append level
// numbers to this struct, so a test sees which dialog would open without building it. Progress
// comes from the store and the last attempt from the PuzzleMatchManager singleton, and both must
// be set before the scene loads. The tests then advance the runtime and compare positions, states
// and the recorded calls.
struct Opened {
  std::vector<int> ready, retry, started;
  int buyLives = 0;
};

class LevelSceneTest : public BvTest::ProfileTest {
 protected:
  // The base profile comes first. The audio singletons are then dropped and the last attempt is
  // cleared, because both would otherwise carry over from the test before.
  void SetUp() override {
    ProfileTest::SetUp();
    auto& registry = Engine::TemplateRegistry::Instance();
    registry.ClearCache();
    Common::GameCore::RegisterFrameworkComponents(registry);
    RegisterMapComponents(registry);
    Common::GameCore::AudioMgr::ResetInstance();
    Tilecraft::Core::SoundManager::ResetInstance();
    // The hooks are shared by the whole process and capture this, so they must not outlive the
    // fixture; TearDown empties them.
    auto& hooks = LevelScene::DialogHooks();
    hooks.ready = [this](int l) { opened.ready.push_back(l); };
    hooks.retry = [this](int l) { opened.retry.push_back(l); };
    hooks.buyLives = [this] { ++opened.buyLives; };
    hooks.startLevel = [this](int l) { opened.started.push_back(l); };
    auto& m = PuzzleMatchManager::Instance();
    m.lastSelectedLevel = 0;
    m.unlockedNextLevel = false;
    m.IsLastLevelSuccess = false;
    // The first entry into the game: the daily calendar does not offer itself over the map.
    Brightvale::PlayerPrefsMgr::Instance().SetLoginInTimes(1);
  }
  void TearDown() override {
    // The scene goes first, while the hooks and the profile it may use still exist.
    rt.reset();
    LevelScene::DialogHooks() = {};
    ProfileTest::TearDown();
  }

  // The map as it is entered with the given progress and last attempt.
  LevelScene& Enter(int nextLevel, int lastSelected, bool unlocked, bool success) {
    auto& store = Engine::Store::Shared();
    // Zero or less leaves next_level unwritten, which is how a fresh start is set up.
    if (nextLevel > 0) store.SetInt("next_level", nextLevel);
    auto& m = PuzzleMatchManager::Instance();
    m.lastSelectedLevel = lastSelected;
    m.unlockedNextLevel = unlocked;
    m.IsLastLevelSuccess = success;
    // Destroys the old runtime before the new one is made. The assignment alone would build the
    // new one while the old scene still lived, and LevelScene::Instance is shared by both.
    rt.reset();
    rt = std::make_unique<Engine::Runtime>();
    rt->RegisterScene("LevelScene", [](Engine::Node& root) { EXPECT_TRUE(BuildLevelScene(root)); });
    rt->LoadScene("LevelScene");
    rt->Frame();
    rt->Frame();
    EXPECT_NE(LevelScene::Instance, nullptr);
    return *LevelScene::Instance;
  }

  static Engine::Vec2 AvatarAt(LevelScene& map) {
    return map.avatar->GetNode()->GetComponent<Engine::RectTransform>()->anchoredPosition;
  }
  // The avatar's place is half a unit above its button, in the same content coordinates as
  // AvatarAt.
  static Engine::Vec2 StandAt(LevelScene& map, int level) {
    return map.ContentPosition(map.ButtonFor(level)->GetNode()) + Engine::Vec2{0, 0.5f * LevelAvatar::kUnit};
  }
  static void ExpectNear(Engine::Vec2 a, Engine::Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 0.5f);
    EXPECT_NEAR(a.y, b.y, 0.5f);
  }

  std::unique_ptr<Engine::Runtime> rt;
  // The hooks write into this member through this, so a test may assign a blank Opened to it and
  // go on recording.
  Opened opened;
};

TEST_F(LevelSceneTest, FreshStartShowsLevelOneCurrentAndTheRestLocked) {
  LevelScene& map = Enter(0, 0, false, false);
  ASSERT_EQ(map.buttons.size(), 96u);
  // Buttons are stored in level order, so index i holds level i + 1.
  for (int i = 0; i < 96; ++i) EXPECT_EQ(map.buttons[i]->numLevel, i + 1);
  EXPECT_EQ(map.buttons[0]->GetState(), LevelButton::State::Current);
  for (int i = 1; i < 96; ++i) EXPECT_EQ(map.buttons[i]->GetState(), LevelButton::State::Locked) << i + 1;
  LevelButton& first = *map.buttons[0];
  EXPECT_TRUE(first.shineAnimation->ActiveSelf());
  EXPECT_TRUE(first.numLevelTextBlue->GetNode()->ActiveSelf());
  EXPECT_FALSE(first.numLevelTextPink->GetNode()->ActiveSelf());
  EXPECT_EQ(first.numLevelTextBlue->text, "1");
  LevelButton& locked = *map.buttons[5];
  EXPECT_FALSE(locked.numLevelTextBlue->GetNode()->ActiveSelf());
  EXPECT_FALSE(locked.numLevelTextPink->GetNode()->ActiveSelf());
  for (auto* s : locked.stars) EXPECT_FALSE(s->GetNode()->ActiveSelf());
  ExpectNear(AvatarAt(map), StandAt(map, 1));
  EXPECT_TRUE(map.avatar->floating);
  EXPECT_TRUE(map.scrollRect->vertical);
  // Leaves time for a dialog to open by itself; with a last selected level of 0 there was no
  // attempt, so none may.
  rt->RunFor(2);
  EXPECT_TRUE(opened.ready.empty());
  EXPECT_TRUE(opened.retry.empty());
}

TEST_F(LevelSceneTest, WinningTheNewestLevelWalksTheAvatarThenOpensTheNextLevel) {
  // Level 7 was just won and unlocked 8. The map therefore starts with the avatar on 7, not on the
  // newest level.
  LevelScene& map = Enter(8, 7, true, true);
  ExpectNear(AvatarAt(map), StandAt(map, 7));
  EXPECT_FALSE(map.scrollRect->vertical);  // no scrolling during the walk
  // The walk starts after a pause: 0.45 s in, the avatar has not moved. After 0.5 s more it is
  // between the two buttons, and after another 0.5 s it has arrived.
  rt->RunFor(0.45);
  ExpectNear(AvatarAt(map), StandAt(map, 7));
  EXPECT_TRUE(opened.ready.empty());
  rt->RunFor(0.5);
  Engine::Vec2 mid = AvatarAt(map);
  EXPECT_GT(mid.y, StandAt(map, 7).y + 1);
  EXPECT_LT(mid.y, StandAt(map, 8).y - 1);
  EXPECT_TRUE(opened.ready.empty());
  rt->RunFor(0.5);
  // The dialog opens once, and only after the walk.
  EXPECT_EQ(opened.ready, std::vector<int>{8});
  EXPECT_TRUE(map.avatar->floating);
  EXPECT_TRUE(map.scrollRect->vertical);
  EXPECT_NEAR(AvatarAt(map).x, StandAt(map, 8).x, 0.5f);
  EXPECT_NEAR(AvatarAt(map).y, StandAt(map, 8).y, 8.f);  // the bob has begun
  EXPECT_TRUE(opened.retry.empty());
}

TEST_F(LevelSceneTest, WhereTheAvatarStandsAndWhatOpensAfterALevel) {
  struct Case {
    const char* name;
    int next, last;
    bool unlocked, success;
    int standsAt;
    std::vector<int> ready, retry;
  };
  // The avatar stands on next_level, held to the last button, so 250 gives 96. A win opens the
  // level after the one played, also held to 96: a replay of 3 opens 4. A loss or giving up offers
  // a retry of the level played, and a last level of 0 opens nothing.
  const Case cases[] = {
      {"replay of level 3 while 10 is the newest", 10, 3, false, true, 10, {4}, {}},
      {"level 96 won as the newest: no walk, 96 again", 97, 96, true, true, 96, {96}, {}},
      {"gave up level 5", 6, 5, false, false, 6, {}, {5}},
      {"next_level beyond the last button", 250, 0, false, false, 96, {}, {}},
      {"a loss of the newest level", 12, 12, false, false, 12, {}, {12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opened = {};
    // Clears the progress written by the case before.
    Engine::Store::Shared().DeleteAll();
    LevelScene& map = Enter(c.next, c.last, c.unlocked, c.success);
    ExpectNear(AvatarAt(map), StandAt(map, c.standsAt));
    rt->RunFor(1.5);
    EXPECT_EQ(opened.ready, c.ready);
    EXPECT_EQ(opened.retry, c.retry);
    // Only x is compared, because by now the bob moves the avatar up and down.
    ExpectNear({AvatarAt(map).x, 0}, {StandAt(map, c.standsAt).x, 0});
  }
}

TEST_F(LevelSceneTest, AReturningPlayerSeesTheCalendarFirstAndTheRetryDialogAfterIt) {
  Brightvale::PlayerPrefsMgr::Instance().SetLoginInTimes(2);  // a returning player: the calendar offers itself
  Enter(6, 5, false, false);
  auto& ui = *Common::GameCore::UIMgr::Instance();
  ASSERT_EQ(ui.GetState<Brightvale::DailyRewardDialog>(), Common::GameCore::EViewState::Open);
  // In the tests above a dialog has opened by itself within 1.5 s, so 2 s of silence shows that it
  // is being held back.
  rt->RunFor(2);
  EXPECT_TRUE(opened.retry.empty()) << "the retry dialog waits while the calendar shows";
  ui.GetView<Brightvale::DailyRewardDialog>().CloseImmediately();
  rt->RunFor(0.1);
  EXPECT_EQ(opened.retry, std::vector<int>{5});
}

TEST_F(LevelSceneTest, PlayedLevelsShowTheirStarsAndChests) {
  auto& store = Engine::Store::Shared();
  store.SetInt(Brightvale::PlainKeys::LevelStars(1), 3);
  store.SetInt(Brightvale::PlainKeys::LevelStars(2), 2);
  store.SetInt(Brightvale::PlainKeys::LevelStars(3), 1);
  // With next_level at 6, levels 1 to 5 count as played, whether or not stars are stored for them.
  LevelScene& map = Enter(6, 0, false, false);
  // Star indexes count from zero, and star i is yellow when i is below the stored number: with 2
  // stars, 0 and 1 are yellow and 2 is grey. A star without a sprite gives an empty path, which
  // matches neither colour.
  auto starSprite = [&](int level, int i) {
    auto& s = map.ButtonFor(level)->stars[i]->sprite;
    return s ? s->path : std::string();
  };
  const std::string yellow = "UI/Atlas/Dialog/StarYellow", grey = "UI/Atlas/Dialog/StarGrey";
  EXPECT_EQ(starSprite(1, 2), yellow);
  EXPECT_EQ(starSprite(2, 0), yellow);
  EXPECT_EQ(starSprite(2, 1), yellow);
  EXPECT_EQ(starSprite(2, 2), grey);
  EXPECT_EQ(starSprite(3, 1), grey);
  EXPECT_EQ(starSprite(4, 0), grey);  // played without stars stored
  LevelButton& played = *map.ButtonFor(2);
  EXPECT_EQ(played.GetState(), LevelButton::State::Played);
  EXPECT_FALSE(played.numLevelTextBlue->GetNode()->ActiveSelf());
  EXPECT_TRUE(played.numLevelTextPink->GetNode()->ActiveSelf());
  EXPECT_TRUE(played.stars[0]->GetNode()->ActiveSelf());
  for (auto* s : map.ButtonFor(6)->stars) EXPECT_FALSE(s->GetNode()->ActiveSelf());  // current: none
  // Level 5 carries an ordinary chest: on a played button it sits to the right.
  LevelButton& chest = *map.ButtonFor(5);
  EXPECT_TRUE(chest.giftIcon->GetNode()->ActiveSelf());
  // The button's gift field holds the sprite path of its chest.
  EXPECT_EQ(chest.giftIcon->sprite->path, chest.gift);
  Engine::Vec2 at = chest.giftIcon->GetNode()->GetComponent<Engine::RectTransform>()->anchoredPosition;
  EXPECT_EQ(at.x, LevelButton::kPlayedChestOffset.x);
  EXPECT_EQ(at.y, LevelButton::kPlayedChestOffset.y);
  EXPECT_FALSE(map.ButtonFor(10)->giftIcon->GetNode()->ActiveSelf());  // locked: never a chest
}

TEST_F(LevelSceneTest, PressesOpenTheLevelDialogOrTheLivesShopAndLockedDoNothing) {
  LevelScene& map = Enter(3, 0, false, false);
  rt->Frame();
  // Written after the map was entered: the lives are read at the press, not when the buttons are
  // built.
  Engine::Store::Shared().SetInt("num_lives", 2);
  map.ButtonFor(9)->OnButtonPressed();  // locked
  map.ButtonFor(2)->OnButtonPressed();  // played
  map.ButtonFor(3)->OnButtonPressed();  // current
  EXPECT_EQ(opened.ready, (std::vector<int>{2, 3}));
  Engine::Store::Shared().SetInt("num_lives", 0);
  map.ButtonFor(3)->OnButtonPressed();
  // A locked button does nothing even without lives, so the lives shop is counted once, for level
  // 3 alone.
  map.ButtonFor(40)->OnButtonPressed();
  EXPECT_EQ(opened.buyLives, 1);
  EXPECT_EQ(opened.ready.size(), 2u);
}

TEST_F(LevelSceneTest, ScrollsToTheLastPlayedLevelOnlyTowardsTheTop) {
  // Level 35 was replayed and won while 40 is the newest, so the view centres on the level just
  // played and not on the avatar's.
  LevelScene& map = Enter(40, 35, false, true);
  MapScrollRect& scroll = *map.scrollRect;
  // Level 35 sits in the middle of the view.
  Engine::Rect view = scroll.GetNode()->GetComponent<Engine::RectTransform>()->GetScreenRect();
  Engine::Rect button = map.ButtonFor(35)->GetNode()->GetComponent<Engine::RectTransform>()->GetScreenRect();
  EXPECT_NEAR(button.y + button.h / 2, view.y + view.h / 2, 1.f);
  // A lower level does not pull the map back down; level 1 would show below the map's foot.
  float pos = scroll.Position();
  // Level 30 lies below the middle of the view, so the request is ignored and the position stays
  // exactly as it was.
  map.SetScrollViewPos(map.ButtonFor(30)->GetNode());
  EXPECT_EQ(scroll.Position(), pos);
  map.SetScrollViewPos(map.ButtonFor(60)->GetNode());
  // The position falls as the map moves towards its top.
  EXPECT_LT(scroll.Position(), pos);
  // The ends hold.
  scroll.SetPosition(-1e9f);
  EXPECT_EQ(scroll.Position(), scroll.MinY());
  scroll.SetPosition(1e9f);
  EXPECT_EQ(scroll.Position(), scroll.MaxY());
  EXPECT_EQ(scroll.MaxY(), -640.f);
  EXPECT_EQ(scroll.MinY(), 640.f - 16640.f);
}

TEST_F(LevelSceneTest, DragGlidesAndStopsAtTheEndsAndNeverPressesTheButtonItStartedOn) {
  LevelScene& map = Enter(0, 0, false, false);
  MapScrollRect& scroll = *map.scrollRect;
  auto& in = rt->GetInput();
  Engine::Rect first = map.ButtonFor(1)->GetNode()->GetComponent<Engine::RectTransform>()->GetScreenRect();
  Engine::Vec2 p{first.x + first.w / 2, first.y + first.h / 2};
  // With lives in hand a stray press would be recorded in ready and could not go to the lives shop
  // unseen.
  Engine::Store::Shared().SetInt("num_lives", 5);
  // Pulling the map down from level 1's button climbs it (the press turns into a drag on the first
  // step past the threshold, which only starts it) and the button stays quiet.
  in.PointerDown(p);
  rt->Frame();
  for (int i = 1; i <= 8; ++i) {
    in.PointerMove({p.x, p.y + 30.f * static_cast<float>(i)});
    rt->Frame();
  }
  const float afterDrag = scroll.Position();
  // Eight moves of 30 were sent, but the first only starts the drag, so the map follows seven: 210
  // towards the top.
  EXPECT_FLOAT_EQ(afterDrag, scroll.MaxY() - 7 * 30.f);
  // Released where the last move ended, so the release adds no distance of its own.
  in.PointerUp({p.x, p.y + 240});
  rt->Frame();
  rt->Frame();
  EXPECT_TRUE(opened.ready.empty());
  // It glides on, slowing down, and comes to rest.
  rt->RunFor(0.2);
  const float gliding = scroll.Position();
  EXPECT_LT(gliding, afterDrag - 20);
  rt->RunFor(5);
  // The speed must reach exactly zero, or the map would creep on for ever; the position is checked
  // again half a second later.
  EXPECT_EQ(scroll.Velocity(), 0.f);
  const float rest = scroll.Position();
  rt->RunFor(0.5);
  EXPECT_EQ(scroll.Position(), rest);
  // A fling up runs into the foot of the map and stops there.
  in.PointerDown({360, 1000});
  rt->Frame();
  // Six moves of 120 take the pointer from 1000 to 280, far more than the distance left to the
  // foot.
  for (int i = 1; i <= 6; ++i) {
    in.PointerMove({360, 1000 - 120.f * static_cast<float>(i)});
    rt->Frame();
  }
  in.PointerUp({360, 280});
  rt->RunFor(3);
  EXPECT_EQ(scroll.Position(), scroll.MaxY());
  // The wheel: a notch away scrolls towards the top by about one wheel step.
  in.PointerMove({360, 640});
  in.Wheel(1);
  rt->RunFor(4);
  // The wheel step is covered by a glide, so the end point is allowed 5 percent either way.
  EXPECT_NEAR(scroll.Position(), scroll.MaxY() - scroll.wheelStep, 0.05f * scroll.wheelStep);
  // A tap without moving still presses the button.
  scroll.SetPosition(scroll.MaxY());
  in.PointerDown(p);
  rt->Frame();
  in.PointerUp(p);
  rt->Frame();
  rt->Frame();
  EXPECT_EQ(opened.ready, std::vector<int>{1});
}

TEST_F(LevelSceneTest, ButtonsFarOffScreenAreSwitchedOff) {
  LevelScene& map = Enter(0, 0, false, false);
  EXPECT_TRUE(map.ButtonFor(1)->GetNode()->ActiveInHierarchy());
  EXPECT_FALSE(map.ButtonFor(96)->GetNode()->ActiveInHierarchy());
  // The switch follows the position at once; no frame runs before the two checks below.
  map.scrollRect->SetPosition(map.scrollRect->MinY());
  EXPECT_TRUE(map.ButtonFor(96)->GetNode()->ActiveInHierarchy());
  EXPECT_FALSE(map.ButtonFor(1)->GetNode()->ActiveInHierarchy());
}

TEST_F(LevelSceneTest, AvatarBobsGentlyAroundItsPlace) {
  LevelScene& map = Enter(0, 0, false, false);
  Engine::Node* n = map.avatar->GetNode();
  // Both start beyond any real position, so the first frame replaces them.
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 600; ++i) {
    rt->Frame();
    lo = std::min(lo, n->localPosition.y);
    hi = std::max(hi, n->localPosition.y);
  }
  // The whole swing from lowest to highest point is measured: above 5 it can be seen, below 20 it
  // stays gentle.
  EXPECT_GT(hi - lo, 5.f);
  EXPECT_LT(hi - lo, 20.f);
}

TEST_F(LevelSceneTest, SettingsTogglesSetBothSwitchesAndSurviveARestart) {
  LevelScene& map = Enter(0, 0, false, false);
  Engine::Node* popupNode = map.OpenPopup("Popups/SettingsPopup");
  ASSERT_NE(popupNode, nullptr);
  rt->Frame();
  auto* popup = popupNode->GetComponent<SettingsPopup>();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->soundToggle.isOn);
  EXPECT_TRUE(popup->musicToggle.isOn);
  // Opening the popup also reports an event, whose fourth field names the dialog.
  EXPECT_EQ(host->Uploads("bright_subui_show").back()[3], "SettingDialog");
  popup->soundToggle.node->GetComponent<Brightvale::UIButton>()->Click();
  popup->musicToggle.node->GetComponent<Brightvale::UIButton>()->Click();
  EXPECT_FALSE(popup->soundToggle.isOn);
  EXPECT_FALSE(popupNode->Find("Frame/Body/Sound/On")->ActiveSelf());
  EXPECT_TRUE(popupNode->Find("Frame/Body/Sound/Off")->ActiveSelf());
  EXPECT_FALSE(Common::GameCore::AudioMgr::Instance().SoundOn());
  EXPECT_FALSE(Common::GameCore::AudioMgr::Instance().MusicOn());
  // The default passed here is 1, so a key that was never written would fail the check; the 0 has
  // to come from the store.
  EXPECT_EQ(Engine::Store::Shared().GetInt("sound_enabled", 1), 0);
  EXPECT_EQ(Engine::Store::Shared().GetInt("music_enabled", 1), 0);
  popupNode->Find("Frame/btn_close")->GetComponent<Brightvale::UIButton>()->Click();
  rt->RunFor(0.5);
  EXPECT_FALSE(map.HasOpenPopup());
  // Closing removes the popup's node from the tree and does not merely hide it.
  EXPECT_EQ(map.GetNode()->Find("SettingsPopup"), nullptr);

  Restart();
  // The old AudioMgr would still hold the switches in memory. A new one has to read them from the
  // store, which is what this part proves.
  Common::GameCore::AudioMgr::ResetInstance();
  LevelScene& again = Enter(0, 0, false, false);
  auto* reopened = again.OpenPopup("Popups/SettingsPopup")->GetComponent<SettingsPopup>();
  rt->Frame();
  EXPECT_FALSE(reopened->soundToggle.isOn);
  EXPECT_FALSE(reopened->musicToggle.isOn);
  EXPECT_FALSE(Common::GameCore::AudioMgr::Instance().SoundOn());
  reopened->soundToggle.node->GetComponent<Brightvale::UIButton>()->Click();
  // The default is now 0, so again only a stored value can pass.
  EXPECT_EQ(Engine::Store::Shared().GetInt("sound_enabled", 0), 1);
  EXPECT_TRUE(Common::GameCore::AudioMgr::Instance().SoundOn());
}

TEST_F(LevelSceneTest, SettingsLinksAndHelp) {
  std::vector<std::string> launched;
  // Records the last argument, which is the link, and reports success, so no real program is
  // started.
  Engine::Device::SetLauncher([&](const std::vector<std::string>& argv) {
    launched.push_back(argv.back());
    return true;
  });
  LevelScene& map = Enter(0, 0, false, false);
  Engine::Node* popupNode = map.OpenPopup("Popups/SettingsPopup");
  rt->Frame();
  auto* popup = popupNode->GetComponent<SettingsPopup>();
  // rfind with position 0 tests whether the text starts with the tag.
  EXPECT_EQ(popup->term->text.rfind("<a href=0>", 0), 0u);
  popupNode->Find("Frame/Body/Term")->GetComponent<Brightvale::UIButton>()->Click();
  popupNode->Find("Frame/Body/Privacy")->GetComponent<Brightvale::UIButton>()->Click();
  // Stops the test here if a link is missing, before the vector is indexed.
  ASSERT_EQ(launched.size(), 2u);
  EXPECT_EQ(launched[0], Brightvale::Utils::GetLinks().termsOfUse);
  EXPECT_EQ(launched[1], Brightvale::Utils::GetLinks().privacyPolicy);
  popupNode->Find("Frame/Body/btn_help")->GetComponent<Brightvale::UIButton>()->Click();
  rt->RunFor(1);
  // Help opens as a view of the shared UIMgr, so its state is asked there and not from the map.
  EXPECT_EQ(Common::GameCore::UIMgr::Instance()->GetState<Brightvale::HelpDialog>(),
            Common::GameCore::EViewState::Open);
  // The launcher is process-wide and refers to the local vector, so it has to be removed before
  // the test returns.
  Engine::Device::SetLauncher(nullptr);
}

}  // namespace
