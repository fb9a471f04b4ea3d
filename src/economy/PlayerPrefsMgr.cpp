#include "economy/PlayerPrefsMgr.h"

#include "economy/CommonPrefsMgr.h"
#include "host/Statistic.h"

namespace Brightvale {
namespace {

Common::CommonPrefsMgr& P() { return Common::CommonPrefsMgr::Instance(); }

// Joins the two without a separator, so each prefix brings its own trailing underscore:
// "_play_count_" and 12 give "_play_count_12".
std::string Key(std::string_view prefix, std::string_view part) {
  std::string key(prefix);
  key += part;
  return key;
}
std::string Key(std::string_view prefix, int number) { return Key(prefix, std::to_string(number)); }

}  // namespace

// The names become part of stored keys, so changing one leaves the values saved under the old name
// unread. A value outside the enumeration gives an empty name, and the key is then the bare
// prefix.
std::string_view BoosterTypeName(BoosterType type) {
  switch (type) {
    case BoosterType::Lollipop:
      return "Lollipop";
    case BoosterType::Bomb:
      return "Bomb";
    case BoosterType::Switch:
      return "Switch";
    case BoosterType::ColorBomb:
      return "ColorBomb";
  }
  return "";
}

// None has a name too, so it gets a key of its own, such as "_start_booster_count_None".
std::string_view StartDashBoosterTypeName(StartDashBoosterType type) {
  switch (type) {
    case StartDashBoosterType::None:
      return "None";
    case StartDashBoosterType::ReplaceWithSpecial:
      return "ReplaceWithSpecial";
    case StartDashBoosterType::ReplaceWithColorBomb:
      return "ReplaceWithColorBomb";
    case StartDashBoosterType::AddMoves:
      return "AddMoves";
  }
  return "";
}

PlayerPrefsMgr& PlayerPrefsMgr::Instance() {
  static PlayerPrefsMgr instance;
  return instance;
}

int PlayerPrefsMgr::CoinCount() { return P().GetInt("_coin_count", 0); }
void PlayerPrefsMgr::SetCoinCount(int v) { P().SetInt("_coin_count", v); }
float PlayerPrefsMgr::CashValue() { return P().GetFloat("_cash_value", 0); }
void PlayerPrefsMgr::SetCashValue(float v) { P().SetFloat("_cash_value", v); }
int PlayerPrefsMgr::LocalCoinMoves() { return P().GetInt("_coin_local_moves", 0); }
void PlayerPrefsMgr::SetLocalCoinMoves(int v) { P().SetInt("_coin_local_moves", v); }
int PlayerPrefsMgr::LastUpdatedCoinCount() { return P().GetInt("_coin_count_last_updated", 0); }
void PlayerPrefsMgr::SetLastUpdatedCoinCount(int v) { P().SetInt("_coin_count_last_updated", v); }
float PlayerPrefsMgr::LastUpdatedCashValue() { return P().GetFloat("_cash_value_last_updated", 0); }
void PlayerPrefsMgr::SetLastUpdatedCashValue(float v) { P().SetFloat("_cash_value_last_updated", v); }
int PlayerPrefsMgr::LastUpdateCashCount() { return P().GetInt("_cash_count_last_updated", 0); }
void PlayerPrefsMgr::SetLastUpdateCashCount(int v) { P().SetInt("_cash_count_last_updated", v); }

int PlayerPrefsMgr::CashRewardCount() { return P().GetInt("_cash_reward_count", 1); }
void PlayerPrefsMgr::SetCashRewardCount(int v) { P().SetInt("_cash_reward_count", v); }
// Starts at 1 because it is the ordinal of the next reward, not the number already taken.
// LevelRewardBoxDialog reads 1 for the first box and claims it by writing 2.
int PlayerPrefsMgr::LevelBoxRewardCount() { return P().GetInt("_level_box_reward_count", 1); }
void PlayerPrefsMgr::SetLevelBoxRewardCount(int v) { P().SetInt("_level_box_reward_count", v); }
// Counts progress towards the next star reward, not all stars earned: StarRewardDialog sets it
// back to 0 when the target is reached and paid.
int PlayerPrefsMgr::CurrentStars() { return P().GetInt("_current_stars", 0); }
void PlayerPrefsMgr::SetCurrentStars(int v) { P().SetInt("_current_stars", v); }
int PlayerPrefsMgr::StarsRewardCount() { return P().GetInt("_stars_reward_count", 1); }
void PlayerPrefsMgr::SetStarsRewardCount(int v) { P().SetInt("_stars_reward_count", v); }

bool PlayerPrefsMgr::IsTodayCheckIn() { return P().GetBool("_is_today_check_in", false); }
void PlayerPrefsMgr::SetIsTodayCheckIn(bool v) { P().SetBool("_is_today_check_in", v); }
int PlayerPrefsMgr::CheckInDay() { return P().GetInt("_check_in_day", 1); }
void PlayerPrefsMgr::SetCheckInDay(int v) { P().SetInt("_check_in_day", v); }
int PlayerPrefsMgr::CheckInTime() { return P().GetInt("_check_in_time", 0); }
void PlayerPrefsMgr::SetCheckInTime(int v) { P().SetInt("_check_in_time", v); }
int PlayerPrefsMgr::AllCheckInTime() { return P().GetInt("_all_check_in_time", 0); }
// Each call uploads the event, even when the total has not changed, so call it once per check-in
// and not to restore a value.
void PlayerPrefsMgr::SetAllCheckInTime(int v) {
  P().SetInt("_all_check_in_time", v);
  Statistic::Upload(Statistic::DailyReward(), "", std::to_string(v), "");
}
int PlayerPrefsMgr::LoginInTimes() { return P().GetInt("_daily_login_in_times", 0); }
void PlayerPrefsMgr::SetLoginInTimes(int v) { P().SetInt("_daily_login_in_times", v); }
// Held as 64 bits because a present-day time in milliseconds, about 1.7 trillion, does not fit the
// 2.1 billion of an int.
int64_t PlayerPrefsMgr::LogInTime() { return P().GetLong("_log_in_time", 0); }
void PlayerPrefsMgr::SetLogInTime(int64_t v) { P().SetLong("_log_in_time", v); }

bool PlayerPrefsMgr::IsPopupBeenShown() { return P().GetBool("_isPopupBeenShown", false); }
void PlayerPrefsMgr::SetIsPopupBeenShown(bool v) { P().SetBool("_isPopupBeenShown", v); }

// The stored flag means "may still be shown" and a missing key reads as true, so a new guide step
// shows for existing players without any migration.
bool PlayerPrefsMgr::CanShowGuide(std::string_view guideStep) {
  return P().GetBool(Key("_can_show_guide_", guideStep), true);
}
// Writes false under the key CanShowGuide reads. Repeating the call changes nothing.
void PlayerPrefsMgr::SetGuideShowed(std::string_view guideStep) {
  P().SetBool(Key("_can_show_guide_", guideStep), false);
}

// A missing count reads as 3, so a player starts with three of each type. Once a count is written
// it is kept, so 0 stays 0 and does not return to 3.
int PlayerPrefsMgr::GetOpenBoosterCount(StartDashBoosterType type) {
  return P().GetInt(Key("_start_booster_count_", StartDashBoosterTypeName(type)), 3);
}
void PlayerPrefsMgr::SetOpenBoosterCount(StartDashBoosterType type, int count) {
  P().SetInt(Key("_start_booster_count_", StartDashBoosterTypeName(type)), count);
}
bool PlayerPrefsMgr::IsOpenBoosterUnLock(StartDashBoosterType type) {
  return P().GetBool(Key("_is_start_booster_unlock_", StartDashBoosterTypeName(type)), false);
}
// Unlocking goes one way: this writes true, and no method for start boosters writes false.
void PlayerPrefsMgr::SetOpenBoosterUnLock(StartDashBoosterType type) {
  P().SetBool(Key("_is_start_booster_unlock_", StartDashBoosterTypeName(type)), true);
}

// LevelChest::Press builds the same "_has_get_chest_" key by hand for its claim, so the prefix
// must change in both places.
bool PlayerPrefsMgr::HasGetChest(int level) { return P().GetBool(Key("_has_get_chest_", level), false); }
void PlayerPrefsMgr::SetHasGetChest(int level) { P().SetBool(Key("_has_get_chest_", level), true); }
int PlayerPrefsMgr::GetPlayCount(int level) { return P().GetInt(Key("_play_count_", level), 0); }
// Reads the old count and writes it back plus one; a level never played reads 0 and becomes 1.
void PlayerPrefsMgr::AddPlayCount(int level) { P().SetInt(Key("_play_count_", level), GetPlayCount(level) + 1); }

int PlayerPrefsMgr::GetWatchAdsInGameBoosterTimes(BoosterType type) {
  return P().GetInt(Key("_watchad_booster_times_", BoosterTypeName(type)), 0);
}
// Stores the count as given. No limit is applied and no day is checked, so both belong to the
// caller.
void PlayerPrefsMgr::SetWatchAdsInGameBoosterTimes(BoosterType type, int count) {
  P().SetInt(Key("_watchad_booster_times_", BoosterTypeName(type)), count);
}
// The prefix differs from that of the in-game boosters, which keeps the two sets of counts apart
// even if their types share a name.
int PlayerPrefsMgr::GetWatchAdsOpenBoosterTimes(StartDashBoosterType type) {
  return P().GetInt(Key("_watchad_open_booster_times_", StartDashBoosterTypeName(type)), 0);
}
void PlayerPrefsMgr::SetWatchAdsOpenBoosterTimes(StartDashBoosterType type, int count) {
  P().SetInt(Key("_watchad_open_booster_times_", StartDashBoosterTypeName(type)), count);
}
int PlayerPrefsMgr::NoAdsPresentTimes() { return P().GetInt("_noads_present_times", 0); }
void PlayerPrefsMgr::SetNoAdsPresentTimes(int v) { P().SetInt("_noads_present_times", v); }
int PlayerPrefsMgr::DoubleLivesTimes() { return P().GetInt("_double_lives_times", 0); }
void PlayerPrefsMgr::SetDoubleLivesTimes(int v) { P().SetInt("_double_lives_times", v); }
int PlayerPrefsMgr::WatchVideoSucceedTimes() { return P().GetInt("_watch_video_succeed_times", 0); }
void PlayerPrefsMgr::SetWatchVideoSucceedTimes(int v) { P().SetInt("_watch_video_succeed_times", v); }

int64_t PlayerPrefsMgr::OnlineTotalSeconds() { return P().GetLong("_online_total_seconds", 0); }
void PlayerPrefsMgr::SetOnlineTotalSeconds(int64_t v) { P().SetLong("_online_total_seconds", v); }
// A separate stored figure, not OnlineTotalSeconds divided by 60; writing one does not move the
// other.
int64_t PlayerPrefsMgr::UploadOnlineMinutes() { return P().GetLong("_online_total_minutes", 0); }
void PlayerPrefsMgr::SetUploadOnlineMinutes(int64_t v) { P().SetLong("_online_total_minutes", v); }
// A task that has never run reads 0, as if it had last run at time zero.
int64_t PlayerPrefsMgr::GetLastExecuteTimestamp(int taskId) {
  return P().GetLong(Key("_last_execute_timestamp_", taskId), 0);
}
void PlayerPrefsMgr::SetLastExecuteTimestamp(int taskId, int64_t ms) {
  P().SetLong(Key("_last_execute_timestamp_", taskId), ms);
}

bool PlayerPrefsMgr::HasRate() { return P().GetBool("_has_rate", false); }
void PlayerPrefsMgr::SetHasRate(bool v) { P().SetBool("_has_rate", v); }
int PlayerPrefsMgr::RateTimes() { return P().GetInt("_rate_times", 0); }
void PlayerPrefsMgr::SetRateTimes(int v) { P().SetInt("_rate_times", v); }
bool PlayerPrefsMgr::IsGiftCardSwitchUpload() { return P().GetBool("_is_gift_card_switch_upload", false); }
void PlayerPrefsMgr::SetIsGiftCardSwitchUpload(bool v) { P().SetBool("_is_gift_card_switch_upload", v); }
int64_t PlayerPrefsMgr::ConfigVersion() { return P().GetLong("_config_version", 0); }
void PlayerPrefsMgr::SetConfigVersion(int64_t v) { P().SetLong("_config_version", v); }

// The forwarding calls share one key space with the named methods above, so SetInt("_coin_count",
// 5) changes what CoinCount returns.
int PlayerPrefsMgr::GetInt(std::string_view key, int d) { return P().GetInt(key, d); }
void PlayerPrefsMgr::SetInt(std::string_view key, int v) { P().SetInt(key, v); }
int64_t PlayerPrefsMgr::GetLong(std::string_view key, int64_t d) { return P().GetLong(key, d); }
void PlayerPrefsMgr::SetLong(std::string_view key, int64_t v) { P().SetLong(key, v); }
float PlayerPrefsMgr::GetFloat(std::string_view key, float d) { return P().GetFloat(key, d); }
void PlayerPrefsMgr::SetFloat(std::string_view key, float v) { P().SetFloat(key, v); }
bool PlayerPrefsMgr::GetBool(std::string_view key, bool d) { return P().GetBool(key, d); }
void PlayerPrefsMgr::SetBool(std::string_view key, bool v) { P().SetBool(key, v); }
std::string PlayerPrefsMgr::GetString(std::string_view key, std::string_view d) { return P().GetString(key, d); }
void PlayerPrefsMgr::SetString(std::string_view key, std::string_view v) { P().SetString(key, v); }
void PlayerPrefsMgr::DeleteKey(std::string_view key) { P().DeleteKey(key); }
void PlayerPrefsMgr::CleanRecord() { P().CleanRecord(); }
void PlayerPrefsMgr::SaveRecord() { P().SaveRecord(); }

namespace PlainKeys {
// Uses the number of the type, unlike the protected keys, which use its name. Reordering
// BoosterType would therefore hand saved counts to other boosters.
std::string NumBoosters(BoosterType type) { return Key("num_boosters_", static_cast<int>(type)); }
// These three only build the key, for example "level_stars_7" for level 7; the caller does the
// reading and writing.
std::string LevelStars(int level) { return Key("level_stars_", level); }
std::string LevelScore(int level) { return Key("level_score_", level); }
std::string LevelGoal(int level) { return Key("level_goal_", level); }
}  // namespace PlainKeys

}  // namespace Brightvale
