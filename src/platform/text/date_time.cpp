/*
 * Converts between TDateTime values and calendar fields. DaysFromCivil and CivilFromDays handle
 * the whole days, EncodeTime and the millisecond split in DecodeStamp handle the fraction, and
 * EncodeStamp and DecodeStamp join the two. For negative values the fraction is kept as a
 * magnitude and joined by sign, so it still reads as time after midnight.
 */
#include "platform/text/date_time.h"

#include <cmath>
#include <ctime>

namespace {
constexpr long long kMsPerDay = 86'400'000;
// Days from 1970-01-01 to 1899-12-30.
constexpr long long kEpochOffset = -25569;
}  // namespace

// Howard Hinnant's days_from_civil, counted from 1970-01-01.
long long DaysFromCivil(int year, int month, int day) {
  // The year is taken to start in March so that the leap day falls last; January and February
  // count with the year before.
  long long y = static_cast<long long>(year) - (month <= 2);
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long mp = (month + 9) % 12;
  const long long doy = (153 * mp + 2) / 5 + day - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Subtracting the negative offset adds 25569, so the result counts from 1899-12-30: 1970-01-01
  // gives 25569 and 1899-12-30 gives 0.
  return era * 146097 + doe - 719468 - kEpochOffset;
}

void CivilFromDays(long long days, int& year, int& month, int& day) {
  const long long z = days + kEpochOffset + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

TDateTime EncodeDate(int year, int month, int day) {
  // Normalise the month so that month 13 is January of the next year.
  const int zeroBased = month - 1;
  // This is floor division. Month 0 gives yearShift -1 and so December of the year before; month
  // 13 gives yearShift 1 and January. The day is added arithmetically, so day 0 is the last day of
  // the previous month.
  const int yearShift = zeroBased >= 0 ? zeroBased / 12 : (zeroBased - 11) / 12;
  const int normalMonth = zeroBased - yearShift * 12 + 1;
  return static_cast<double>(DaysFromCivil(year + yearShift, normalMonth, 1) + day - 1);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  return (((hour * 60LL + minute) * 60 + second) * 1000 + millisecond) / double(kMsPerDay);
}

TStamp DecodeStamp(TDateTime dateTime) {
  long long days = static_cast<long long>(std::trunc(dateTime));
  // The fraction is taken as a magnitude, which matches EncodeStamp subtracting the time from
  // negative dates.
  long long ms = std::llround(std::fabs(dateTime - static_cast<double>(days)) * kMsPerDay);
  // A fraction within half a millisecond of a whole day rounds to 86,400,000. It becomes 00:00 of
  // the next day, or of the day before when the value is negative.
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    days += dateTime < 0 ? -1 : 1;
  }
  int year = 0, month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  TStamp stamp;
  stamp.Year = static_cast<std::uint16_t>(year);
  stamp.Month = static_cast<std::uint16_t>(month);
  stamp.Day = static_cast<std::uint16_t>(day);
  stamp.Millisecond = static_cast<std::uint16_t>(ms % 1000);
  stamp.Second = static_cast<std::uint16_t>(ms / 1000 % 60);
  stamp.Minute = static_cast<std::uint16_t>(ms / 60'000 % 60);
  stamp.Hour = static_cast<std::uint16_t>(ms / 3'600'000);
  return stamp;
}

TDateTime EncodeStamp(const TStamp& stamp) {
  const TDateTime date = EncodeDate(stamp.Year, stamp.Month, stamp.Day);
  const TDateTime time = EncodeTime(stamp.Hour, stamp.Minute, stamp.Second, stamp.Millisecond);
  return date >= 0 ? date + time : date - time;
}

int DayOfWeek(TDateTime dateTime) {
  // 1899-12-30 was a Saturday.
  const long long days = static_cast<long long>(std::floor(dateTime));
  // Day 0 gives (0 + 5) % 7 + 1 = 6, Saturday. The extra + 7 keeps negative remainders in 0..6.
  return static_cast<int>(((days + 5) % 7 + 7) % 7) + 1;
}

TDateTime Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 1'000'000));
}
