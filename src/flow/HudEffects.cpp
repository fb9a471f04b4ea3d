/*
 * Animates the HUD's floating score numbers, the goal pieces flying to their icons, and the
 * warning beat of the moves or seconds counter. Score numbers and flights live in fixed pools that
 * are built once and reused: ShowScore and Fly claim a slot, Update ages the busy ones, and a
 * finished slot hides its node and becomes free. LimitPulse is independent of the pools; SetLeft
 * decides whether it beats and Update draws the beat. The reduced-motion setting is read as the
 * effects run and swaps movement for plainer variants.
 */
#include "flow/HudEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/ProceduralAnimation.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Template.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "flow/GameUi.h"
#include "framework/Settings.h"

namespace Tilecraft::Game::UI {
namespace {

using namespace Engine;

// The position in this list is the candy colour's index, so 0 is Blue and 5 is Yellow; colors may
// not hold more entries than there are names here.
constexpr const char* kColorFields[6] = {"Blue", "Green", "Orange", "Purple", "Red", "Yellow"};
constexpr float kPi = 3.14159265358979f;

bool ReducedMotion() { return ::Common::GameCore::Motion::Reduced(); }

// Without a runtime no time passes, so the effects stand still.
float Dt() {
  Runtime* rt = Runtime::Current();
  return rt ? rt->Time().deltaTime : 0.f;
}

// Quadratic curve: t = 0 gives a, t = 1 gives b, and t = 0.5 gives a/4 + c/2 + b/4, so the curve
// is pulled towards c without touching it.
Vec2 Bezier(Vec2 a, Vec2 c, Vec2 b, float t) {
  const float u = 1 - t;
  return a * (u * u) + c * (2 * u * t) + b * (t * t);
}

// A node anchored at its parent's lower-left corner, so its anchored position is a canvas point.
RectTransform* AnchorLowerLeft(Node& node) {
  auto* rt = node.GetComponent<RectTransform>();
  if (!rt) rt = node.AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->pivot = {0.5f, 0.5f};
  return rt;
}

}  // namespace

// --- ScorePopupStyle ---

ScorePopupStyle::ScorePopupStyle() { colors.fill(Color::White()); }

// An index outside the table, such as -1, gets the neutral colour.
Color ScorePopupStyle::ColorFor(int candyColor) const {
  return candyColor >= 0 && candyColor < static_cast<int>(colors.size()) ? colors[candyColor] : neutral;
}

void ScorePopupStyle::ReadTemplate(const nlohmann::json& fields) {
  for (size_t i = 0; i < colors.size(); ++i) TemplateFields::Read(fields, kColorFields[i], colors[i]);
  TemplateFields::Read(fields, "neutral", neutral);
}

// --- HudEffects ---

Vec2 HudEffects::WorldToCanvas(Vec3 world, const Node& canvasNode) {
  // With no main camera or no canvas the result is the canvas origin, which callers cannot tell
  // from a real point there.
  Camera* cam = Camera::Main();
  const auto* canvas = canvasNode.GetComponent<Canvas>();
  if (!cam || !canvas) return {};
  return canvas->ScreenToCanvas(cam->WorldToScreen(world));
}

Vec2 HudEffects::CanvasCentre(const Node& node) {
  const auto* rt = node.GetComponent<RectTransform>();
  if (!rt) return {};
  const Rect r = rt->GetWorldRect();
  return {r.x + r.w / 2, r.y + r.h / 2};
}

void HudEffects::Awake() { Build(); }

// Runs once; ShowScore and Fly call it too, so they work even before Awake. Flights are created
// before popups, which puts the numbers later among the siblings and so on top.
void HudEffects::Build() {
  if (built_) return;
  built_ = true;
  Node& layer = *GetNode();
  for (size_t i = 0; i < flights_.size(); ++i) {
    Flight& f = flights_[i];
    f.node = layer.CreateChild("GoalFlight");
    f.rect = AnchorLowerLeft(*f.node);
    f.image = f.node->AddComponent<Image>();
    // Effects must not catch touches meant for what lies beneath them.
    f.image->raycastTarget = false;
    f.node->SetActive(false);
  }
  for (size_t i = 0; i < popups_.size(); ++i) {
    Popup& p = popups_[i];
    p.node = Resources::LoadTemplate(popupTemplate, &layer);
    if (!p.node) {
      // Without its template the number still shows, in the text's defaults.
      p.node = layer.CreateChild("ScorePopup");
      p.node->AddComponent<Text>();
    }
    p.rect = AnchorLowerLeft(*p.node);
    p.text = p.node->GetComponent<Text>();
    if (!p.text) p.text = p.node->AddComponent<Text>();
    p.text->raycastTarget = false;
    // The first popup that carries a style supplies it for the whole pool.
    if (!style_) style_ = p.node->GetComponent<ScorePopupStyle>();
    p.node->SetActive(false);
  }
}

void HudEffects::ShowScore(int points, Vec2 at, int candyColor) {
  Build();
  Popup* slot = nullptr;
  // The first free slot wins, even after a busy one was noted. With all busy at ages 0.1, 0.4 and
  // 0.3, the second is reused.
  for (Popup& p : popups_) {
    if (!p.busy) {
      slot = &p;
      break;
    }
    if (!slot || p.age > slot->age) slot = &p;  // all showing: the oldest goes first
  }
  if (!slot || !slot->text) return;
  // Room for any int: the longest text, "+-2147483648", takes 12 characters and the terminator.
  char digits[16];
  std::snprintf(digits, sizeof digits, "+%d", points);
  slot->text->text = digits;
  slot->color = style_ ? style_->ColorFor(candyColor) : Color::White();
  slot->start = at;
  slot->age = 0;
  slot->busy = true;
  slot->node->SetActive(true);
  slot->node->SetAsLastSibling();  // the newest number on top
  // A step of zero time places and colours the number at once, so a reused slot does not show its
  // last position.
  StepPopup(*slot, 0, ReducedMotion());
}

// Returns false when the icon has no image or every flight is busy. Unlike ShowScore, it does not
// cut a running effect short to make room.
bool HudEffects::Fly(Vec2 from, GoalUiElement& icon) {
  Build();
  if (!icon.image) return false;
  for (Flight& f : flights_) {
    if (f.busy) continue;
    const bool reduced = ReducedMotion();
    f.from = from;
    f.to = CanvasCentre(*icon.image->GetNode());
    // The arc bends to the side away from the screen's middle, like a thrown piece.
    const Vec2 d = f.to - f.from;
    const float side = f.from.x < f.to.x ? -1.f : 1.f;
    // From (100, 800) to (300, 1000) the midpoint is (200, 900); side is -1 and the height
    // difference 200, so the control point moves by (-70, 30) to (130, 930).
    f.control = f.from + d * 0.5f + Vec2{side * std::abs(d.y) * 0.35f, std::abs(d.y) * 0.15f};
    // Held weakly because the icon may be destroyed mid-flight. The end point was copied above, so
    // the flight does not follow an icon that moves.
    f.target = Weak<Node>(icon.image->GetNode());
    f.image->sprite = icon.image->sprite;
    // The icon's size as drawn (its own rect sits in scaled parents).
    const auto* iconRect = icon.image->GetNode()->GetComponent<RectTransform>();
    const Rect drawn = iconRect ? iconRect->GetWorldRect() : Rect{0, 0, 80, 80};
    f.rect->sizeDelta = {drawn.w, drawn.h};
    f.seconds = reduced ? kReducedFlightSeconds : kFlightSeconds;
    // Pieces of one explosion leave one after another rather than as one clump.
    const int64_t frame = Runtime::Current() ? Runtime::Current()->Time().frameCount : 0;
    sameFrame_ = frame == lastFlightFrame_ ? sameFrame_ + 1 : 0;
    lastFlightFrame_ = frame;
    // A negative age is a waiting time: the third flight of a frame starts at minus two staggers.
    // The cap of 6 makes the eighth and later ones leave together with the seventh.
    f.age = -kFlightStagger * static_cast<float>(std::min(sameFrame_, 6));
    f.busy = true;
    f.node->SetActive(true);
    StepFlight(f, 0, reduced);
    return true;
  }
  return false;
}

// Running flights are landed, so they still count and bounce their icons; the numbers just vanish.
void HudEffects::Clear() {
  for (Flight& f : flights_)
    if (f.busy) Land(f);
  for (Popup& p : popups_) {
    p.busy = false;
    if (p.node) p.node->SetActive(false);
  }
}

int HudEffects::ActivePopups() const {
  int n = 0;
  for (const Popup& p : popups_) n += p.busy ? 1 : 0;
  return n;
}

int HudEffects::ActiveFlights() const {
  int n = 0;
  for (const Flight& f : flights_) n += f.busy ? 1 : 0;
  return n;
}

void HudEffects::Update() {
  const float dt = Dt();
  const bool reduced = ReducedMotion();
  for (Popup& p : popups_)
    if (p.busy) StepPopup(p, dt, reduced);
  for (Flight& f : flights_)
    if (f.busy) StepFlight(f, dt, reduced);
}

void HudEffects::StepPopup(Popup& p, float dt, bool reduced) {
  p.age += dt;
  const float t = std::min(p.age / kPopupSeconds, 1.f);
  if (t >= 1) {
    p.busy = false;
    p.node->SetActive(false);
    return;
  }
  // Rises quickly and slows; stays solid for the first half, then fades. Reduced: only the fade.
  const float rise = reduced ? 0.f : kPopupRise * Evaluate(Ease::OutCubic, t);
  p.rect->anchoredPosition = p.start + Vec2{0, rise};
  // Pops from 0.7 to full size within the first fifth of the life, overshooting slightly on the
  // way.
  const float grow = reduced || t > 0.2f ? 1.f : 0.7f + 0.3f * Evaluate(Ease::OutBack, t / 0.2f);
  p.node->localScale = {grow, grow, 1};
  Color c = p.color;
  // At t = 0.75 the fade is halfway through its time, InQuad gives 0.25, and the colour keeps 75%
  // of its own alpha.
  c.a *= t < 0.5f ? 1.f : 1.f - Evaluate(Ease::InQuad, (t - 0.5f) / 0.5f);
  p.text->color = c;
}

void HudEffects::StepFlight(Flight& f, float dt, bool reduced) {
  f.age += dt;
  // The clamp holds a staggered flight, whose age is still negative, at its starting point.
  const float t = std::clamp(f.age / f.seconds, 0.f, 1.f);
  if (t >= 1) {
    Land(f);
    return;
  }
  // Speeds up into the icon, shrinking from a little larger than the icon to its size.
  const float u = Evaluate(Ease::InQuad, t);
  f.rect->anchoredPosition = reduced ? f.from + (f.to - f.from) * u : Bezier(f.from, f.control, f.to, u);
  // The scale starts at 1.25, is 1.275 at half time and reaches 1 at the end, so the piece matches
  // the icon when it lands.
  const float s = reduced ? 1.f : 1.25f - 0.25f * t + 0.15f * std::sin(kPi * t);
  f.node->localScale = {s, s, 1};
}

void HudEffects::Land(Flight& f) {
  f.busy = false;
  f.node->SetActive(false);
  ++landings;
  // A destroyed or hidden icon gets no bounce, but the landing has already been counted.
  if (Node* icon = f.target.Get(); icon && icon->ActiveInHierarchy()) {
    auto* anim = icon->GetComponent<ProceduralAnimation>();
    if (!anim) anim = icon->AddComponent<ProceduralAnimation>();
    anim->Play("GoalAchieved");
  }
  f.target = {};
}

// --- LimitPulse ---

void LimitPulse::ReadTemplate(const nlohmann::json& fields) {
  TemplateFields::Read(fields, "movesThreshold", movesThreshold);
  TemplateFields::Read(fields, "secondsThreshold", secondsThreshold);
  TemplateFields::Read(fields, "warmColor", warmColor);
  TemplateFields::Read(fields, "period", period);
  TemplateFields::Read(fields, "swell", swell);
}

// Remembers the resting look that Rest restores, so it has to run before the first beat changes
// scale or colour.
void LimitPulse::Awake() {
  baseScale_ = GetNode()->localScale;
  if (!label) label = GetNode()->GetComponentInChildren<Text>();
  if (label) baseColor_ = label->color;
}

void LimitPulse::SetLeft(int left, bool seconds) {
  const int threshold = seconds ? secondsThreshold : movesThreshold;
  const bool warn = !ended_ && left > 0 && left <= threshold;
  // An unchanged state returns early, so the beat runs on smoothly while the count drops. With a
  // threshold of 5, the pulse starts at 5, continues through 4 to 1 and stops at 0.
  if (warn == pulsing_) return;
  pulsing_ = warn;
  phase_ = 0;
  if (!warn) Rest();
}

// The ended_ flag keeps later SetLeft calls from starting the pulse again while it is set.
void LimitPulse::Stop() {
  ended_ = true;
  if (pulsing_) {
    pulsing_ = false;
    Rest();
  }
}

void LimitPulse::Rest() {
  GetNode()->localScale = baseScale_;
  if (label) label->color = baseColor_;
}

void LimitPulse::Update() {
  // A period of 0 or less turns the beat off and keeps the division below valid.
  if (!pulsing_ || period <= 0) return;
  phase_ = std::fmod(phase_ + Dt() / period, 1.f);
  // The beat runs from 0 at phase 0 through 0.5 at a quarter to 1 at half, then back, so the wrap
  // of the phase shows no jump.
  const float beat = 0.5f - 0.5f * std::cos(2 * kPi * phase_);
  // Reduce motion: the colour carries the warning alone.
  const float s = ReducedMotion() ? 1.f : 1 + swell * beat;
  GetNode()->localScale = {baseScale_.x * s, baseScale_.y * s, baseScale_.z};
  if (label) {
    // The weight stays between 0.35 and 1, so the label is tinted throughout the warning, even at
    // the low point of the beat. The base alpha is kept.
    const float w = 0.35f + 0.65f * beat;
    label->color = {baseColor_.r + (warmColor.r - baseColor_.r) * w, baseColor_.g + (warmColor.g - baseColor_.g) * w,
                    baseColor_.b + (warmColor.b - baseColor_.b) * w, baseColor_.a};
  }
}

}  // namespace Tilecraft::Game::UI
