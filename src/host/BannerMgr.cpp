/*
 * Filters banner requests against the last stored state, so hiding a banner never shown sends
 * nothing.
 */
#include "host/BannerMgr.h"

#include "framework/AppFace.h"

namespace Brightvale {

BannerMgr& BannerMgr::Instance() {
  static BannerMgr instance;
  return instance;
}

void BannerMgr::ShowBanner(bool show) {
  if (show == m_bShow) return;
  m_bShow = show;
  Common::AppFace::Instance().ShowBanner(show);
}

}  // namespace Brightvale
