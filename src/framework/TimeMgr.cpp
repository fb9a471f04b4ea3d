/*
 * Keeps an anchor, a date-time paired with the real time at which it was set, and works out the
 * current time from it.
 */
#include "framework/TimeMgr.h"

#include "engine/Runtime.h"

namespace Common::GameCore {

TimeMgr& TimeMgr::Instance() {
  static TimeMgr instance;
  return instance;
}

double TimeMgr::RealTimeSinceStartup() {
  Engine::Runtime* rt = Engine::Runtime::Current();
  return rt ? rt->Time().unscaledTime : 0;
}

DateTime TimeMgr::NowTime() const {
  if (!isUseNetTime) return TimeUtil::LocalNow();
  // Anchored at 12:00:00 when real time was 100, a call at 130 gives 12:00:30.
  return m_NetTime.AddSeconds(RealTimeSinceStartup() - m_LastSyncTime);
}

void TimeMgr::SyncTime(DateTime dt) {
  m_NetTime = dt;
  m_LastSyncTime = RealTimeSinceStartup();
}

void TimeMgr::Reset() {
  isUseNetTime = true;
  m_NetTime = DateTime::MinValue();
  m_LastSyncTime = 0;
}

}  // namespace Common::GameCore
