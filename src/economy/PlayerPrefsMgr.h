// The game's typed view of the protected store: one property or operation per stored key of the
// wallet, reward counters, check-in state, tutorial flags, ad allowances, online time, rating and
// remote-config state. Everything forwards to Common::CommonPrefsMgr (hashed keys, encrypted
// values); nothing is cached here, so a value is exactly what the protected store answers.
//
// Keys with a "{0}" part take the enumeration member's name ("_start_booster_count_AddMoves"),
// or the level number in decimal. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "board/BoardTypes.h"

namespace Brightvale {

using Tilecraft::Game::Common::BoosterType;
using Tilecraft::Game::Common::StartDashBoosterType;

// Member names as they appear in stored keys and analytics ("Lollipop", "AddMoves").
std::string_view BoosterTypeName(BoosterType type);
std::string_view StartDashBoosterTypeName(StartDashBoosterType type);

class PlayerPrefsMgr {
 public:
  static PlayerPrefsMgr& Instance();

  // Wallet (use UserModel to change it: it also notifies and reports).
  int CoinCount();
  void SetCoinCount(int v);
  float CashValue();
  void SetCashValue(float v);
  // Coins moved on the device alone, signed (see UserModel::SpendCoins).
  int LocalCoinMoves();
  void SetLocalCoinMoves(int v);
  int LastUpdatedCoinCount();
  void SetLastUpdatedCoinCount(int v);
  float LastUpdatedCashValue();
  void SetLastUpdatedCashValue(float v);
  int LastUpdateCashCount();
  void SetLastUpdateCashCount(int v);

  // Reward ordinals and stars.
  int CashRewardCount();
  void SetCashRewardCount(int v);
  int LevelBoxRewardCount();
  void SetLevelBoxRewardCount(int v);
  int CurrentStars();
  void SetCurrentStars(int v);
  int StarsRewardCount();
  void SetStarsRewardCount(int v);

  // Daily reward.
  bool IsTodayCheckIn();
  void SetIsTodayCheckIn(bool v);
  int CheckInDay();
  void SetCheckInDay(int v);
  int CheckInTime();
  void SetCheckInTime(int v);
  int AllCheckInTime();
  // Also uploads the analytics event DailyReward with the new total as its tab.
  void SetAllCheckInTime(int v);
  int LoginInTimes();
  void SetLoginInTimes(int v);
  // Local time of the last entry into the main view (ms); written at start-up, read by nobody yet.
  int64_t LogInTime();
  void SetLogInTime(int64_t v);

  bool IsPopupBeenShown();
  void SetIsPopupBeenShown(bool v);

  // Tutorial steps, by GuideStep member name.
  bool CanShowGuide(std::string_view guideStep);
  void SetGuideShowed(std::string_view guideStep);

  // Start boosters (prefer GameModel: it notifies).
  int GetOpenBoosterCount(StartDashBoosterType type);
  void SetOpenBoosterCount(StartDashBoosterType type, int count);
  bool IsOpenBoosterUnLock(StartDashBoosterType type);
  void SetOpenBoosterUnLock(StartDashBoosterType type);

  // Level chests and play counts.
  bool HasGetChest(int level);
  void SetHasGetChest(int level);
  int GetPlayCount(int level);
  void AddPlayCount(int level);

  // Daily video allowances.
  int GetWatchAdsInGameBoosterTimes(BoosterType type);
  void SetWatchAdsInGameBoosterTimes(BoosterType type, int count);
  int GetWatchAdsOpenBoosterTimes(StartDashBoosterType type);
  void SetWatchAdsOpenBoosterTimes(StartDashBoosterType type, int count);
  int NoAdsPresentTimes();
  void SetNoAdsPresentTimes(int v);
  int DoubleLivesTimes();
  void SetDoubleLivesTimes(int v);
  int WatchVideoSucceedTimes();
  void SetWatchVideoSucceedTimes(int v);

  // Online time and timed tasks.
  int64_t OnlineTotalSeconds();
  void SetOnlineTotalSeconds(int64_t v);
  int64_t UploadOnlineMinutes();
  void SetUploadOnlineMinutes(int64_t v);
  int64_t GetLastExecuteTimestamp(int taskId);
  void SetLastExecuteTimestamp(int taskId, int64_t ms);

  // Rating, start-up record and remote configuration.
  bool HasRate();
  void SetHasRate(bool v);
  int RateTimes();
  void SetRateTimes(int v);
  bool IsGiftCardSwitchUpload();
  void SetIsGiftCardSwitchUpload(bool v);
  int64_t ConfigVersion();
  void SetConfigVersion(int64_t v);

  // Forwarding.
  int GetInt(std::string_view key, int defaultValue = 0);
  void SetInt(std::string_view key, int v);
  int64_t GetLong(std::string_view key, int64_t defaultValue = 0);
  void SetLong(std::string_view key, int64_t v);
  float GetFloat(std::string_view key, float defaultValue = 0);
  void SetFloat(std::string_view key, float v);
  bool GetBool(std::string_view key, bool defaultValue = false);
  void SetBool(std::string_view key, bool v);
  std::string GetString(std::string_view key, std::string_view defaultValue = {});
  void SetString(std::string_view key, std::string_view v);
  void DeleteKey(std::string_view key);
  void CleanRecord();
  void SaveRecord();

 private:
  PlayerPrefsMgr() = default;
};

// Keys of the plain store (written in clear by the match-3 core and the game views).
namespace PlainKeys {
inline constexpr std::string_view NumLives = "num_lives";
inline constexpr std::string_view NextLifeTime = "next_life_time";
inline constexpr std::string_view NextLevel = "next_level";
inline constexpr std::string_view SoundEnabled = "sound_enabled";
inline constexpr std::string_view MusicEnabled = "music_enabled";
inline constexpr std::string_view AvatarSelected = "avatar_selected";
// "num_boosters_" + the BoosterType value in decimal.
std::string NumBoosters(BoosterType type);
std::string LevelStars(int level);
std::string LevelScore(int level);
std::string LevelGoal(int level);
}  // namespace PlainKeys

}  // namespace Brightvale
