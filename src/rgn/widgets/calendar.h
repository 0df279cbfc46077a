// TRgnCalendar: a month calendar. Two combo boxes choose the month and the year, a row of
// Russian weekday abbreviations heads up to six rows of day cells (TRgnCalendarItem, Monday
// first), today's cell is ringed in dark red, Saturdays and Sundays use WeekendFont, chosen
// days can be coloured (Marks), and a click on a day fires OnDayClick with the cell as sender.
//
// Layout for a calendar W x H with margin M and row height RH = (H - 2M) div 8: the combo boxes
// in the first row, the weekday names in the second, the days in the six rows at the bottom.
// Cells are rebuilt only when SetDate changes the date; nothing is re-laid out on resize.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/date_time.h"
#include "rgn/core/window.h"
#include "rgn/core/label.h"

class TRgnComboBox;

// A weekday's full name and its two-letter abbreviation.
struct TDayNameRec {
  const char* Name;
  const char* Short;
};

extern const TDayNameRec DayNames[7];  // Monday first
extern const char* const MonthNames[12];  // January first, nominative, lower case

// One day cell: a disc in Color (0 = none) with the day number centred in it.
class TRgnCalendarItem : public TRgnLabel {
 public:
  TRgnCalendarItem(int width, int height);

  std::uint8_t Kind = 2;                              // 2 = a day cell
  TDateTime Date = 0;                                 // the day at 23:59:59.999
  TArgb HighlightColor = WithAlpha(0xFFFF8000, 64);   // disc veil while hovered

  void Draw() override;
  void MouseEnter() override;
  void MouseLeave() override;
};

// A coloured day: every cell whose day equals the whole-day part of Date gets Color.
struct TCalendarMark {
  TDateTime Date = 0;
  TArgb Color = 0;
};

class TRgnCalendar : public TRgnContainer {
 public:
  TRgnCalendar(int width, int height);
  ~TRgnCalendar() override;

  TRect TodayRect{};                  // today's cell in calendar coordinates; empty when not shown
  int Margin = 8;                     // inner margin, pixels; used when the calendar is built
  TFont WeekendFont;                  // Saturdays and Sundays; the calendar font in dark red
  TRgnComboBox* MonthBox = nullptr;   // items 1..12, the month names
  TRgnComboBox* YearBox = nullptr;    // 21 years around the current one
  TRgnPanel* DaysPanel = nullptr;     // holds the day cells
  TNotifyEvent OnDayClick;            // sender = the clicked TRgnCalendarItem
  std::vector<TCalendarMark> Marks;   // applied by ApplyMarks; the first match wins

  // The shown month is the month of Date.
  TDateTime Date() const { return date_; }
  // When d differs from Date: store it and rebuild the day cells for its month.
  void SetDate(TDateTime d);
  // Re-fonts the cells, colours the marked days (the others lose an earlier mark), redraws.
  void ApplyMarks();
  // Today's day number (whole days since 1899-12-30); the ring follows it.
  static TDateTime Today();

  void Draw() override;

 protected:
  bool DrawOverChildren(TBitmap& picture, const TRect& area) override;  // the ring over today

 private:
  void BuildDays();
  void MonthChosen();
  void YearChosen();
  void Refresh();

  TDateTime date_ = 0;
};
