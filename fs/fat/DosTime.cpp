/*
 * Turns a DOS date and time into a FILETIME value. It unpacks the bit fields, rejects values that
 * name no real instant, lets mktime apply the local time zone, and rescales the Unix seconds it
 * returns.
 */
#include "fs/fat/DosTime.h"

#include <ctime>

namespace bravik {

namespace {

// Seconds from 1601-01-01 to 1970-01-01, both in UTC.
constexpr std::int64_t kUnixToFileTimeSeconds = 11644473600LL;
constexpr std::int64_t kTicksPerSecond = 10000000LL;

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

}  // namespace

std::uint64_t dosTimeToFileTime(std::uint16_t date, std::uint16_t time, std::uint8_t tenths) {
  // The date packs year since 1980 in 7 bits, then month in 4 bits and day in 5 bits. The time
  // packs hour in 5 bits, minute in 6 bits and seconds halved in 5 bits.
  const int year = (date >> 9) + 1980;
  const int month = (date >> 5) & 15;
  const int day = date & 31;
  const int hour = time >> 11;
  const int minute = (time >> 5) & 63;
  int second = (time & 31) * 2;
  // Example: a field of 14 gives 28 s, and tenths of 150 make it 29. Fields of 30 and above
  // already exceed 59 and are refused below.
  if ((time & 31) < 30 && tenths > 99) ++second;
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59)
    return fileTimeNow();
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;  // let the time zone rules decide
  const std::time_t utc = std::mktime(&local);
  if (utc == static_cast<std::time_t>(-1)) return fileTimeNow();
  // Example: a utc of 0 gives 116444736000000000.
  return static_cast<std::uint64_t>((static_cast<std::int64_t>(utc) + kUnixToFileTimeSeconds) *
                                    kTicksPerSecond);
}

}  // namespace bravik
