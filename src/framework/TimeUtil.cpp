/*
 * Converts between calendar fields and a signed count of milliseconds, and between UTC and local
 * readings. The getters split the count into days and a remainder, and CivilFromDays turns the
 * days into a date; FromFields goes the other way through DaysFromCivil. Divisions of the count
 * round down, so readings before 1970 work too.
 */
#include "framework/TimeUtil.h"

#include <cstdio>

#include "engine/Time.h"

namespace Common::GameCore {
namespace {

// Rounds toward minus infinity where plain division rounds toward zero: -1 ms belongs to day -1,
// not day 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 -> civil date (proleptic Gregorian).
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  // Counts from 0000-03-01 instead of 1970. With years starting in March the leap day comes last,
  // so it does not disturb the month arithmetic.
  z += 719468;
  int64_t era = FloorDiv(z, 146097);
  int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. The last term keeps the final day of a
  // 400-year era in year 399 instead of 400.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t yy = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0; five of them in a row from there span 153 days.
  int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close the March-based year, so their calendar year is one higher.
  y = static_cast<int>(yy + (m <= 2));
}

int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  int64_t era = FloorDiv(y, 400);
  int64_t yoe = y - era * 400;
  // For 1970-01-01 the year is 1969 and the month 10, so doy is 306 and the final result 0.
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int64_t ZoneOffsetMs(int64_t utcMs) { return Engine::DeviceClock::LocalOffsetMs(utcMs); }

}  // namespace

DateTime DateTime::FromFields(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  return {DaysFromCivil(year, month, day) * 86400000LL + hour * 3600000LL + minute * 60000LL + second * 1000LL +
          millisecond};
}

int DateTime::Year() const {
  int y, m, d;
  CivilFromDays(FloorDiv(ms, 86400000LL), y, m, d);
  return y;
}
int DateTime::Month() const {
  int y, m, d;
  CivilFromDays(FloorDiv(ms, 86400000LL), y, m, d);
  return m;
}
int DateTime::Day() const {
  int y, m, d;
  CivilFromDays(FloorDiv(ms, 86400000LL), y, m, d);
  return d;
}
// For ms -1 the day starts at -86400000, which leaves 86399999 and so hour 23.
int DateTime::Hour() const { return static_cast<int>((ms - FloorDiv(ms, 86400000LL) * 86400000LL) / 3600000LL); }
int DateTime::Minute() const { return static_cast<int>((ms - FloorDiv(ms, 3600000LL) * 3600000LL) / 60000LL); }
int DateTime::Second() const { return static_cast<int>((ms - FloorDiv(ms, 60000LL) * 60000LL) / 1000LL); }
int DateTime::Millisecond() const { return static_cast<int>(ms - FloorDiv(ms, 1000LL) * 1000LL); }
DateTime DateTime::Date() const { return {FloorDiv(ms, 86400000LL) * 86400000LL}; }

DateTime DateTime::ToLocal() const {
  if (*this == MinValue()) return *this;  // the "never synchronised" value stays recognisable
  return {ms + ZoneOffsetMs(ms)};
}

DateTime DateTime::ToUniversal() const {
  if (*this == MinValue()) return *this;
  // The offset at the local reading's own instant: guess with the offset at ms, then correct once.
  int64_t guess = ms - ZoneOffsetMs(ms);
  return {ms - ZoneOffsetMs(guess)};
}

std::string DateTime::ToString() const {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", Year(), Month(), Day(), Hour(), Minute(), Second());
  return buf;
}

DateTime TimeUtil::UtcNow() { return {Engine::DeviceClock::UtcMs()}; }
DateTime TimeUtil::LocalNow() { return UtcNow().ToLocal(); }

}  // namespace Common::GameCore
