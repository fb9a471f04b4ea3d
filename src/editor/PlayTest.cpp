#include "editor/PlayTest.h"

#include "board/GameBoard.h"
#include "board/LevelJudge.h"
#include "engine/Runtime.h"
#include "flow/PlayScene.h"

namespace Editor {
namespace {

using Tilecraft::Game::Common::LevelJudge;

// Watches the play scene: once the judge has ended the level and the end panel is up, waits a
// little so the designer sees it, then goes back.
class PlayTestWatch final : public Engine::Behaviour {
 public:
  std::string returnScene;
  std::function<void(const PlayTestResult&)> onEnd;
  double endedAt = -1;
  bool done = false;

  void Update() override {
    if (done) return;
    Engine::Runtime* rt = Engine::Runtime::Current();
    auto* judge = rt->SceneRoot().GetComponentInChildren<LevelJudge>();
    PlayTestResult result;
    if (judge && judge->board) result.score = judge->board->gameState.score;
    if (rt->GetInput().BackPressed()) return Finish(*rt, result);
    if (!judge || !judge->gameFinished) return;
    // The win is judged before the leftover moves are turned into points: wait for the panel.
    Engine::Node* panel = rt->SceneRoot().Find("HudCanvas/EndPanel");
    if (panel && !panel->ActiveSelf()) return;
    const double now = rt->Time().unscaledTime;
    if (endedAt < 0) endedAt = now;
    if (now - endedAt < kPlayTestEndSeconds) return;
    const bool won = judge->outcome == LevelJudge::Outcome::Won;
    result.outcome = won ? PlayTestResult::Outcome::Won : PlayTestResult::Outcome::Lost;
    result.limitLeft = won ? judge->limitLeftAtWin : 0;
    Finish(*rt, result);
  }

  void Finish(Engine::Runtime& rt, const PlayTestResult& result) {
    done = true;
    rt.LoadScene(returnScene);
    if (onEnd) onEnd(result);
  }
};

int watchListener = -1;

}  // namespace

void PlayTest(Engine::Runtime& rt, const std::string& levelFile, const std::string& returnScene,
              std::function<void(const PlayTestResult&)> onEnd) {
  auto& next = Tilecraft::Game::Scenes::NextPlaySceneOptions();
  next.level = 0;
  next.levelFile = levelFile;
  if (watchListener >= 0) rt.RemoveSceneLoadedListener(watchListener);
  watchListener = rt.AddSceneLoadedListener([&rt, returnScene, onEnd](const std::string& scene) {
    if (scene != "Game") return;
    auto* watch = rt.SceneRoot().CreateChild("PlayTestWatch")->AddComponent<PlayTestWatch>();
    watch->returnScene = returnScene;
    watch->onEnd = onEnd;
    // One play-test per call: the listener goes once it has done its work.
    rt.Post([&rt] {
      if (watchListener >= 0) rt.RemoveSceneLoadedListener(watchListener);
      watchListener = -1;
    });
  });
  rt.LoadScene("Game");
}

}  // namespace Editor
