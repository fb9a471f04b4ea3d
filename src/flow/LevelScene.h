// The level map: the scene the game enters after loading and returns to after every level. It is
// built from the template "Scenes/LevelScene" (the scrolling map with one button per level, the
// top bar's place and the settings button); on start it shows every button for the stored
// progress, places the avatar on the newest level (walking it there when a level was just
// unlocked), scrolls to the last played level and opens the next dialog of the flow by itself.
//
// The dialogs of the level flow are reached through one function each (OpenReadyDialog,
// OpenRetryDialog, OpenBuyLivesDialog), so each dialog plugs in at one place.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Node.h"

namespace Engine {
class Runtime;
class TemplateRegistry;
}  // namespace Engine

namespace Tilecraft::Game::Scenes {

class LevelAvatar;
class LevelButton;
class MapScrollRect;

class LevelScene : public Engine::Behaviour {
 public:
  // The highest level the map leads to.
  // The highest level the map leads to (the game opens no level above it).
  static constexpr int kLastLevel = 96;
  // Seconds before the avatar walks, and the walk itself.
  static constexpr float kWalkDelay = 0.5f;
  static constexpr float kWalkSeconds = 0.8f;
  // Audio table id of the map's music.
  static constexpr int kMusicId = 2;

  // The map scene while one exists (set when it is created, cleared when it goes).
  static LevelScene* Instance;

  // From the template: paths under the scene root, and the avatar's template.
  std::string scrollRectPath = "Map/Viewport";
  std::string scrollViewPath = "Map/Viewport/Content";
  std::string avatarTemplate = "UI/Map/LevelAvatar";
  MapScrollRect* scrollRect = nullptr;
  Engine::Node* scrollView = nullptr;
  LevelAvatar* avatar = nullptr;
  std::vector<LevelButton*> buttons;  // in level order

  // What the dialogs of the flow do when the map opens them. Unset, the level start dialog starts
  // the level at once, the retry dialog and the lives shop only log.
  struct Dialogs {
    std::function<void(int level)> ready;
    std::function<void(int level)> retry;
    std::function<void()> buyLives;
    std::function<void(int level)> startLevel;  // the scene change into the game
  };
  static Dialogs& DialogHooks();
  // Registers the current level's button as the map's choice for the autopilot.
  void TeachAutopilot(Engine::Node* levelButton);

  void ReadTemplate(const nlohmann::json& fields);
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  // Scrolls so the given node (under the content) comes to the middle of the view, only ever
  // towards the top of the map: the content's anchor becomes c - t (c: the content's origin, t: the
  // node, both in the view's space) when that is lower than it is now.
  void SetScrollViewPos(Engine::Node* position);
  // The button of a level; for a level with no button, the last one (null when the map has none).
  LevelButton* ButtonFor(int level) const;
  // A button's place in the content (its origin relative to the content's pivot).
  Engine::Vec2 ContentPosition(const Engine::Node* node) const;

  // The flow's dialogs (see Dialogs).
  void OpenReadyDialog(int level);
  // The start dialog that follows a win: opened at once, or once the dialogs open on the map
  // (the daily calendar, a reward) are closed.
  void OpenNextLevelDialog(int level);
  void OpenRetryDialog(int level);
  void OpenBuyLivesDialog();
  // The map's dialog after a level: at once, or once the check-in calendar the top bar offered
  // has been closed.
  void AfterTheCalendar(std::function<void()> open);
  // Starts a level: the selected level is remembered and the game scene loads.
  static void StartLevel(int level);

  // The settings button; the spin-wheel handler (no button of this map calls it).
  void OnSettingsButtonPressed();
  void OnSpinWheelButtonPressed();

  // Scene popups: a darkening panel and the popup over the map. ClosePopup takes both away. The
  // top bar (drawn above the scene) steps aside while one is open, so nothing covers the popup.
  Engine::Node* OpenPopup(const std::string& path);
  void ClosePopup(Engine::Node* popup);
  bool HasOpenPopup() const { return !popups_.empty(); }

 private:
  void PlaceAvatar(Engine::Vec2 at);
  void OnFocus(bool focused);
  static void RefreshUserInfo();
  static void ShowTopBar(bool shown);

  struct OpenPopupEntry {
    Engine::Weak<Engine::Node> popup, panel;
  };
  std::vector<OpenPopupEntry> popups_;
  int focusListener_ = 0;
};

// Registers the map's template components (LevelScene, LevelButton, LevelAvatar, MapScrollRect,
// SettingsPopup). Call once at start, before the first map is built.
void RegisterMapComponents(Engine::TemplateRegistry& registry);
// Builds the map scene under root from its template; false (logged) when the template is missing.
bool BuildLevelScene(Engine::Node& root);

}  // namespace Tilecraft::Game::Scenes
