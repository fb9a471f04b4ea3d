#include "framework/AppFace.h"

#include "framework/ConfigMgr.h"

namespace Common {
namespace {
std::shared_ptr<IAppFace>& Slot() {
  static std::shared_ptr<IAppFace> slot = std::make_shared<DefaultAppFace>();
  return slot;
}
}  // namespace

std::string LanguageAppFace::GetMessage(const GameCore::MessageCfg& messageMapping, const std::string&) {
  // No fallback to the "message" column: a missing translation shows as empty, so it is noticed.
  return messageMapping.Column(MessageColumn(language_));
}

IAppFace& AppFace::Instance() { return *Slot(); }

void AppFace::AssembleAppFace(std::shared_ptr<IAppFace> face) {
  Slot() = face ? std::move(face) : std::make_shared<DefaultAppFace>();
}

}  // namespace Common
