/*
 * Drives time-of-day tasks from a per-frame poll of the game clock. Update waits for the request
 * from Run and for a usable clock, then lets OfflineRestore settle overdue tasks before Tick fires
 * tasks on their exact second. Both paths share the stored last-execute stamp of a task and write
 * it before the action runs, so neither repeats a due time the other has recorded. Focus changes
 * arrive through OnApplicationPause, which stops the ticks and resumes them after another
 * catch-up.
 */
#include "economy/TimedTaskMgr.h"

#include <algorithm>
#include <limits>

#include "economy/DailyRewardControl.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/WatchVideoControl.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Weak.h"
#include "framework/TimeMgr.h"
#include "host/Statistic.h"

namespace Brightvale {
namespace {

using Common::GameCore::DateTime;
using Common::GameCore::TimeMgr;

Engine::Weak<TimedTaskMgr> g_instance;

// The game clock now, its fractions of a second dropped.
DateTime NowToTheSecond() {
  DateTime now = TimeMgr::Instance().NowTime();
  // The inner remainder is negative for a negative ms, so 1000 is added before reducing again and
  // the cut goes downwards on both sides of zero: 2750 becomes 2000, -1500 becomes -2000.
  int64_t ms = now.ms - ((now.ms % 1000) + 1000) % 1000;
  return {ms};
}

int64_t SecondsOfDay(int hour, int minute, int second) { return hour * 3600LL + minute * 60LL + second; }

}  // namespace

TimedTaskMgr* TimedTaskMgr::Instance() { return g_instance.Get(); }

TimedTaskMgr* TimedTaskMgr::Create(Engine::Runtime& runtime) {
  if (TimedTaskMgr* existing = Instance()) return existing;
  Engine::Node* node = runtime.CreateNode("TimedTaskMgr");
  node->DontDestroyOnLoad();
  return node->AddComponent<TimedTaskMgr>();
}

void TimedTaskMgr::Awake() {
  if (TimedTaskMgr* other = Instance(); other && other != this) {
    // The flag makes Start, Update and OnDestroy return early on this component, so a second
    // manager neither registers tasks nor resets the first one's instance.
    duplicate_ = true;
    GetNode()->Destroy();
    return;
  }
  g_instance = this;
  runtime_ = Engine::Runtime::Current();
  if (runtime_) {
    // The listener reports later changes, so the starting state is read here; a manager created
    // without focus begins paused.
    paused_ = !runtime_->HasFocus();
    focusListener_ = runtime_->AddFocusListener([this](bool focused) { OnApplicationPause(!focused); });
  }
}

void TimedTaskMgr::Start() {
  if (duplicate_) return;
  AddTask({kMidnightTaskId, 0, 0, 0, &TimedTaskMgr::ZeroTask});
  Run();
}

void TimedTaskMgr::OnDestroy() {
  if (duplicate_) return;
  // The stored pointer is compared before it is used, so a runtime that is no longer current is
  // not touched.
  if (runtime_ && focusListener_ && runtime_ == Engine::Runtime::Current())
    runtime_->RemoveFocusListener(focusListener_);
  focusListener_ = 0;
  if (g_instance.Get() == this) g_instance.Reset();
}

void TimedTaskMgr::AddTask(InternalTask task) { m_taskList.push_back(std::move(task)); }

void TimedTaskMgr::Run() { runRequested_ = true; }

bool TimedTaskMgr::ClockReady() {
  const TimeMgr& clock = TimeMgr::Instance();
  return !clock.isUseNetTime || clock.HasSynced();
}

void TimedTaskMgr::Update() {
  if (duplicate_) return;
  if (runRequested_ && !running_ && ClockReady()) {
    running_ = true;
    hasLastTick_ = false;
    // When the clock becomes ready during a pause, the catch-up is left to the resume, which finds
    // running_ already set.
    if (!paused_) OfflineRestore();
  }
  if (!running_ || paused_) return;
  int64_t second = NowToTheSecond().ms / 1000;
  if (!hasLastTick_) {
    // The first frame after a start or resume just records the second; ticking begins with the
    // next one.
    hasLastTick_ = true;
    lastTickSecond_ = second;
    return;
  }
  // One tick per new second of the game clock: a frame that stalls over several seconds gives one
  // tick, as a one-second timer would.
  if (second == lastTickSecond_) return;
  lastTickSecond_ = second;
  Tick();
}

void TimedTaskMgr::OnApplicationPause(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (paused || !running_) return;
  hasLastTick_ = false;
  OfflineRestore();
}

void TimedTaskMgr::OfflineRestore() {
  auto& prefs = PlayerPrefsMgr::Instance();
  DateTime now = NowToTheSecond();
  int64_t nowOfDay = (now.ms - now.Date().ms) / 1000;
  for (InternalTask& task : m_taskList) {
    int64_t last = prefs.GetLastExecuteTimestamp(task.id);
    // A stamp at or before 1970 is "never run" (and a damaged one must not overflow the difference).
    int64_t elapsed = last <= 0 ? now.ms : now.ms - last;
    int64_t days = elapsed / kDayMs;  // whole days; a record in the future gives none
    if (days <= 0) continue;
    int64_t taskOfDay = SecondsOfDay(task.hour, task.minute, task.second);
    int64_t due = now.Date().ms + taskOfDay * 1000;
    // The last due time is yesterday's when today's is still ahead: at 05:00 a 06:00 task is
    // stamped 06:00 of the day before.
    if (nowOfDay < taskOfDay) due -= kDayMs;
    // The cap keeps the cast within int. A record of Monday 00:00 seen on Thursday at 10:00 gives
    // times 3.
    int times = last <= 0 ? 1 : static_cast<int>(std::min<int64_t>(days, 1 << 30));
    prefs.SetLastExecuteTimestamp(task.id, due);
    Engine::Log::Info("TimedTaskMgr: task " + std::to_string(task.id) + " caught up, times " + std::to_string(times));
    if (task.taskAction) task.taskAction(times, last <= 0);
  }
}

void TimedTaskMgr::Tick() {
  OnlineTimeUpload();
  auto& prefs = PlayerPrefsMgr::Instance();
  DateTime now = NowToTheSecond();
  int64_t ts = now.ms;
  for (InternalTask& task : m_taskList) {
    // A stamp at or after this second means the due time is already recorded, for example by a
    // catch-up.
    if (prefs.GetLastExecuteTimestamp(task.id) >= ts) continue;
    if (now.Hour() != task.hour || now.Minute() != task.minute || now.Second() != task.second) continue;
    prefs.SetLastExecuteTimestamp(task.id, ts);
    if (task.taskAction) task.taskAction(1, false);
  }
}

void TimedTaskMgr::OnlineTimeUpload() {
  auto& prefs = PlayerPrefsMgr::Instance();
  int64_t stored = prefs.OnlineTotalSeconds();
  // A damaged count (negative, or at the end of the range) starts over instead of overflowing.
  if (stored < 0 || stored >= std::numeric_limits<int64_t>::max() / 2) stored = 0;
  int64_t total = stored + 1;
  prefs.SetOnlineTotalSeconds(total);
  int64_t minutes = total / 60;
  if (prefs.UploadOnlineMinutes() < minutes) {
    prefs.SetUploadOnlineMinutes(minutes);
    Statistic::Upload(Statistic::OnlineTime(), "", "", "");
  }
}

void TimedTaskMgr::ZeroTask(int times, bool first) {
  (void)times;
  (void)first;
  WatchVideoControl::Instance().RefillDailyAllowances();
  DailyRewardControl::Instance().OnMidnight();
}

}  // namespace Brightvale
