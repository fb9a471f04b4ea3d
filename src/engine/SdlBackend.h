// The SDL2 window: a resizable "Brightvale" window showing the 720 x 1280 logical screen
// letterboxed at 9:16, drawn with SDL_Renderer (SDL_RenderGeometry for turned, scaled, tinted
// quads; linear filtering). SVG sprites are rasterised at the real pixel size they are drawn at
// and kept per size bucket; text lines are rendered once per content and reused.
//
// Input: the mouse is the touch (converted to logical screen pixels), Escape / AC Back = Key::Back,
// F3 toggles the frame-statistics panel, F11 borderless fullscreen, arrows, Enter, Space; closing
// the window asks the runtime to quit. ScreenSize() is the logical screen, so game code never sees
// the window scale. On a high-density screen the window asks for its full pixel count (drawable
// bigger than the window's points) and draws text and SVG art at that size.
//
// Gamepads (SDL's game-controller API, with SDL's built-in mappings and any given in
// SDL_GAMECONTROLLERCONFIG or SDL_GAMECONTROLLERCONFIG_FILE): plugged in and out at any time; the
// d-pad and the left stick are the arrow keys, A Enter, B (and Back) the back key, Start Pause.
//
// Idle: a frame whose draw list equals the one shown presents nothing; a minimised or hidden window
// draws nothing at all; WaitForEvents lets the program's loop sleep until input comes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Backend.h"
#include "engine/Math.h"

namespace Engine {

struct SdlBackendOptions {
  int width = 450, height = 800;  // window size in real pixels
  Vec2 logicalSize{720, 1280};
  std::string title = "Brightvale";
  bool softwareRenderer = false;  // pin the software renderer (byte-identical golden screenshots)
  bool vsync = true;              // otherwise a frame limiter at the target frame rate
  bool hidden = false;            // no visible window (screenshots only)
  bool resizable = true;
  bool fullscreen = false;  // borderless fullscreen on the window's display
  // Fit the window to the display when it is too tall for it (keeping 9:16); a size the player
  // chose is kept as it is.
  bool fitToDisplay = false;
  // Rasterised SVGs are kept here by content hash and size (the first run fills it, later runs
  // load the pixels instead of rasterising). Empty: no cache.
  std::string rasterCacheDir;
};

class SdlBackend final : public IBackend {
 public:
  // Opens the window; null (and a logged reason) when SDL or the renderer cannot start.
  static std::unique_ptr<SdlBackend> Create(const SdlBackendOptions& options = {});
  // A GPU the OpenGL driver can use (a DRM render node or card, or the NVIDIA device).
  static bool GraphicsDevicePresent();
  ~SdlBackend() override;

  bool IsHeadless() const override { return false; }
  void PollEvents(Runtime& rt) override;
  void Render(Runtime& rt) override;
  Vec2 ScreenSize() const override;
  // Draws the current scene again, reads the pixels back before presenting, saves a PNG of the
  // whole window. False (and a logged reason) on failure.
  bool Screenshot(const std::string& path) override;
  PresentCost LastPresentCost() const override;

  // Real window pixels, the letterboxed viewport in them, and real pixels per logical pixel.
  Vec2 WindowPixelSize() const;
  Rect Viewport() const;
  float PixelScale() const;
  // Window pixel <-> logical screen pixel.
  Vec2 WindowToLogical(Vec2 window) const;
  Vec2 LogicalToWindow(Vec2 logical) const;
  const char* RendererName() const;

  // Resizes the window (as the user dragging its border would); the viewport follows.
  void SetWindowSize(int width, int height);
  // Borderless fullscreen on and off (F11 toggles it too); the windowed size comes back after it.
  void SetFullscreen(bool fullscreen);
  bool Fullscreen() const;
  // The size of the window when not fullscreen, in window points (what the player chose).
  Vec2 WindowedSize() const;
  // Minimised or hidden: nobody sees the window, and frames draw nothing.
  bool Minimized() const;
  // SDL's id of the window (what its window events name).
  uint32_t WindowId() const;
  // Sleeps until a window event or input arrives, at most `seconds`; true when one is waiting.
  bool WaitForEvents(double seconds) override;
  // Posts a controller button press and release to SDL's event queue (a synthetic gamepad).
  void PushGamepad(Runtime& rt, PadButton button) override;
  // Gamepads open now.
  int GamepadCount() const;

  bool StatsVisible() const;
  void SetStatsVisible(bool visible);

  struct Impl;

 private:
  explicit SdlBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
