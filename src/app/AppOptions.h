// The game's command line, parsed once at start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace App {

struct AppOptions {
  std::string profileDir;  // where player data lives; empty = $XDG_DATA_HOME/brightvale
  std::string lang;        // device language override ("en", "de", ...)
  int windowWidth = 450, windowHeight = 800;
  bool windowGiven = false;      // --window: this size for this run, the remembered one untouched
  bool fullscreen = false;       // --fullscreen: start borderless fullscreen
  std::optional<uint64_t> seed;  // the shared random generator's seed
  bool headless = false;         // no window, virtual clock
  int64_t frames = -1;           // stop after this many frames
  double seconds = -1;           // stop after this many seconds of game clock
  std::string screenshot;        // PNG of the last frame before exit
  bool stats = false;            // print frame statistics at exit
  bool softwareRenderer = false;
  std::string renderer = "auto";  // auto, gl or software (--software is software)
  // Levels.
  int level = 0;                        // open this level directly
  std::string levelFile;                // open a level file from anywhere
  std::string record, replay;           // input recording / replay files
  std::string startBooster;             // a start booster for the level
  bool gallery = false;                 // the view gallery
  bool daily = false;                   // the check-in calendar over the title (testers)
  bool map = false;                     // open the level map directly
  bool autopilot = false;               // the bot plays the whole game through its screens
  std::string autopilotHand = "touch";  // touch or gamepad: how the bot presses
  bool editor = false;                  // the level editor
  std::string editorFile;               // the file it edits (empty: level.json)
  // Host and services.
  std::string abFile, ads = "normal", giftcard;
  std::string servicesUrl;
  std::string logLevel;  // empty: info
  std::string view;      // a reward view opened over the first scene
};

// Parses argv; on --help or an error prints and sets exitCode (>= 0 means: exit now with it).
AppOptions ParseOptions(int argc, char** argv, int& exitCode);

}  // namespace App
