// What the autopilot presses on each screen: the buttons a player would choose (play, continue,
// next, close), by node path, per screen. A screen is named by its view class ("WinDialog"), its
// scene popup's root node ("ExitGamePopup") or its scene ("LevelScene"); paths are relative to
// that root. The first path that names an active, pressable button is pressed. A screen
// registered with no paths is waited out (a banner that closes itself, a top bar). Every screen
// registers its own entry where it is built (docs/autopilot.md). A path written "once:PATH" is
// pressed at most once a run (a side road worth one visit, such as the host's pages); a screen
// left with only spent or unpressable once-paths counts as having none.
//
//   AutopilotButtons::Register("WinDialog", {"Panel/btn_next"});
#pragma once

#include <string>
#include <vector>

namespace Framework {

class AutopilotButtons {
 public:
  // Replaces the screen's entry.
  static void Register(const std::string& screen, std::vector<std::string> paths);
  // The screen's paths, or null when it registered none.
  static const std::vector<std::string>* Find(const std::string& screen);
  static void Clear();
};

}  // namespace Framework
