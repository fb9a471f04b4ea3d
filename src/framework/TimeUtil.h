// Date-times and millisecond time stamps.
//
// DateTime is a wall-clock reading (year .. millisecond) without a zone, stored as milliseconds
// from 1970-01-01 00:00 of that same wall clock; whether it is local or UTC is the caller's
// knowledge, as the game's rules say which one they need. ToLocal / ToUniversal convert with the
// device's time zone.
#pragma once

#include <cstdint>
#include <string>

namespace Common::GameCore {

struct DateTime {
  int64_t ms = 0;  // milliseconds from 1970-01-01 00:00 on this wall clock

  static constexpr DateTime MinValue() { return {-62135596800000LL}; }  // 0001-01-01 00:00
  static DateTime FromFields(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                             int millisecond = 0);

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  int Millisecond() const;
  // Midnight of the same day.
  DateTime Date() const;

  DateTime AddMilliseconds(int64_t v) const { return {ms + v}; }
  DateTime AddSeconds(double s) const { return {ms + static_cast<int64_t>(s * 1000.0 + (s >= 0 ? 0.5 : -0.5))}; }
  DateTime AddDays(int d) const { return {ms + static_cast<int64_t>(d) * 86400000LL}; }

  // Device-zone conversions of a UTC reading to local and back.
  DateTime ToLocal() const;
  DateTime ToUniversal() const;

  // "yyyy-MM-dd HH:mm:ss".
  std::string ToString() const;

  auto operator<=>(const DateTime&) const = default;
};

class TimeUtil {
 public:
  // Whole milliseconds from 1970-01-01 00:00 to dt, its fields taken as they are.
  static int64_t ToTimeStamp(DateTime dt) { return dt.ms; }
  // 1970-01-01 00:00 plus ms milliseconds (UTC wall time).
  static DateTime ToDateTime(int64_t ms) { return {ms}; }
  // The device clock's now (Engine::DeviceClock), UTC and local.
  static DateTime UtcNow();
  static DateTime LocalNow();
};

}  // namespace Common::GameCore
