#include "app/Autopilot.h"

#include <deque>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>

#include "app/AutopilotGamepad.h"
#include "app/KeyboardNav.h"
#include "app/PlayerScreens.h"
#include "board/GameBoard.h"
#include "board/LevelBot.h"
#include "economy/LivesSystem.h"
#include "economy/PlayerPrefsMgr.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/UI.h"
#include "flow/BaseScene.h"
#include "flow/GameScene.h"
#include "flow/ScenePopups.h"
#include "flow/Transition.h"
#include "framework/AutopilotButtons.h"
#include "framework/TimeMgr.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"
#include "guide/GuideControl.h"
#include "guide/GuideView.h"

namespace App {
namespace {

using namespace Engine;
using ::Common::GameCore::EViewType;
using ::Common::GameCore::UIMgr;
using Framework::AutopilotButtons;

// A player looks at a new screen before pressing: its open animation has ended by then.
constexpr double kLookSeconds = 0.7;
// A screen that registered no buttons and does not go away is left with the back key.
constexpr double kStuckSeconds = 12;
// One that registered that it has nothing to press (the busy view while a video plays) goes by
// itself: it is waited out longer before the back key.
constexpr double kGoesBySeconds = 60;
// The pause after a fallback choice with no life left.
constexpr double kRestSeconds = 60;

AutopilotFigures& Figures() {
  static AutopilotFigures figures;
  return figures;
}

class AutopilotDriver final : public Behaviour {
 public:
  explicit AutopilotDriver(uint64_t seed) : rng_(seed) {}
  void UseGamepad(KeyboardNav& nav) { pad_ = std::make_unique<AutopilotGamepad>(nav); }

  void Update() override {
    Runtime* rt = Runtime::Current();
    const double now = rt->Time().time;
    CountLevelStarts();
    if (!pending_.empty()) {
      rt->GetInput().Queue(pending_.front());
      pending_.pop_front();
      return;
    }
    if (pad_ && pad_->Busy()) {
      pad_->Step(*rt);
      Figures().gamepadButtons = pad_->Pushed();
      Figures().gamepadFallbacks = pad_->Fallbacks();
      if (!pad_->Busy()) busyUntil_ = now + 0.2;  // the press lands over the next frames
      return;
    }
    if (now < busyUntil_ || Tilecraft::Core::Transition::Running()) return;

    // The screen a player faces: the top one that covers what lies below, or that has buttons.
    const std::vector<Screen> screens = VisibleScreens(*rt);
    const Screen* target = nullptr;
    for (const Screen& s : screens) {
      const std::vector<std::string>* paths = AutopilotButtons::Find(s.name);
      if (s.blocking || (paths && !paths->empty() && !OnlySpentOnce(s, *paths))) {
        target = &s;
        break;
      }
    }
    if (target) {
      if (target->name != looking_ || target->root != lookingRoot_) {
        looking_ = target->name;
        lookingRoot_ = target->root;
        lookingSince_ = now;
        noted_ = false;
      }
      if (now - lookingSince_ < kLookSeconds) return;
      // The tutorial over a dialog points at one control, which may lie in the dialog beneath.
      if (target->name == "GuideView") {
        auto* guide = dynamic_cast<Brightvale::Game::GuideView*>(UIMgr::Existing()->FindView("GuideView"));
        if (Node* n = guide ? guide->PressTarget() : nullptr) {
          Press(*n, target->name);
          return;
        }
      }
      if (target->name == "LevelScene" && AskForTheCalendar()) return;
      if (const std::vector<std::string>* paths = AutopilotButtons::Find(target->name)) {
        for (size_t i = 0; i < paths->size(); ++i) {
          const std::string& path = (*paths)[i];
          const bool once = path.starts_with(kOnce);
          if (once && spentOnce_.contains(target->name + "|" + path)) continue;
          Node* n = target->root->Find(once ? path.substr(kOnce.size()) : path);
          // Only what is enabled, and not a choice pressed again and again to no effect (a reward
          // box while the services are down): a player gives up on it and goes on.
          if (!Pressable(n) || GivenUp(n, now)) continue;
          if (once) spentOnce_.insert(target->name + "|" + path);
          Press(*n, target->name);
          // Falling back to a later choice with no life left (no coins for one) is where a
          // player puts the phone down for a while: lives refill meanwhile. A later choice
          // that only follows an earlier one used up (the next reward box) is no fallback.
          if (i > 0 && Brightvale::LivesSystem::Instance().Lives() == 0) busyUntil_ = now + kRestSeconds;
          return;
        }
        // Nothing left to press that would move on: a dialog with a close button is closed.
        if (Node* close = target->root->Find("Panel/btn_close"); target->blocking && Pressable(close)) {
          Press(*close, target->name);
          return;
        }
      }
      // The game scene itself registers no buttons: the board is played.
      if (target->blocking) {
        WaitOut(*rt, *target, now);
        return;
      }
    }
    PlayBoard();
  }

 private:
  // A screen whose paths are all "once:" paths, each spent or not pressable now, has nothing to
  // press: what lies below is faced instead (the map's top bar over the map).
  bool OnlySpentOnce(const Screen& s, const std::vector<std::string>& paths) const {
    for (const std::string& path : paths) {
      if (!path.starts_with(kOnce)) return false;
      if (!spentOnce_.contains(s.name + "|" + path) && Pressable(s.root->Find(path.substr(kOnce.size())))) return false;
    }
    return true;
  }

  void WaitOut(Runtime& rt, const Screen& s, double now) {
    if (!noted_ && !AutopilotButtons::Find(s.name)) {
      Log::Warning("autopilot: " + s.name + " registered no buttons; waiting for it");
      noted_ = true;
    }
    if (now - lookingSince_ > (AutopilotButtons::Find(s.name) ? kGoesBySeconds : kStuckSeconds)) {
      Log::Warning("autopilot: left " + s.name + " by the back key (nothing on it to press)");
      rt.GetInput().KeyDown(Key::Back);
      ++Figures().stuckBacks;
      ++Figures().backsByScreen[s.name];
      lookingSince_ = now;
    }
  }

  // A choice pressed kMaxRepeats times within kRepeatWindow seconds without the screen going away.
  bool GivenUp(Node* n, double now) {
    auto it = pressedAt_.find(n);
    if (it == pressedAt_.end()) return false;
    std::deque<double>& times = it->second;
    while (!times.empty() && now - times.front() >= kRepeatWindow) times.pop_front();
    return static_cast<int>(times.size()) >= kMaxRepeats;
  }

  // Once a day, on the map, the check-in calendar from the top bar: the first day's calendar does
  // not offer itself, and a player who comes back claims the day before playing on.
  bool AskForTheCalendar() {
    auto& prefs = Brightvale::PlayerPrefsMgr::Instance();
    if (prefs.IsTodayCheckIn()) return false;
    const int64_t today = ::Common::GameCore::TimeMgr::Instance().NowTime().Date().ms;
    if (today == calendarAskedOn_) return false;
    auto* top = UIMgr::Existing() ? UIMgr::Existing()->FindView("GameView") : nullptr;
    Node* daily = top && top->root() ? top->root()->Find("SafeArea/Buttons/btn_daily") : nullptr;
    if (!Pressable(daily)) return false;
    calendarAskedOn_ = today;
    Press(*daily, "GameView");
    return true;
  }

  void Press(Node& node, const std::string& screen) {
    auto* rect = node.GetComponent<RectTransform>();
    if (!rect) return;
    Rect r = rect->GetScreenRect();
    Vec2 p{r.x + r.w / 2, r.y + r.h / 2};
    if (pad_) {
      pad_->PressButton(node);
    } else {
      pending_.push_back({InputEvent::Kind::PointerDown, p});
      pending_.push_back({InputEvent::Kind::PointerUp, p});
    }
    ++Figures().presses;
    ++Figures().pressesByScreen[screen];
    // Presses count towards giving up only while one screen stays: a new screen starts afresh.
    if (screen != pressedScreen_) pressedAt_.clear();
    pressedScreen_ = screen;
    pressedAt_[&node].push_back(Runtime::Current()->Time().time);
    busyUntil_ = Runtime::Current()->Time().time + 0.2;
    // The next screen is looked at afresh, even when it has the same name.
    looking_.clear();
    lookingRoot_ = nullptr;
  }

  void PlayBoard() {
    auto* scene = Tilecraft::Game::Scenes::GameScene::Instance;
    if (!scene || !scene->gameBoard || !scene->AcceptsBoardInput()) return;
    auto& board = *scene->gameBoard;
    if (!board.IsSettled() || board.IsRegenerating() || board.CurrentlyAwarding()) return;
    Camera* cam = Camera::Main();
    if (!cam) return;
    LevelCheck::BotMove move;
    if (scene->guideControl && scene->guideControl->IsInGuide()) {
      if (!FollowGuide(*scene, move)) return;
    } else if (!LevelCheck::ChooseMove(board, rng_, move)) {
      return;  // a stuck board reshuffles itself
    }
    auto point = [&](int x, int y) { return cam->WorldToScreen(board.tilePositions[x + y * board.Width()]); };
    const Vec2 a = point(move.x1, move.y1), b = point(move.x2, move.y2);
    using Kind = InputEvent::Kind;
    if (pad_) {
      pad_->PlayMove(move);
    } else if (move.doubleTap) {
      pending_.insert(pending_.end(),
                      {{Kind::PointerDown, a}, {Kind::PointerUp, a}, {Kind::PointerDown, a}, {Kind::PointerUp, a}});
    } else {
      pending_.insert(pending_.end(), {{Kind::PointerDown, a}, {Kind::PointerMove, b}, {Kind::PointerUp, b}});
    }
    ++Figures().moves;
    // The move takes its frames; the board is asked again once it is still.
    busyUntil_ = Runtime::Current()->Time().time + 0.1;
  }

  // A tutorial step: the taught move where the hand shows it, a tap on the guide's panel, the
  // gift button. False when this frame has nothing to do (the step is not shown yet, or a tap was
  // queued instead of a move).
  bool FollowGuide(Tilecraft::Game::Scenes::GameScene& scene, LevelCheck::BotMove& move) {
    using Kind = Tilecraft::Game::Common::GuideAction::Kind;
    const auto action = scene.guideControl->NextAction();
    const int w = scene.gameBoard->Width();
    switch (action.kind) {
      case Kind::Swap:
      case Kind::DoubleTap:
        move.x1 = action.from % w;
        move.y1 = action.from / w;
        move.x2 = action.kind == Kind::Swap ? action.to % w : move.x1;
        move.y2 = action.kind == Kind::Swap ? action.to / w : move.y1;
        move.doubleTap = action.kind == Kind::DoubleTap;
        return true;
      case Kind::TapScreen: {
        const Vec2 centre = Canvas::ScreenSize() * 0.5f;
        pending_.insert(pending_.end(),
                        {{InputEvent::Kind::PointerDown, centre}, {InputEvent::Kind::PointerUp, centre}});
        busyUntil_ = Runtime::Current()->Time().time + kLookSeconds;
        return false;
      }
      case Kind::PressGiftButton:
        if (scene.guideControl->giftButton) Press(*scene.guideControl->giftButton->GetNode(), "GiftButton");
        return false;
      default:
        return false;
    }
  }

  void CountLevelStarts() {
    auto* scene = Tilecraft::Game::Scenes::GameScene::Instance;
    if (scene != lastScene_.Get() && scene && scene->gameStarted) {
      lastScene_ = scene;
      lastOutcomeCounted_ = false;
      ++Figures().levelsStarted;
    }
    if (scene && scene->gameFinished && !lastOutcomeCounted_ && scene->gameBoard) {
      lastOutcomeCounted_ = true;
      const bool won = scene->Judge().outcome() == Tilecraft::Game::Common::LevelJudge::Outcome::Won;
      ++(won ? Figures().wins : Figures().losses);
      Log::Info("autopilot: level " + std::to_string(scene->level->id) + (won ? " won" : " lost") + " with " +
                std::to_string(scene->gameBoard->gameState.score) + " points, " +
                std::to_string(scene->gameBoard->currentLimit) + " left of the limit");
    }
    if (scene && !scene->gameFinished) lastOutcomeCounted_ = false;
  }

  static constexpr std::string_view kOnce = "once:";
  std::set<std::string> spentOnce_;  // screen + "|" + path of the once-paths pressed this run
  Random rng_;
  std::unique_ptr<AutopilotGamepad> pad_;
  std::deque<InputEvent> pending_;
  double busyUntil_ = 0;
  std::string looking_;
  Node* lookingRoot_ = nullptr;
  static constexpr int kMaxRepeats = 3;
  static constexpr double kRepeatWindow = 40;
  // When each button was pressed lately (a node may go and its address be reused: the window
  // forgets old presses).
  std::map<Node*, std::deque<double>> pressedAt_;
  std::string pressedScreen_;
  int64_t calendarAskedOn_ = -1;
  double lookingSince_ = 0;
  bool noted_ = false;
  Weak<Tilecraft::Game::Scenes::GameScene> lastScene_;
  bool lastOutcomeCounted_ = false;
};

}  // namespace

void StartAutopilot(Runtime& rt, uint64_t seed, AutopilotHand hand) {
  Figures() = {};
  Tilecraft::Game::Scenes::RegisterFlowAutopilotButtons();
  AutopilotButtons::Register(Tilecraft::Game::Scenes::kGameSceneName, {});
  AutopilotButtons::Register("HostPage", {"Page/Close"});
  AutopilotButtons::Register("HostVideoPage", {});
  // The host's pages, once a run each: from the bonus page on to the redeem page, one gift card
  // when the cash reaches it, then back. A page waiting for the service is waited out.
  AutopilotButtons::Register("HostBonusPage", {"once:BonusPage/Panel/btn_redeem", "BonusPage/Panel/btn_close"});
  AutopilotButtons::Register("HostRedeemPage", {"once:RedeemPage/Panel/Body/Item1/btn_redeem",
                                                "RedeemPage/Panel/btn_retry", "RedeemPage/Panel/btn_close"});
  AutopilotButtons::Register("HostBusyPage", {});
  Node* node = rt.PersistentRoot().CreateChild("Autopilot");
  auto* driver = node->AddComponent<AutopilotDriver>(seed);
  if (hand == AutopilotHand::Gamepad) driver->UseGamepad(*StartKeyboardNav(rt));
}

const AutopilotFigures& GetAutopilotFigures() { return Figures(); }

std::string AutopilotSummary(double seconds) {
  const AutopilotFigures& f = Figures();
  nlohmann::json j = {{"seconds", seconds},
                      {"levels_started", f.levelsStarted},
                      {"wins", f.wins},
                      {"losses", f.losses},
                      {"moves", f.moves},
                      {"presses", f.presses},
                      {"stuck_backs", f.stuckBacks},
                      {"backs_by_screen", f.backsByScreen},
                      {"gamepad_buttons", f.gamepadButtons},
                      {"gamepad_fallbacks", f.gamepadFallbacks},
                      {"presses_by_screen", f.pressesByScreen}};
  return "autopilot: " + j.dump();
}

}  // namespace App
