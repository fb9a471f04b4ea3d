// The level editor's scene "Editor" (./play --editor [FILE]): paint the board with the palette,
// set the rules, undo and redo, open and save the file, see the bot's estimate while editing and
// play-test with one key.
#pragma once

#include <string>

#include "editor/LevelDocument.h"
#include "editor/LiveEstimate.h"
#include "editor/TryOut.h"

namespace Engine {
class Runtime;
}

namespace Editor {

constexpr const char* kSceneName = "Editor";

// What the editor keeps while the play scene runs a play-test.
struct EditorSession {
  LevelDocument doc;
  std::string path;         // the file Open and Save use
  bool keepBackup = false;  // the file did not open: the first save keeps it as path + ".bak"
  size_t tool = 1;          // palette index
  bool rulesOpen = false;
  bool playTesting = false;  // a play-test has been started and the editor waits for its end
  std::string statusKey;     // the status line's message and its arguments
  std::vector<std::string> statusArgs;
  LiveEstimate estimate;
  int estimatedRevision = -1;  // the document revision the estimate belongs to
  int seenRevision = -1;
  double editedAt = 0;
  bool estimateBlocked = false;  // the level is not playable: the problem shows instead
  Problem problem;
};

EditorSession& Session();

// Opens path (a missing file starts a new level to be saved there; a broken one opens a new
// level with the reason on the status line) and registers the scene.
void RegisterEditorScene(Engine::Runtime& rt, const std::string& path);

}  // namespace Editor
