// The game's analytics events: their names ("bright_" + suffix), the enumerations whose member
// names travel as field texts, and the upload shortcuts. Every event ends in one host call with
// five texts in the order code, object, entrance, tab, remark (GameToPlatform::Upload103); an
// absent value is the empty text.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "board/BoardTypes.h"

namespace Brightvale {

enum class SubUiTabType {
  ReadyDialog = 0,
  InGame = 1,
  ExitDialog = 2,
  AddMovesDialog = 3,
  RetryDialog = 4,
  VictoryDialog = 5,
  SettingDialog = 6,
  LevelRewardDialog = 7,
  SignInDialog = 8
};
enum class RateEntranceType { FirstShow = 0, SecondShow = 1 };
enum class RateTabType { Close = 0, Low = 1, High = 2 };
enum class ItemDuringTabType { ForceSwap = 0, ForceDestroy = 1, CrossDestroy = 2 };
enum class LiveCostTabType { LatestLevel = 0, ClearedLevel = 1 };
// Defined for completeness; no event sends it.
enum class ItemBeginningTabType { ReplaceWithSpecialTile = 0, ReplaceWithColorBomb = 1, AddTwoMoves = 2 };

// Member names ("" for a value outside the enumeration).
std::string_view Name(SubUiTabType v);
std::string_view Name(RateEntranceType v);
std::string_view Name(RateTabType v);
std::string_view Name(ItemDuringTabType v);
std::string_view Name(LiveCostTabType v);
std::string_view Name(ItemBeginningTabType v);

class Statistic {
 public:
  static constexpr std::string_view prefixID = "bright_";
  // Off until the loading view has received the currency rate; gates CashTimes.
  static bool canUploadCashTimes;

  static std::string Enter() { return Prefixed("enter"); }
  static std::string OnlineTime() { return Prefixed("online_time"); }
  static std::string CoinGet() { return Prefixed("coin_get"); }
  static std::string CashTimes() { return Prefixed("cash_times"); }
  static std::string Rates() { return Prefixed("rate"); }
  static std::string VideoStatus() { return Prefixed("video_status"); }
  static std::string ItemDuring() { return Prefixed("item_during"); }
  static std::string ItemBeginning() { return Prefixed("item_beginning"); }
  static std::string LiveCost() { return Prefixed("live_cost"); }
  static std::string Results() { return Prefixed("results"); }
  static std::string Score() { return Prefixed("score"); }
  static std::string SubUiShow() { return Prefixed("subui_show"); }
  static std::string DailyReward() { return Prefixed("daily_reward"); }
  static std::string GiftCardSwitch() { return Prefixed("giftcard_switch"); }
  // The framework's own events (no prefix): view manager, toast, button, start-up record check.
  static constexpr std::string_view AllInterfaceShow = "all_interface_show";
  static constexpr std::string_view AllToastShow = "all_toast_show";
  static constexpr std::string_view AllButtonClick = "all_button_click";
  static constexpr std::string_view AllLocalRecordClean = "all_local_record_clean";

  // (code, objects, entrance, tab, ""). Enumerations travel by member name; an absent one as "".
  static void Upload(const std::string& code, const std::string& entrance, const std::string& tab,
                     const std::string& objects = "");
  template <class E, class T>
  static void Upload(const std::string& code, std::optional<E> entrance, std::optional<T> tab,
                     const std::string& objects = "") {
    Upload(code, NameOrEmpty(entrance), NameOrEmpty(tab), objects);
  }
  template <class E>
  static void Upload(const std::string& code, std::optional<E> entrance, const std::string& tab,
                     const std::string& objects) {
    Upload(code, NameOrEmpty(entrance), tab, objects);
  }

  // The booster-use event of the board ("bright_item_during"): ForceDestroy for the Lollipop,
  // ForceSwap for the Switch, CrossDestroy for any other in-game booster. Connect the board's
  // booster-use notification here.
  static void OnBoosterUsed(int levelId, Tilecraft::Game::Common::BoosterType type);
  static ItemDuringTabType ItemDuringTab(Tilecraft::Game::Common::BoosterType type);

 private:
  static std::string Prefixed(std::string_view suffix) { return std::string(prefixID) + std::string(suffix); }
  template <class E>
  static std::string NameOrEmpty(const std::optional<E>& v) {
    return v ? std::string(Name(*v)) : std::string();
  }
};

}  // namespace Brightvale
