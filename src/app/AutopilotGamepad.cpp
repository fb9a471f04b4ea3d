#include "app/AutopilotGamepad.h"

#include <cmath>

#include "app/KeyboardNav.h"
#include "app/PlayerScreens.h"
#include "board/GameBoard.h"
#include "engine/Camera.h"
#include "engine/Graphic.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/UI.h"
#include "flow/GameScene.h"

namespace App {
using namespace Engine;

namespace {

Vec2 Centre(Node& node) {
  auto* rect = node.GetComponent<RectTransform>();
  if (!rect) return {};
  Rect r = rect->GetScreenRect();
  return {r.x + r.w / 2, r.y + r.h / 2};
}

PadButton Toward(int dx, int dy) {
  if (dx != 0) return dx < 0 ? PadButton::Left : PadButton::Right;
  return dy < 0 ? PadButton::Up : PadButton::Down;
}

}  // namespace

void AutopilotGamepad::PressButton(Node& target) {
  // What a touch at its centre would press (a tutorial's panel over it, a dialog come up over
  // it): the touch hand's press lands there, so the pad aims at that.
  // A touch there that would press nothing (a button scaled to nothing, still to pop in) is a
  // press of nothing with the pad too: the autopilot looks at the screen again.
  move_.reset();
  steps_ = 0;
  lastFocus_ = nullptr;
  otherAxis_ = false;
  Node* owner = nullptr;
  Engine::Graphic* hit = Engine::UI::Raycast(Centre(target));
  const bool lands = hit && Engine::UI::FindHandler(hit->GetNode(), &owner) && Pressable(owner);
  button_ = lands ? owner : nullptr;
}

void AutopilotGamepad::PlayMove(const LevelCheck::BotMove& move) {
  move_ = move;
  button_ = nullptr;
  steps_ = 0;
}

void AutopilotGamepad::Push(Runtime& rt, PadButton b) {
  rt.Backend().PushGamepad(rt, b);
  ++pushed_;
}

void AutopilotGamepad::TouchInstead(const std::string& what, Vec2 from, std::optional<Vec2> to) {
  ++fallbacks_;
  Log::Warning("autopilot: the gamepad did not reach " + what + " in " + std::to_string(kMaxSteps) +
               " steps; touching it instead");
  touch_.push_back({InputEvent::Kind::PointerDown, from});
  if (to) touch_.push_back({InputEvent::Kind::PointerMove, *to});
  touch_.push_back({InputEvent::Kind::PointerUp, to ? *to : from});
  button_ = nullptr;
  move_.reset();
}

void AutopilotGamepad::Step(Runtime& rt) {
  if (!touch_.empty()) {
    rt.GetInput().Queue(touch_.front());
    touch_.pop_front();
    return;
  }
  const double now = rt.Time().time;
  if (now < nextStep_) return;
  nextStep_ = now + kStepSeconds;
  if (button_.Get())
    StepButton(rt);
  else if (move_)
    StepMove(rt);
}

void AutopilotGamepad::StepButton(Runtime& rt) {
  Node* target = button_.Get();
  if (!Pressable(target)) {
    button_ = nullptr;  // gone meanwhile: the autopilot looks at the screen again
    return;
  }
  Node* focused = nav_.CurrentMode() == KeyboardNav::Mode::Buttons ? nav_.Focused() : nullptr;
  if (focused == target) {
    Push(rt, PadButton::A);
    button_ = nullptr;
    return;
  }
  if (++steps_ > kMaxSteps) {
    TouchInstead(
        "the button " + target->Name() + " (the ring holds " + std::to_string(nav_.Buttons().size()) + " buttons here)",
        Centre(*target), std::nullopt);
    return;
  }
  if (!focused) {
    Push(rt, PadButton::Down);  // the first press shows the ring
    return;
  }
  // Along the longer way first; when a press did not move the ring, along the other.
  if (focused == lastFocus_) otherAxis_ = !otherAxis_;
  lastFocus_ = focused;
  const Vec2 d = Centre(*target) - Centre(*focused);
  bool horizontal = std::fabs(d.x) > std::fabs(d.y);
  if (otherAxis_) horizontal = !horizontal;
  if (horizontal)
    Push(rt, d.x < 0 ? PadButton::Left : PadButton::Right);
  else
    Push(rt, d.y < 0 ? PadButton::Up : PadButton::Down);
}

void AutopilotGamepad::StepMove(Runtime& rt) {
  auto* scene = Tilecraft::Game::Scenes::GameScene::Instance;
  if (!scene || !scene->gameBoard || !scene->AcceptsBoardInput()) {
    move_.reset();
    return;
  }
  auto& board = *scene->gameBoard;
  const int w = board.Width();
  const LevelCheck::BotMove m = *move_;
  const int from = m.x1 + m.y1 * w;
  if (nav_.CurrentMode() != KeyboardNav::Mode::Board || nav_.CursorCell() < 0) {
    Push(rt, PadButton::Right);  // the first press shows the cursor
    return;
  }
  if (nav_.PickedCell() == from) {
    Push(rt, m.doubleTap ? PadButton::A : Toward(m.x2 - m.x1, m.y2 - m.y1));
    move_.reset();
    return;
  }
  const int cursor = nav_.CursorCell();
  if (cursor == from) {
    Push(rt, PadButton::A);
    return;
  }
  if (++steps_ > kMaxSteps) {
    Camera* cam = Camera::Main();
    auto point = [&](int x, int y) { return cam->WorldToScreen(board.tilePositions[x + y * w]); };
    TouchInstead("the board cell " + std::to_string(from), point(m.x1, m.y1),
                 m.doubleTap ? std::nullopt : std::optional(point(m.x2, m.y2)));
    return;
  }
  // Along the column to the piece's row, then along the row: the cursor skips holes, and the
  // piece's own row holds no hole between the cursor and it that it could skip past it.
  const int cx = cursor % w, cy = cursor / w;
  if (cy != m.y1)
    Push(rt, m.y1 < cy ? PadButton::Up : PadButton::Down);
  else
    Push(rt, m.x1 < cx ? PadButton::Left : PadButton::Right);
}

}  // namespace App
