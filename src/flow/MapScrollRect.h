// The map's scrolling: a vertical scroll view over a tall content rect. The player drags it with
// the mouse (a press that moves more than a few pixels becomes a drag and presses no button) and
// it glides on after the release, slowing down; the wheel pushes it the same way. It stops hard at
// both ends. What stands on the strips of the content far off screen is switched off, so a frame
// draws little beyond what can be seen.
//
// Layout it relies on: the content is anchored at the view's centre with its pivot at its bottom
// edge, so its anchored y is the position of the map's foot relative to the middle of the view.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/Node.h"

namespace Engine {
class RectTransform;
}

namespace Tilecraft::Game::Scenes {

class MapScrollRect : public Engine::Behaviour {
 public:
  std::string contentPath = "Content";  // the scrolled child, by path under the view
  bool vertical = true;                 // scrolling allowed (the map turns it on once the avatar stands)
  float decelerationRate = 0.135f;      // speed kept after one second of gliding
  float wheelStep = 220;                // canvas units one wheel notch scrolls
  float dragThreshold = 12;             // screen units a press moves before it is a drag

  void ReadTemplate(const nlohmann::json& fields);
  void Awake() override;
  void Update() override;

  Engine::RectTransform* Content() const { return content_; }
  // The lowest and highest anchored y of the content: the top of the map and its foot in view.
  float MinY() const;
  float MaxY() const;
  float Position() const;
  // Moves the content (clamped) and stops any glide.
  void SetPosition(float y);
  float Velocity() const { return velocity_; }
  bool Dragging() const { return dragging_; }
  // Switches the buttons of the content's strips on near the view and off elsewhere.
  void UpdateVisibleStrips();

 private:
  bool PressIsOnMap(Engine::Vec2 screen) const;
  void Move(float dy);

  Engine::RectTransform* view_ = nullptr;
  Engine::RectTransform* content_ = nullptr;
  bool pressed_ = false, dragging_ = false;
  Engine::Vec2 pressAt_, last_;
  float velocity_ = 0;  // canvas units per second, + moves the content up (towards the map's foot)
};

}  // namespace Tilecraft::Game::Scenes
