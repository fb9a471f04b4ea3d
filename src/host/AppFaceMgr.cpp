/*
 * Passes the framework's banner, analytics and version calls to GameToPlatform's static methods,
 * whose guards turn a failed version call into 0.
 */
#include "host/AppFaceMgr.h"

#include "framework/Language.h"
#include "host/GameToPlatform.h"

namespace Brightvale {

std::shared_ptr<AppFaceMgr> AppFaceMgr::Instance() {
  static std::shared_ptr<AppFaceMgr> instance = std::make_shared<AppFaceMgr>();
  return instance;
}

AppFaceMgr::AppFaceMgr() : Common::LanguageAppFace(Common::DeviceLanguage()) {}

void AppFaceMgr::ShowBanner(bool show) { GameToPlatform::ShowBanner(show); }

void AppFaceMgr::Upload(const std::string& code, const std::string& entrance, const std::string& tab,
                        const std::string& remark) {
  // The framework's upload carries no object, so that field goes out empty.
  GameToPlatform::Upload103(code, "", entrance, tab, remark);
}

int AppFaceMgr::GetVersionCode() { return GameToPlatform::GetVersionCode(); }

}  // namespace Brightvale
