#include "editor/TryOut.h"

#include "board/GameBoard.h"
#include "engine/Runtime.h"
#include "flow/FlowRoads.h"
#include "flow/GameScene.h"
#include "flow/NoMoveDialog.h"
#include "flow/RetryDialog.h"
#include "flow/WinDialog.h"
#include "framework/UIMgr.h"

namespace Editor {
namespace {

using Tilecraft::Game::Scenes::GameScene;

// Watches the game scene: once the attempt has ended and its end dialog is up (the win dialog or
// the out-of-moves offer), waits a little so the designer sees it, then goes back.
class TryOutWatch final : public Engine::Behaviour {
 public:
  std::string returnScene;
  std::function<void(const TryOutResult&)> onEnd;
  double endedAt = -1;
  bool done = false;

  void Update() override {
    if (done) return;
    Engine::Runtime* rt = Engine::Runtime::Current();
    GameScene* scene = GameScene::Instance;
    TryOutResult result;
    if (scene && scene->gameBoard) result.score = scene->gameBoard->gameState.score;
    if (rt->GetInput().BackPressed()) return Finish(*rt, result);
    if (!scene || !scene->gameFinished) return;
    // The judge has decided; the designer sees the end dialog (the win's comes after the
    // leftover moves were turned into points) before the editor comes back.
    auto* ui = ::Common::GameCore::UIMgr::Existing();
    if (!ui) return;
    const bool won = scene->Judge().outcome() == Tilecraft::Game::Common::LevelJudge::Outcome::Won;
    using ::Common::GameCore::EViewState;
    // A stuck board leads to the retry dialog instead of the offer of more moves.
    const bool shown = won ? ui->GetState<Brightvale::Game::WinDialog>() == EViewState::Open
                           : ui->GetState<Brightvale::Game::NoMoveDialog>() == EViewState::Open ||
                                 ui->GetState<Brightvale::Game::RetryDialog>() == EViewState::Open;
    if (!shown) return;
    const double now = rt->Time().unscaledTime;
    if (endedAt < 0) endedAt = now;
    if (now - endedAt < kTryOutEndSeconds) return;
    result.outcome = won ? TryOutResult::Outcome::Won : TryOutResult::Outcome::Lost;
    auto* face = Brightvale::Game::CurrentGameScene();
    result.limitLeft = won && face ? face->currentLimitBeforeAward() : 0;
    Finish(*rt, result);
  }

  void Finish(Engine::Runtime& rt, const TryOutResult& result) {
    done = true;
    // The end dialogs belong to the game; the editor comes back without them.
    if (auto* ui = ::Common::GameCore::UIMgr::Existing()) {
      if (ui->GetState<Brightvale::Game::WinDialog>() == ::Common::GameCore::EViewState::Open)
        ui->GetView<Brightvale::Game::WinDialog>().CloseImmediately();
      if (ui->GetState<Brightvale::Game::NoMoveDialog>() == ::Common::GameCore::EViewState::Open)
        ui->GetView<Brightvale::Game::NoMoveDialog>().CloseImmediately();
      if (ui->GetState<Brightvale::Game::RetryDialog>() == ::Common::GameCore::EViewState::Open)
        ui->GetView<Brightvale::Game::RetryDialog>().CloseImmediately();
    }
    rt.LoadScene(returnScene);
    if (onEnd) onEnd(result);
  }
};

int watchListener = -1;

}  // namespace

void TryOut(Engine::Runtime& rt, const std::string& levelFile, const std::string& returnScene,
            std::function<void(const TryOutResult&)> onEnd) {
  Tilecraft::Game::Scenes::NextGameSceneOptions().levelFile = levelFile;
  if (watchListener >= 0) rt.RemoveSceneLoadedListener(watchListener);
  watchListener = rt.AddSceneLoadedListener([&rt, returnScene, onEnd](const std::string& scene) {
    if (scene != Tilecraft::Game::Scenes::kGameSceneName) return;
    auto* watch = rt.SceneRoot().CreateChild("TryOutWatch")->AddComponent<TryOutWatch>();
    watch->returnScene = returnScene;
    watch->onEnd = onEnd;
    // One play-test per call: the listener goes once it has done its work.
    rt.Post([&rt] {
      if (watchListener >= 0) rt.RemoveSceneLoadedListener(watchListener);
      watchListener = -1;
    });
  });
  rt.LoadScene(Tilecraft::Game::Scenes::kGameSceneName);
}

}  // namespace Editor
