// The engine's main object: owns the scene tree, the clock and frame time, the timed sequences,
// the tweens, input, the backend and the scene registry, and runs one frame at a time:
//
//   poll input and posted messages -> scene changes due -> Update of behaviours -> timed
//   sequences -> LateUpdate -> tweens -> frame pollers (HTTP completions) -> end-of-frame
//   sequences and actions, deferred destroys, scene swap -> render.
//
// One runtime is current at a time (Runtime::Current()); tests create their own with a headless
// backend and a virtual clock.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Sequence.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace Engine {

// Builds a scene's content under its root node.
using SceneBuilder = std::function<void(Node& root)>;

// A background scene load; the scene becomes active only once allowSceneActivation is set.
struct AsyncSceneLoad {
  std::string name;
  float progress = 0;  // 0.9 when built and waiting for activation, 1 when active
  bool allowSceneActivation = false;
  bool isDone = false;
};

struct RuntimeOptions {
  std::unique_ptr<IBackend> backend;  // null: a headless backend of 720 x 1280 pixels
  std::unique_ptr<IClock> clock;      // null: a virtual clock
  // With a virtual clock, each Frame() advances it by this much unless told otherwise.
  double fixedStep = 1.0 / 60;
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime* Current();

  // One frame. With a virtual clock the clock first advances by step (fixedStep when < 0).
  void Frame(double step = -1);
  // Runs frames until the predicate holds or maxFrames ran; true when it held.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 100000, double step = -1);
  // Runs frames covering this many seconds of virtual time.
  void RunFor(double seconds, double step = -1);
  // Starts a virtual clock again from zero with the frame count and statistics (a new game on the
  // scene already built). Refused (false, nothing changed) with a wall clock or while a timed
  // sequence or tween is pending, since those count on the old clock.
  bool RestartClock();
  // Clock seconds from now until the next frame that has scheduled work: 0 when some work runs
  // every frame (a behaviour's Update, a moving tween, a sequence waiting on a frame or a
  // condition, a posted action, a scene change), infinity when nothing waits on the clock. Frame
  // pollers are left out: they watch outside work (transfers, host messages), which a loop that
  // sleeps must look at now and then anyway.
  double NextDue();
  bool QuitRequested() const { return quitRequested_; }
  void Quit() { quitRequested_ = true; }

  // Time.
  const FrameTime& Time() const { return time_; }
  void SetTimeScale(float scale) { time_.timeScale = scale; }
  void SetTargetFrameRate(int fps) { time_.targetFrameRate = fps; }
  IClock& Clock() { return *clock_; }
  VirtualClock* Virtual() { return virtual_; }  // null with a wall clock
  double FixedStep() const { return fixedStep_; }

  // Subsystems.
  SequenceScheduler& Sequences() { return *sequences_; }
  TweenManager& Tweens() { return *tweens_; }
  Input& GetInput() { return input_; }
  IBackend& Backend() { return *backend_; }
  Vec2 ScreenSize() const { return backend_->ScreenSize(); }

  // Scene tree: the active scene's root, and the root of nodes that survive scene changes.
  Node& SceneRoot() { return *sceneRoot_; }
  Node& PersistentRoot() { return *persistentRoot_; }
  // A new node at the top of the active scene.
  Node* CreateNode(std::string name = "Node");
  // Finds a top-level node of the active scene (or the persistent root) by name or slash path.
  Node* FindNode(std::string_view path) const;

  // Scenes by name.
  void RegisterScene(const std::string& name, SceneBuilder builder);
  bool HasScene(const std::string& name) const { return scenes_.count(name) != 0; }
  // Swaps to the scene at the end of this frame. Unknown names are a logged miss.
  void LoadScene(const std::string& name);
  // Builds the scene hidden; it replaces the active one at the end of the first frame in which
  // allowSceneActivation is true. The returned record stays valid until the runtime ends.
  AsyncSceneLoad* LoadSceneAsync(const std::string& name);
  const std::string& ActiveSceneName() const { return activeScene_; }
  // Called after each scene change with the new scene's name.
  int AddSceneLoadedListener(std::function<void(const std::string&)> fn);
  void RemoveSceneLoadedListener(int id);

  // Work for later: posted actions run at the start of the next frame (host messages arrive this
  // way); end-of-frame actions run after the frame's logic; pollers run every frame.
  void Post(std::function<void()> action);
  void AtEndOfFrame(std::function<void()> action);
  int AddFramePoller(std::function<void()> poller);
  void RemoveFramePoller(int id);

  // The app going to the background (false) and coming back (true): on a desktop the window
  // losing or regaining focus, or being minimised and restored.
  // Listeners run at once, in the order they were added.
  int AddFocusListener(std::function<void(bool focused)> fn);
  void RemoveFocusListener(int id);
  void NotifyFocus(bool focused);
  bool HasFocus() const { return focused_; }

  // Internal, used by Node.
  void QueueDestroy(Node* node);
  void MakePersistent(Node* node);

  // Frame statistics of the last frames (for the overlay and --stats).
  struct FrameStats {
    double fps = 0, p50Ms = 0, p95Ms = 0, p99Ms = 0, maxMs = 0;
    int64_t frames = 0;
    // Medians per frame: main-thread CPU apart from present (update, draw list, drawing calls),
    // wall time in present, CPU of the whole process (a renderer's own threads included), and
    // pixels drawn in window areas.
    double cpuMs = 0, presentMs = 0, processCpuMs = 0, screens = 0;
    // Of the same frames: how many drew (the others changed nothing on screen), and the median
    // screens of those.
    int64_t drawnFrames = 0;
    double screensWhenDrawn = 0;
  };
  FrameStats Stats() const;
  // Off: frames read no clocks for their cost and keep no statistics (Stats() stays empty). A run
  // nobody looks at on a virtual clock (the level bot) spends a large part of a short frame on
  // reading the CPU clocks otherwise.
  void SetFrameStatsKept(bool kept) { frameStatsKept_ = kept; }
  // Work time of each frame (update + render, without waiting), in milliseconds, last 600 frames.
  const std::vector<float>& FrameWorkMs() const { return frameWork_; }

 private:
  void UpdateBehaviours(Node& root, bool late);
  struct BehaviourCache {
    const Node* root = nullptr;
    uint64_t version = ~uint64_t{0};
    std::vector<Weak<Behaviour>> list;
    std::vector<Behaviour*> raw;  // the same, for the loop while the tree is unchanged
  };
  // The behaviours under root in tree order, collected again only after the tree changed.
  BehaviourCache& BehavioursOf(Node& root);
  void CollectBehaviours(Node& n, std::vector<Weak<Behaviour>>& out);
  void RunEndOfFrame();
  void SwapScene(const std::string& name, std::unique_ptr<Node> builtRoot);

  std::unique_ptr<IBackend> backend_;
  std::unique_ptr<IClock> clock_;
  VirtualClock* virtual_ = nullptr;
  double fixedStep_;
  double lastClock_ = 0;
  FrameTime time_;
  std::unique_ptr<SequenceScheduler> sequences_;
  std::unique_ptr<TweenManager> tweens_;
  Input input_;
  std::unique_ptr<Node> sceneRoot_;
  std::unique_ptr<Node> persistentRoot_;
  std::map<std::string, SceneBuilder> scenes_;
  std::string activeScene_;
  std::string pendingScene_;
  std::vector<std::unique_ptr<AsyncSceneLoad>> asyncLoads_;
  std::map<AsyncSceneLoad*, std::unique_ptr<Node>> asyncBuilt_;
  std::vector<Weak<Node>> destroyQueue_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::function<void()>> endOfFrame_;
  std::map<int, std::function<void()>> pollers_;
  std::map<int, std::function<void(const std::string&)>> sceneListeners_;
  int nextListenerId_ = 1;
  bool quitRequested_ = false;
  bool focused_ = true;
  std::map<int, std::function<void(bool)>> focusListeners_;
  BehaviourCache behaviourCache_[2];
  std::vector<float> frameWork_;
  // Per frame, last kStatFrames frames: see FrameStats.
  std::vector<float> frameCpu_, framePresent_, frameProcessCpu_, frameScreens_;
  std::vector<double> frameStarts_;
  bool frameStatsKept_ = true;
  Runtime* previous_ = nullptr;
};

// Shorthands for the current runtime.
inline TweenManager& Tweens() { return Runtime::Current()->Tweens(); }
inline const FrameTime& Time() { return Runtime::Current()->Time(); }

}  // namespace Engine
