// TDateTime: a double counting days since 1899-12-30, its fraction the time of day (local
// time). Before 1899-12-30 the whole part is negative and the fraction still counts forward
// from midnight, as the format defines it.
#pragma once

#include <cstdint>

using TDateTime = double;

// A date-time split into fields, in the order the calendar widget uses.
struct TStamp {
  std::uint16_t Year = 0;
  std::uint16_t Month = 0;        // 1..12
  std::uint16_t Day = 0;          // 1..31
  std::uint16_t Millisecond = 0;  // 0..999
  std::uint16_t Second = 0;       // 0..59
  std::uint16_t Minute = 0;       // 0..59
  std::uint16_t Hour = 0;         // 0..23
  bool operator==(const TStamp&) const = default;
};

// Nearest millisecond; a fraction that rounds up to 24:00 moves to the next day.
TStamp DecodeStamp(TDateTime dateTime);
// Fields out of range are not checked: the date is counted from them arithmetically
// (month 13 is January of the next year).
TDateTime EncodeStamp(const TStamp& stamp);

TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
// Days since the epoch of a civil date and back (proleptic Gregorian calendar).
long long DaysFromCivil(int year, int month, int day);
void CivilFromDays(long long days, int& year, int& month, int& day);
// Day of the week, 1 = Monday .. 7 = Sunday.
int DayOfWeek(TDateTime dateTime);
// The local time now.
TDateTime Now();
