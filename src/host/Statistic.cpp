/*
 * Turns game events into the texts an analytics event carries and passes them to the platform
 * call. An enumeration value becomes text through the matching Name overload, and Upload puts the
 * fields in the order the host call takes. OnBoosterUsed runs that whole path for one booster,
 * from board type to tab value to name to upload.
 */
#include "host/Statistic.h"

#include "host/GameToPlatform.h"

namespace Brightvale {

bool Statistic::canUploadCashTimes = false;

// The switch has no default, so a compiler can warn when a new member gets no text. The texts are
// written by hand: renaming a member leaves its text as it was.
std::string_view Name(SubUiTabType v) {
  switch (v) {
    case SubUiTabType::ReadyDialog:
      return "ReadyDialog";
    case SubUiTabType::InGame:
      return "InGame";
    case SubUiTabType::ExitDialog:
      return "ExitDialog";
    case SubUiTabType::AddMovesDialog:
      return "AddMovesDialog";
    case SubUiTabType::RetryDialog:
      return "RetryDialog";
    case SubUiTabType::VictoryDialog:
      return "VictoryDialog";
    case SubUiTabType::SettingDialog:
      return "SettingDialog";
    case SubUiTabType::LevelRewardDialog:
      return "LevelRewardDialog";
    case SubUiTabType::SignInDialog:
      return "SignInDialog";
  }
  return "";
}
std::string_view Name(RateEntranceType v) {
  switch (v) {
    case RateEntranceType::FirstShow:
      return "FirstShow";
    case RateEntranceType::SecondShow:
      return "SecondShow";
  }
  return "";
}
std::string_view Name(RateTabType v) {
  switch (v) {
    case RateTabType::Close:
      return "Close";
    case RateTabType::Low:
      return "Low";
    case RateTabType::High:
      return "High";
  }
  return "";
}
std::string_view Name(ItemDuringTabType v) {
  switch (v) {
    case ItemDuringTabType::ForceSwap:
      return "ForceSwap";
    case ItemDuringTabType::ForceDestroy:
      return "ForceDestroy";
    case ItemDuringTabType::CrossDestroy:
      return "CrossDestroy";
  }
  return "";
}
std::string_view Name(LiveCostTabType v) {
  switch (v) {
    case LiveCostTabType::LatestLevel:
      return "LatestLevel";
    case LiveCostTabType::ClearedLevel:
      return "ClearedLevel";
  }
  return "";
}
std::string_view Name(ItemBeginningTabType v) {
  switch (v) {
    case ItemBeginningTabType::ReplaceWithSpecialTile:
      return "ReplaceWithSpecialTile";
    case ItemBeginningTabType::ReplaceWithColorBomb:
      return "ReplaceWithColorBomb";
    case ItemBeginningTabType::AddTwoMoves:
      return "AddTwoMoves";
  }
  return "";
}

void Statistic::Upload(const std::string& code, const std::string& entrance, const std::string& tab,
                       const std::string& objects) {
  // The arguments change places here: objects comes last in Upload but second in the host call.
  // All are strings, so a wrong order would still compile.
  GameToPlatform::Upload103(code, objects, entrance, tab, "");
}

ItemDuringTabType Statistic::ItemDuringTab(Tilecraft::Game::Common::BoosterType type) {
  using Tilecraft::Game::Common::BoosterType;
  if (type == BoosterType::Lollipop) return ItemDuringTabType::ForceDestroy;
  if (type == BoosterType::Switch) return ItemDuringTabType::ForceSwap;
  // A booster type added later is counted here as CrossDestroy until it gets its own test.
  return ItemDuringTabType::CrossDestroy;
}

void Statistic::OnBoosterUsed(int levelId, Tilecraft::Game::Common::BoosterType type) {
  // Lollipop on level 12 sends "bright_item_during", object "12", an empty entrance, tab
  // "ForceDestroy" and an empty remark.
  Upload(ItemDuring(), "", std::string(Name(ItemDuringTab(type))), std::to_string(levelId));
}

}  // namespace Brightvale
