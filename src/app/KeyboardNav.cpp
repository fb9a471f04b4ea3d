#include "app/KeyboardNav.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/PlayerScreens.h"
#include "board/GameBoard.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Template.h"
#include "engine/UI.h"
#include "flow/GameScene.h"
#include "flow/ScenePopups.h"
#include "flow/Transition.h"
#include "framework/AutopilotButtons.h"
#include "guide/GuideControl.h"

namespace App {
namespace {

using Engine::InputEvent;
using Engine::Key;
using Engine::Node;
using Engine::Rect;
using Engine::Vec2;
using Tilecraft::Game::Common::GameBoard;
using Tilecraft::Game::Scenes::GameScene;

// Above every view and popup, below the scene change's fade.
constexpr int kFrameSortingOrder = 29000;
constexpr const char* kFrameTemplate = "Common/UI/FocusFrame";
// The cursor stands a little over the cell it is on, in logical pixels.
constexpr float kCellMargin = 4;
// The ring stands a little outside the button it is on.
constexpr float kRingMargin = 10;
// A lost focus (its dialog closed) is looked for again this often, in frames.
constexpr int kRefocusFrames = 6;
// A button counts as lying that way when it is off the key's line by at most this much per pixel
// along it (about 35 degrees).
constexpr float kConeSlope = 0.7f;
// Buttons whose centres lie this close vertically read as one row.
constexpr float kRowTolerance = 24;

Vec2 Centre(Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

Vec2 KeyDirection(const Engine::Input& in) {
  if (in.KeyPressed(Key::Left)) return {-1, 0};
  if (in.KeyPressed(Key::Right)) return {1, 0};
  if (in.KeyPressed(Key::Up)) return {0, -1};
  if (in.KeyPressed(Key::Down)) return {0, 1};
  return {};
}

bool IsPointer(const InputEvent& e) {
  return e.kind == InputEvent::Kind::PointerDown || e.kind == InputEvent::Kind::PointerUp ||
         e.kind == InputEvent::Kind::PointerMove || e.kind == InputEvent::Kind::Wheel;
}

bool SameEvent(const InputEvent& a, const InputEvent& b) {
  return a.kind == b.kind && a.position.x == b.position.x && a.position.y == b.position.y;
}

Rect ScreenRectOf(Node* node) {
  auto* rect = node ? node->GetComponent<Engine::RectTransform>() : nullptr;
  return rect ? rect->GetScreenRect() : Rect{};
}

bool ScreenWide(Rect r) {
  const Vec2 screen = Engine::Canvas::ScreenSize();
  return r.w * r.h > 0.6f * screen.x * screen.y;
}

Rect Union(Rect a, Rect b) {
  if (a.w <= 0 || a.h <= 0) return b;
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

// What the player sees drawn under `node` (not itself): the screen rects of its visible graphics,
// joined, leaving out screen-wide dims and invisible touch areas. Empty when nothing shows.
Rect VisibleContent(Node* node, Node* skip = nullptr) {
  std::vector<Engine::Graphic*> graphics;
  node->GetComponentsInChildren(graphics);
  const Rect screen{0, 0, Engine::Canvas::ScreenSize().x, Engine::Canvas::ScreenSize().y};
  Rect out;
  for (Engine::Graphic* g : graphics) {
    Node* n = g->GetNode();
    if (n == node || n == skip || dynamic_cast<Engine::RaycastArea*>(g) || !g->IsActiveAndEnabled() ||
        g->color.a < 0.05f)
      continue;
    const Rect r = ScreenRectOf(n).Intersect(screen);
    if (r.w < 2 || r.h < 2 || ScreenWide(r)) continue;
    out = Union(out, r);
  }
  return out;
}

// Where the ring shows a press goes. A button: round it. A screen-wide catcher (a tutorial's
// tap-anywhere panel, a dim that closes its popup) would put the ring outside the view, so it goes
// round what the catcher shows: its "Target" (what its step points at), else its own content (the
// bubble), else what its siblings show (the popup a dim closes); always inside the screen.
Rect RingRect(Node* focused, float margin) {
  const Rect own = ScreenRectOf(focused);
  const Vec2 size = Engine::Canvas::ScreenSize();
  Rect r = own;
  if (ScreenWide(own)) {
    Node* target = focused->Find("Target");
    r = target && target->ActiveInHierarchy() ? Union(VisibleContent(target), ScreenRectOf(target)) : Rect{};
    if (r.w <= 0) r = VisibleContent(focused);
    if (r.w <= 0 && focused->Parent()) r = VisibleContent(focused->Parent(), focused);
    if (r.w <= 0) r = {margin, margin, size.x - 4 * margin, size.y - 4 * margin};
  }
  r = {r.x - margin, r.y - margin, r.w + 2 * margin, r.h + 2 * margin};
  return r.Intersect({0, 0, size.x, size.y});
}

// The screen rect of a button a player can press now: active and interactable, its centre on the
// screen and the top-most thing a touch there would reach. Nothing when covered or off screen.
// A screen-wide catcher counts only when asked for (when nothing else can be pressed).
bool Reachable(Node* node, Rect& out, bool catcher = false) {
  if (!Pressable(node)) return false;
  auto* rect = node->GetComponent<Engine::RectTransform>();
  if (!rect) return false;
  const Rect r = rect->GetScreenRect();
  const Vec2 screen = Engine::Canvas::ScreenSize();
  const Vec2 c = Centre(r);
  const float m = KeyboardNav::kEdgeMargin;
  if (r.w < 2 || r.h < 2 || c.x < m || c.y < m || c.x > screen.x - m || c.y > screen.y - m) return false;
  // A screen-wide catcher (a backdrop that closes on a tap) is no button to walk to.
  if (!catcher && ScreenWide(r)) return false;
  Engine::Graphic* hit = Engine::UI::Raycast(c);
  Node* owner = nullptr;
  if (!hit || !Engine::UI::FindHandler(hit->GetNode(), &owner)) return false;
  if (owner != node) return false;
  out = r;
  return true;
}

// The board's running scene when the board takes touches now; null otherwise.
GameScene* PlayingScene() {
  GameScene* scene = GameScene::Instance;
  if (!scene || !scene->gameBoard || !scene->gameBoard->level || !Engine::Camera::Main()) return nullptr;
  if (!scene->AcceptsBoardInput()) return nullptr;
  // The tutorial's gift step waits for its button, not for a move.
  if (scene->guideControl &&
      scene->guideControl->NextAction().kind == Tilecraft::Game::Common::GuideAction::Kind::PressGiftButton)
    return nullptr;
  // A page of the host over the level (an advertisement) takes the touches.
  if (Engine::Runtime* rt = Engine::Runtime::Current()) {
    const std::vector<App::Screen> screens = App::VisibleScreens(*rt);
    if (!screens.empty() && screens.front().blocking && screens.front().root != &rt->SceneRoot()) return nullptr;
  }
  return scene;
}

}  // namespace

void KeyboardNav::Awake() {
  Node* node = GetNode();
  if (!node->GetComponent<Engine::RectTransform>()) node->AddComponent<Engine::RectTransform>();
  auto* canvas = node->GetComponent<Engine::Canvas>();
  if (!canvas) canvas = node->AddComponent<Engine::Canvas>();
  canvas->sortingOrder = kFrameSortingOrder;
  Node* frame = Engine::TemplateRegistry::Instance().Instantiate(kFrameTemplate, node);
  if (frame) {
    frame->SetActive(false);
    frame_ = frame;
  }
}

void KeyboardNav::Update() {
  Engine::Runtime* rt = Engine::Runtime::Current();
  if (!rt) return;
  const Engine::Input& in = rt->GetInput();
  // A replay drives the game with the recorded pointer events (the keys' own among them).
  if (!in.LiveInput()) {
    Hide();
    return;
  }
  NoteMouse(in);
  // One event a frame, as a finger makes them: a drag's move and release must not share a frame.
  if (!outbox_.empty()) {
    sent_.push_back(outbox_.front());
    rt->GetInput().Queue(outbox_.front());
    outbox_.pop_front();
  }
  const Vec2 dir = KeyDirection(in);
  const bool press = in.KeyPressed(Key::Enter) || in.KeyPressed(Key::Space);
  const bool anyKey = dir.x != 0 || dir.y != 0 || press;
  if (Tilecraft::Core::Transition::Running()) {
    if (frame_) frame_->SetActive(false);
    return;
  }
  GameScene* scene = PlayingScene();
  if (mode_ == Mode::Hidden) {
    // The first key only shows where the keyboard stands.
    if (!anyKey) return;
    mode_ = scene ? Mode::Board : Mode::Buttons;
    picked_ = -1;
    if (mode_ == Mode::Board)
      EnsureCursor(*scene->gameBoard);
    else
      focused_ = DefaultButton(Buttons());
  } else {
    const Mode wanted = scene ? Mode::Board : Mode::Buttons;
    if (wanted != mode_) {
      mode_ = wanted;
      picked_ = -1;
      focused_ = nullptr;
    }
    if (mode_ == Mode::Board)
      BoardKeys(in, *scene->gameBoard);
    else
      ButtonKeys(in);
  }
  PlaceFrame();
}

void KeyboardNav::NoteMouse(const Engine::Input& in) {
  for (const InputEvent& e : in.AppliedThisFrame()) {
    if (!IsPointer(e)) continue;
    if (!sent_.empty() && SameEvent(sent_.front(), e)) {
      sent_.pop_front();
      continue;
    }
    Hide();
  }
}

void KeyboardNav::Hide() {
  if (mode_ == Mode::Hidden) return;
  mode_ = Mode::Hidden;
  picked_ = -1;
  focused_ = nullptr;
  if (frame_) frame_->SetActive(false);
}

void KeyboardNav::Send(InputEvent e) { outbox_.push_back(e); }

void KeyboardNav::Tap(Vec2 p) {
  Send({InputEvent::Kind::PointerDown, p});
  Send({InputEvent::Kind::PointerUp, p});
}

bool KeyboardNav::EnsureCursor(GameBoard& board) {
  const int w = board.Width(), h = board.Height();
  if (board_.Get() == &board && cursor_ >= 0 && cursor_ < w * h) return true;
  board_ = &board;
  picked_ = -1;
  // Start in the middle; a hole there moves the cursor to the nearest cell that is not one.
  cursor_ = -1;
  int best = std::numeric_limits<int>::max();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = std::abs(2 * x - (w - 1)) + std::abs(2 * y - (h - 1));
      if (!board.IsHole(x, y) && d < best) {
        best = d;
        cursor_ = x + y * w;
      }
    }
  return cursor_ >= 0;
}

void KeyboardNav::BoardKeys(const Engine::Input& in, GameBoard& board) {
  if (!EnsureCursor(board)) return;
  const int w = board.Width();
  const Vec2 dir = KeyDirection(in);
  const bool press = in.KeyPressed(Key::Enter) || in.KeyPressed(Key::Space);
  auto* cam = Engine::Camera::Main();
  auto point = [&](int idx) { return cam->WorldToScreen(board.tilePositions[static_cast<size_t>(idx)]); };
  const int dx = static_cast<int>(dir.x), dy = static_cast<int>(dir.y);
  const int cx = cursor_ % w, cy = cursor_ / w;
  auto* scene = GameScene::Instance;
  const bool boosterMode = scene && scene->boosterMode;

  if ((dx || dy) && picked_ >= 0) {
    // The picked piece is dragged onto its neighbour; the board judges the swap as a touch's.
    const int tx = cx + dx, ty = cy + dy;
    if (board.InGrid(tx, ty)) {
      const Vec2 a = point(picked_), b = point(tx + ty * w);
      Send({InputEvent::Kind::PointerDown, a});
      Send({InputEvent::Kind::PointerMove, b});
      Send({InputEvent::Kind::PointerUp, b});
      picked_ = -1;
    }
    return;
  }
  if (dx || dy) {
    // The next cell that way that is not a hole.
    for (int x = cx + dx, y = cy + dy; board.InGrid(x, y); x += dx, y += dy)
      if (!board.IsHole(x, y)) {
        cursor_ = x + y * w;
        break;
      }
    return;
  }
  if (!press) return;
  // A tutorial step that asks for a tap anywhere takes Enter or Space as that tap.
  if (scene && scene->guideControl &&
      scene->guideControl->NextAction().kind == Tilecraft::Game::Common::GuideAction::Kind::TapScreen) {
    Tap(Engine::Canvas::ScreenSize() * 0.5f);
    return;
  }
  if (boosterMode) {
    // A booster takes one tap on its cell.
    Tap(point(cursor_));
  } else if (picked_ == cursor_) {
    // Picked and pressed again: a double tap (a special fires; a plain piece stays).
    Tap(point(cursor_));
    Tap(point(cursor_));
    picked_ = -1;
  } else if (board.GetTile(cursor_)) {
    picked_ = cursor_;
  }
}

void KeyboardNav::ButtonKeys(const Engine::Input& in) {
  const Vec2 dir = KeyDirection(in);
  const bool press = in.KeyPressed(Key::Enter) || in.KeyPressed(Key::Space);
  Node* focused = focused_.Get();
  Rect focusRect;
  if (focused && !Reachable(focused, focusRect)) {
    // A catcher keeps the focus only while it is all there is to press.
    const std::vector<Node*> now = Buttons();
    if (std::find(now.begin(), now.end(), focused) == now.end() || !Reachable(focused, focusRect, true))
      focused = nullptr;
  }
  if (!focused) {
    // The dialog with the focus went (or a new one covers it): the new screen's first choice.
    focused_ = nullptr;
    if (dir.x == 0 && dir.y == 0 && !press && --refocusWait_ > 0) return;
    refocusWait_ = kRefocusFrames;
    // A key that finds no focus only shows where the ring now stands.
    focused_ = DefaultButton(Buttons());
    return;
  }
  if (press) {
    Tap(Centre(focusRect));
    return;
  }
  if (dir.x == 0 && dir.y == 0) return;
  // Up and down go to the next row that way, to its button nearest across; left and right to
  // the nearest button within about 35 degrees, a step straight ahead beating one off to the side.
  const Vec2 from = Centre(focusRect);
  const std::vector<Node*> buttons = Buttons();
  struct Candidate {
    Node* node;
    float along, across;
  };
  std::vector<Candidate> ahead;
  for (Node* n : buttons) {
    if (n == focused) continue;
    const Vec2 d = Centre(ScreenRectOf(n)) - from;
    const float along = d.x * dir.x + d.y * dir.y;
    const float across = std::abs(d.x * dir.y - d.y * dir.x);
    if (along >= 1) ahead.push_back({n, along, across});
  }
  Node* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  if (dir.y != 0) {
    float nearestRow = std::numeric_limits<float>::max();
    for (const Candidate& c : ahead)
      if (c.along > kRowTolerance) nearestRow = std::min(nearestRow, c.along);
    for (const Candidate& c : ahead)
      if (c.along > kRowTolerance && c.along <= nearestRow + kRowTolerance && c.across < bestScore) {
        bestScore = c.across;
        best = c.node;
      }
  } else {
    for (const Candidate& c : ahead)
      if (c.across <= kConeSlope * c.along && c.along + 2 * c.across < bestScore) {
        bestScore = c.along + 2 * c.across;
        best = c.node;
      }
  }
  if (best) {
    focused_ = best;
  } else if (dir.y != 0) {
    // Nothing further up or down: the map scrolls that way (a wheel notch up shows what is above).
    Send({InputEvent::Kind::Wheel, {0, dir.y < 0 ? 1.f : -1.f}});
  }
}

std::vector<Node*> KeyboardNav::Buttons() const {
  std::vector<std::pair<Rect, Node*>> found;
  Engine::Runtime* rt = Engine::Runtime::Current();
  if (!rt) return {};
  std::vector<Engine::Button*> buttons;
  for (Node* root : {&rt->SceneRoot(), &rt->PersistentRoot()}) root->GetComponentsInChildren(buttons);
  for (Engine::Button* b : buttons) {
    Rect r;
    if (Reachable(b->GetNode(), r)) found.emplace_back(r, b->GetNode());
  }
  // Nothing but a screen-wide catcher (a tutorial's tap-anywhere panel): that is the one choice.
  if (found.empty())
    for (Engine::Button* b : buttons) {
      Rect r;
      if (Reachable(b->GetNode(), r, true)) found.emplace_back(r, b->GetNode());
    }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    const Vec2 ca = Centre(a.first), cb = Centre(b.first);
    if (std::abs(ca.y - cb.y) > kRowTolerance) return ca.y < cb.y;
    return ca.x < cb.x;
  });
  std::vector<Node*> out;
  out.reserve(found.size());
  for (auto& [r, n] : found) out.push_back(n);
  return out;
}

Node* KeyboardNav::DefaultButton(const std::vector<Node*>& buttons) const {
  if (buttons.empty()) return nullptr;
  // The choice the screen names first for the autopilot is what a player most likely wants.
  Engine::Runtime* rt = Engine::Runtime::Current();
  for (const Screen& s : VisibleScreens(*rt)) {
    if (const std::vector<std::string>* paths = Framework::AutopilotButtons::Find(s.name))
      for (const std::string& path : *paths) {
        if (path.starts_with("once:")) continue;  // the autopilot's one look around, not a likely choice
        Node* n = s.root->Find(path);
        if (n && std::find(buttons.begin(), buttons.end(), n) != buttons.end()) return n;
      }
    // What a dialog covers is not its choice.
    if (s.blocking) break;
  }
  return buttons.front();
}

void KeyboardNav::PlaceFrame() {
  if (mode_ == Mode::Board) {
    GameBoard* board = board_.Get();
    auto* cam = Engine::Camera::Main();
    if (!board || !cam || cursor_ < 0 || cursor_ >= board->CellCount()) {
      if (frame_) frame_->SetActive(false);
      return;
    }
    const int w = board->Width();
    const Vec2 c = cam->WorldToScreen(board->tilePositions[static_cast<size_t>(cursor_)]);
    // One cell: the distance to a neighbour's centre.
    const int neighbour = w > 1 ? (cursor_ % w + 1 < w ? cursor_ + 1 : cursor_ - 1)
                                : (cursor_ + w < board->CellCount() ? cursor_ + w : cursor_ - w);
    float cell = 0;
    if (neighbour >= 0 && neighbour < board->CellCount() && neighbour != cursor_) {
      const Vec2 n = cam->WorldToScreen(board->tilePositions[static_cast<size_t>(neighbour)]);
      cell = std::max(std::abs(n.x - c.x), std::abs(n.y - c.y));
    }
    if (cell <= 0) cell = 80;
    // A little over the cell, so the piece inside stays in full view.
    const float size = cell + 2 * kCellMargin;
    ShowFrame({c.x - size / 2, c.y - size / 2, size, size}, picked_ == cursor_ && picked_ >= 0);
    return;
  }
  Node* focused = focused_.Get();
  if (mode_ != Mode::Buttons || !focused || !focused->ActiveInHierarchy()) {
    if (frame_) frame_->SetActive(false);
    return;
  }
  ShowFrame(RingRect(focused, kRingMargin), false);
}

void KeyboardNav::ShowFrame(Rect screenRect, bool picked) {
  Node* frame = frame_.Get();
  auto* canvas = GetNode()->GetComponent<Engine::Canvas>();
  auto* rect = frame ? frame->GetComponent<Engine::RectTransform>() : nullptr;
  if (!rect || !canvas) return;
  // Screen pixels (y down) to the canvas's units (y up, from its lower-left corner).
  const float scale = canvas->ScaleFactor();
  const Vec2 centre = canvas->ScreenToCanvas(Centre(screenRect));
  rect->anchorMin = rect->anchorMax = {0, 0};
  rect->pivot = {0.5f, 0.5f};
  rect->anchoredPosition = centre;
  rect->sizeDelta = {screenRect.w / scale, screenRect.h / scale};
  frame->SetActive(true);
  if (Node* p = frame->Find("Picked")) p->SetActive(picked);
}

KeyboardNav* StartKeyboardNav(Engine::Runtime& rt) {
  if (Node* existing = rt.PersistentRoot().Find("KeyboardNav"))
    if (auto* nav = existing->GetComponent<KeyboardNav>()) return nav;
  // The screens' first choices, where the ring starts on each.
  Tilecraft::Game::Scenes::RegisterFlowAutopilotButtons();
  Node* node = rt.PersistentRoot().CreateChild("KeyboardNav");
  return node->AddComponent<KeyboardNav>();
}

}  // namespace App
