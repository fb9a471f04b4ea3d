// The game's "now": the last server time plus the real time elapsed since it arrived, so daily
// rules and time stamps do not trust the device clock. With isUseNetTime off (the host's switch)
// it is the device's local now.
#pragma once

#include "framework/TimeUtil.h"

namespace Common::GameCore {

class TimeMgr {
 public:
  static TimeMgr& Instance();

  bool isUseNetTime = true;

  // Local date-time now (see above). Before the first SyncTime it counts from DateTime::MinValue().
  DateTime NowTime() const;
  // Anchors the clock: dt (local) is "now" at the current real time.
  void SyncTime(DateTime dt);
  bool HasSynced() const { return m_NetTime != DateTime::MinValue(); }

  // Real seconds since start-up (the runtime's unscaled time; pausing the game does not stop it).
  static double RealTimeSinceStartup();

  // Back to the state at creation (tests).
  void Reset();

 private:
  DateTime m_NetTime = DateTime::MinValue();
  double m_LastSyncTime = 0;
};

}  // namespace Common::GameCore
