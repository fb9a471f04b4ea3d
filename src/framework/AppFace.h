// The framework's host interface: the few things the framework asks of the application around
// the game (banner, analytics upload, version code, the message column by language). The game
// installs its implementation at start (AppFaceMgr); until then the built-in default answers
// neutrally: no banner, uploads go nowhere, version 1, every message "".
#pragma once

#include <memory>
#include <string>

#include "framework/Language.h"

namespace Common::GameCore {
struct MessageCfg;
}

namespace Common {

class IAppFace {
 public:
  virtual ~IAppFace() = default;
  virtual void ShowBanner(bool show) = 0;
  virtual void Upload(const std::string& operationCode, const std::string& entrance, const std::string& tab,
                      const std::string& remark) = 0;
  virtual int GetVersionCode() = 0;
  // The text of the row in the column this host's language picks.
  virtual std::string GetMessage(const GameCore::MessageCfg& messageMapping, const std::string& key) = 0;
};

// The built-in default.
class DefaultAppFace : public IAppFace {
 public:
  void ShowBanner(bool) override {}
  void Upload(const std::string&, const std::string&, const std::string&, const std::string&) override {}
  int GetVersionCode() override { return 1; }
  std::string GetMessage(const GameCore::MessageCfg&, const std::string&) override { return ""; }
};

// A face that answers messages in the column of a language fixed at creation (the device's by
// default); uploads and banners go nowhere. Used by the gallery and tests, and a base for hosts.
class LanguageAppFace : public DefaultAppFace {
 public:
  LanguageAppFace() : language_(DeviceLanguage()) {}
  explicit LanguageAppFace(ELanguage language) : language_(language) {}
  std::string GetMessage(const GameCore::MessageCfg& messageMapping, const std::string& key) override;
  ELanguage Language() const { return language_; }

 private:
  ELanguage language_;
};

class AppFace {
 public:
  // The installed interface (the default until AssembleAppFace).
  static IAppFace& Instance();
  // Installs a face; null restores the default.
  static void AssembleAppFace(std::shared_ptr<IAppFace> face);
};

}  // namespace Common
