// Forwards banner visibility changes to the host; repeats of the last state send nothing.
#pragma once

namespace Brightvale {

class BannerMgr {
 public:
  static BannerMgr& Instance();
  // Sends the change through the framework's host interface (Common::AppFace) when it differs
  // from the last one sent (the banner starts hidden).
  void ShowBanner(bool show);
  bool Shown() const { return m_bShow; }
  void ResetForTests() { m_bShow = false; }

 private:
  BannerMgr() = default;
  bool m_bShow = false;
};

}  // namespace Brightvale
