/*
 * Start stores the camera's size and the node's x, and Adapter computes from those stored values,
 * so repeated calls after a resize do not add up. Screens up to 16:9 get the start values back;
 * taller ones get a larger size, and the background is scaled by the same growth.
 */
#include "framework/CameraAdapter.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/Device.h"

namespace Common::GameCore {
namespace {
constexpr double kPi = 3.14159265358979323846;
double Rad(double deg) { return deg * kPi / 180.0; }
double Deg(double rad) { return rad * 180.0 / kPi; }
}  // namespace

float CameraAdapter::camFieldOfView() const { return _camera ? _camera->orthographicSize : 0; }
void CameraAdapter::SetCamFieldOfView(float value) {
  if (_camera) _camera->orthographicSize = value;
}

float CameraAdapter::AdaptedValue(float startValue, float screenWidth, float screenHeight) {
  if (screenWidth <= 0) return startValue;
  double r = static_cast<double>(screenHeight) / screenWidth;
  if (r <= 16.0 / 9.0 + 1e-6) return startValue;
  // The horizontal angle the start value gives on a 9:16 portrait screen, kept on this one.
  double h = 2 * std::atan(std::tan(Rad(startValue) / 2) * 9.0 / 16.0);
  // Start value 60 on a 1000x2000 screen: tan(30°) * 9/16 * 2 is about 0.65, which gives about 66.
  return static_cast<float>(Deg(2 * std::atan(std::tan(h / 2) * r)));
}

void CameraAdapter::Start() {
  _camera = GetNode()->GetComponent<Engine::Camera>();
  fieldOfView = camFieldOfView();
  positionX = GetNode()->localPosition.x;
  Adapter();
}

void CameraAdapter::Adapter() {
  if (!_camera) return;
  Engine::Vec2 screen = Engine::Device::ScreenSize();
  float v = AdaptedValue(fieldOfView, screen.x, screen.y);
  Engine::Node* n = GetNode();
  // AdaptedValue returns its input untouched when no change is needed, so this exact float
  // comparison works.
  if (v != fieldOfView) {
    SetCamFieldOfView(v);
    if (isFixX)
      n->localPosition.x = static_cast<float>(positionX * std::tan(Rad(fieldOfView) / 2) / std::tan(Rad(v) / 2));
  } else {
    SetCamFieldOfView(fieldOfView);
    n->localPosition.x = positionX;
  }
  if (Engine::Node* bg = background.Get(); bg && fieldOfView != 0) {
    float s = camFieldOfView() / fieldOfView;
    bg->localScale = {s, s, s};
  }
}

}  // namespace Common::GameCore
