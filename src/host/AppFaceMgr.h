// The game's implementation of the framework's host interface: banner and analytics go to the
// host, the version code comes from it, and messages are read in the column of the device
// language taken when this object is created (CurLang).
#pragma once

#include <memory>

#include "framework/AppFace.h"

namespace Brightvale {

class AppFaceMgr : public Common::LanguageAppFace {
 public:
  // The shared instance, as installed with Common::AppFace::AssembleAppFace at splash start.
  static std::shared_ptr<AppFaceMgr> Instance();
  // Texts in the device language: each of the nine languages reads its own column, every other
  // language the "message" column.
  AppFaceMgr();

  void ShowBanner(bool show) override;
  void Upload(const std::string& code, const std::string& entrance, const std::string& tab,
              const std::string& remark) override;
  int GetVersionCode() override;
  Common::ELanguage CurLang() const { return Language(); }
};

}  // namespace Brightvale
