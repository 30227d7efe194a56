/*
 * Converts between Unix seconds, FILETIME and SYSTEMTIME by way of one 64-bit count of
 * 100-nanosecond units since 1601. Calendar dates pass through a day number relative to 1970,
 * computed arithmetically in both directions. Only the local-time conversion consults the system's
 * time zone. The BOOL functions return FALSE on null pointers and values out of range, leaving the
 * output unwritten.
 */
#include "phone/FileTimes.h"

#include <ctime>
#include <limits>

#include "device/phone.h"

namespace platform::phone {
namespace {

constexpr std::int64_t secondsFrom1601To1970 = 11644473600;
constexpr std::int64_t unitsPerSecond = 10000000;
constexpr std::int64_t unitsPerMillisecond = 10000;

FILETIME fromUnits(std::uint64_t units) {
  return FILETIME{static_cast<DWORD>(units & 0xFFFFFFFFu), static_cast<DWORD>(units >> 32)};
}

std::uint64_t toUnits(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the very end; January and February
  // belong to the year before.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 -
  // 719468 gives 0.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  // Rounds down for negative days too, so that doe stays within 0 to 146096: z = -1 gives era -1
  // and doe 146096.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March as 0, so 9 is December and 10 is January, which line up with the
  // next calendar year below.
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

}  // namespace

FILETIME fileTimeFromUnixSeconds(std::int64_t seconds) {
  // Both bounds are tested before the multiplication, which could otherwise overflow; times
  // outside them are clamped to the ends of the range.
  constexpr std::int64_t latest = std::numeric_limits<std::int64_t>::max() / unitsPerSecond - secondsFrom1601To1970;
  if (seconds <= -secondsFrom1601To1970) return fromUnits(0);
  if (seconds >= latest) return fromUnits(static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
  return fromUnits(static_cast<std::uint64_t>((seconds + secondsFrom1601To1970) * unitsPerSecond));
}

}  // namespace platform::phone

using namespace platform::phone;

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, FILETIME* lpLocalFileTime) {
  if (!lpFileTime || !lpLocalFileTime) return FALSE;
  const std::uint64_t units = toUnits(*lpFileTime);
  if (units > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return FALSE;
  const std::time_t utc = static_cast<std::time_t>(static_cast<std::int64_t>(units) / unitsPerSecond -
                                                   secondsFrom1601To1970);
  std::tm local{};
  if (!localtime_r(&utc, &local)) return FALSE;
  // Uses the zone offset in force at that moment, summer time included: one hour east adds 3600 *
  // 10000000 units.
  const std::int64_t shifted = static_cast<std::int64_t>(units) + static_cast<std::int64_t>(local.tm_gmtoff) * unitsPerSecond;
  if (shifted < 0) return FALSE;
  *lpLocalFileTime = fromUnits(static_cast<std::uint64_t>(shifted));
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, SYSTEMTIME* lpSystemTime) {
  if (!lpFileTime || !lpSystemTime) return FALSE;
  const std::uint64_t units = toUnits(*lpFileTime);
  if (units > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return FALSE;
  const std::int64_t total = static_cast<std::int64_t>(units);
  const std::int64_t seconds = total / unitsPerSecond - secondsFrom1601To1970;
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  // Division truncates toward zero, so times before 1970 need a borrow: second -1 becomes day -1
  // with rest 86399, 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  std::int64_t year;
  unsigned month, day;
  civilFromDays(days, year, month, day);
  if (year > 30827) return FALSE;
  lpSystemTime->wYear = static_cast<WORD>(year);
  lpSystemTime->wMonth = static_cast<WORD>(month);
  lpSystemTime->wDay = static_cast<WORD>(day);
  // days % 7 lies between -6 and 6, and adding 11 keeps it positive: day 0 gives 4, Thursday, and
  // day -1 gives 3, Wednesday.
  lpSystemTime->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  lpSystemTime->wHour = static_cast<WORD>(rest / 3600);
  lpSystemTime->wMinute = static_cast<WORD>(rest / 60 % 60);
  lpSystemTime->wSecond = static_cast<WORD>(rest % 60);
  // What is left below a second, cut to whole milliseconds: 1234567 units give 123.
  lpSystemTime->wMilliseconds = static_cast<WORD>(total % unitsPerSecond / unitsPerMillisecond);
  return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, FILETIME* lpFileTime) {
  if (!lpSystemTime || !lpFileTime) return FALSE;
  const SYSTEMTIME& t = *lpSystemTime;
  // The lower year keeps the count from going negative and the upper one keeps it within 63 bits.
  // The weekday is not looked at.
  if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 || t.wHour > 23 ||
      t.wMinute > 59 || t.wSecond > 59 || t.wMilliseconds > 999) {
    return FALSE;
  }
  static constexpr unsigned monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (t.wYear % 4 == 0 && t.wYear % 100 != 0) || t.wYear % 400 == 0;
  // February 29 passes in 2000 but not in 1900, since century years are leap only when divisible
  // by 400.
  if (t.wDay > monthDays[t.wMonth - 1] + (t.wMonth == 2 && leap ? 1u : 0u)) return FALSE;
  const std::int64_t days = daysFromCivil(t.wYear, t.wMonth, t.wDay);
  const std::int64_t seconds = days * 86400 + t.wHour * 3600 + t.wMinute * 60 + t.wSecond;
  const std::int64_t units = (seconds + secondsFrom1601To1970) * unitsPerSecond + t.wMilliseconds * unitsPerMillisecond;
  *lpFileTime = fromUnits(static_cast<std::uint64_t>(units));
  return TRUE;
}
