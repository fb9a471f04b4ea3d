// Tasks at a fixed time of day on the game clock (TimeMgr::NowTime, whole seconds), the catch-up
// of the ones that fell due while the game was closed or in the background, and the count of
// foreground time.
//
// One manager for the run: a behaviour on the persistent node "TimedTaskMgr" (Create), which
// survives scene changes; a second one destroys its node at once. When it starts it registers
// the midnight task (id 0, 00:00:00, ZeroTask) and Run()s:
//
//   catch-up  at the first synchronised frame and on every return to the foreground: a task whose
//             stored record is at least one whole day old runs once with times = the whole days
//             since (1 when it never ran) and its record becomes the last due time;
//   tick      once per second of the game clock while in the foreground: OnlineTimeUpload, then
//             every task whose time of day is exactly now runs with (1, false). A tick that misses
//             the exact second leaves the task to the next catch-up.
//
// Nothing runs before the game clock has been synchronised with the server (a clock that still
// counts from the year 1 would see no task due, and a fresh install would stay without its daily
// allowances): the manager waits for TimeMgr::HasSynced, or for the host's switch to the device
// clock. Background and foreground come from the runtime's focus notifications (the desktop
// window losing focus or being minimised). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Node.h"

namespace Engine {
class Runtime;
}

namespace Brightvale {

struct InternalTask {
  int id = 0;  // key of the stored record "_last_execute_timestamp_<id>"
  int hour = 0, minute = 0, second = 0;
  // times = how many due times the run covers; first = the task had never run before.
  std::function<void(int times, bool first)> taskAction;
};

class TimedTaskMgr : public Engine::Behaviour {
 public:
  static constexpr int kMidnightTaskId = 0;
  static constexpr int64_t kDayMs = 86400000;

  // The run's manager (null before Create, or after its node is gone).
  static TimedTaskMgr* Instance();
  // Makes the manager on a persistent node of the runtime, unless one exists; answers the one.
  static TimedTaskMgr* Create(Engine::Runtime& runtime);

  // Adds a task after the registered ones (Start adds the midnight task).
  void AddTask(InternalTask task);
  const std::vector<InternalTask>& Tasks() const { return m_taskList; }
  // Catch up, then let the one-second tick run.
  void Run();
  // The catch-up described above, on the game clock now.
  void OfflineRestore();
  // What the one-second tick does (called by Update once per new second of the game clock).
  void Tick();
  // One foreground second: OnlineTotalSeconds + 1; a newly completed minute is stored and
  // reported as "bright_online_time".
  static void OnlineTimeUpload();
  // The midnight task: the daily video allowances refilled, then the check-in calendar advanced
  // (and offered again) when today's reward was claimed. times and first change nothing.
  static void ZeroTask(int times, bool first);
  // The host's pause notification: the tick stops while paused; a resume catches up first.
  void OnApplicationPause(bool paused);
  bool Paused() const { return paused_; }
  bool Running() const { return running_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static bool ClockReady();
  std::vector<InternalTask> m_taskList;
  bool duplicate_ = false;
  bool runRequested_ = false;
  bool running_ = false;
  bool paused_ = false;
  int64_t lastTickSecond_ = 0;
  bool hasLastTick_ = false;
  int focusListener_ = 0;
  Engine::Runtime* runtime_ = nullptr;
};

}  // namespace Brightvale
