// The HUD's game-feel effects, drawn on the game scene's canvas above the board: the points of a
// match rising from its centre, copies of goal pieces flying to their goal icon, and the pulse of
// the moves or seconds counter when little is left. They only show what happened: nothing here
// touches the play. Each effect is a fixed pool of nodes made once and animated in Update (no
// tweens), so a move allocates nothing. Reduce motion (settings) keeps them still: numbers fade
// where they appear, pieces go straight, the counter only changes colour.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Weak.h"

namespace Engine {
class Image;
class Text;
class RectTransform;
class Sprite;
}  // namespace Engine

namespace Tilecraft::Game::UI {

class GoalUiElement;

// The look of the rising score numbers (template "UI/Parts/ScorePopup"): the Text on the
// template's root sets font, size and outline; this sets the colour per candy colour.
class ScorePopupStyle : public Engine::Behaviour {
 public:
  std::array<Engine::Color, 6> colors;  // by CandyColor
  Engine::Color neutral = Engine::Color::White();

  ScorePopupStyle();
  // A CandyColor value, or anything else for the neutral colour (boosters, blocks).
  Engine::Color ColorFor(int candyColor) const;
  void ReadTemplate(const nlohmann::json& fields);
};

class HudEffects : public Engine::Behaviour {
 public:
  static constexpr int kPopupCount = 10;
  static constexpr int kFlightCount = 12;
  static constexpr float kPopupSeconds = 0.8f;
  static constexpr float kFlightSeconds = 0.6f;
  static constexpr float kReducedFlightSeconds = 0.35f;
  static constexpr float kPopupRise = 90;         // canvas units over the popup's life
  static constexpr float kFlightStagger = 0.05f;  // between pieces that leave in one frame

  struct Popup {
    Engine::Node* node = nullptr;
    Engine::RectTransform* rect = nullptr;
    Engine::Text* text = nullptr;
    Engine::Color color;
    Engine::Vec2 start;
    float age = 0;
    bool busy = false;
  };
  struct Flight {
    Engine::Node* node = nullptr;
    Engine::RectTransform* rect = nullptr;
    Engine::Image* image = nullptr;
    Engine::Vec2 from, control, to;
    Engine::Weak<Engine::Node> target;  // the goal icon's picture, popped on landing
    float age = 0, seconds = kFlightSeconds;
    bool busy = false;
  };

  std::string popupTemplate = "UI/Parts/ScorePopup";
  // Landings so far (tests and the contact sheet count them).
  int landings = 0;

  // The canvas point (the HUD canvas's units, origin lower left) of a world position.
  static Engine::Vec2 WorldToCanvas(Engine::Vec3 world, const Engine::Node& canvasNode);
  // The centre of a UI node in canvas units.
  static Engine::Vec2 CanvasCentre(const Engine::Node& node);

  // A number rising from the canvas point; reuses the oldest when all are showing.
  void ShowScore(int points, Engine::Vec2 at, int candyColor);
  // A copy of the icon's picture flying from the canvas point to the icon; false (nothing shown)
  // when every flight is in the air.
  bool Fly(Engine::Vec2 from, GoalUiElement& icon);
  // Lands every flight and ends every popup at once (the level ended or restarts).
  void Clear();

  int ActivePopups() const;
  int ActiveFlights() const;
  const std::array<Popup, kPopupCount>& Popups() const { return popups_; }
  const std::array<Flight, kFlightCount>& Flights() const { return flights_; }

  void Awake() override;
  void Update() override;

 private:
  void Build();
  void StepPopup(Popup& p, float dt, bool reduced);
  void StepFlight(Flight& f, float dt, bool reduced);
  void Land(Flight& f);
  std::array<Popup, kPopupCount> popups_{};
  std::array<Flight, kFlightCount> flights_{};
  ScorePopupStyle* style_ = nullptr;
  int64_t lastFlightFrame_ = -1;
  int sameFrame_ = 0;
  bool built_ = false;
};

// The warning pulse of the moves or seconds counter: while the limit left is at or below its
// threshold (and above 0) the counter swells and warms in a loop; it stops at the level's end.
// A component of the counter's badge; its fields come from the game scene's template.
class LimitPulse : public Engine::Behaviour {
 public:
  int movesThreshold = 5;
  int secondsThreshold = 10;
  Engine::Color warmColor{1.0f, 0.42f, 0.18f, 1};
  float period = 0.6f;  // seconds per pulse
  float swell = 0.18f;  // extra scale at the top of a pulse
  Engine::Text* label = nullptr;

  // The limit left (moves, or seconds on a time level); starts or stops the pulse.
  void SetLeft(int left, bool seconds);
  // The level ended: the pulse stops until Resume (more moves bought).
  void Stop();
  void Resume() { ended_ = false; }
  bool Pulsing() const { return pulsing_; }

  void ReadTemplate(const nlohmann::json& fields);
  void Awake() override;
  void Update() override;

 private:
  void Rest();
  Engine::Vec3 baseScale_{1, 1, 1};
  Engine::Color baseColor_ = Engine::Color::White();
  float phase_ = 0;
  bool pulsing_ = false, ended_ = false;
};

}  // namespace Tilecraft::Game::UI
