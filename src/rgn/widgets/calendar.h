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

  std::uint8_t Kind() const { return 2; }             // 2 = a day cell
  TDateTime Date() const { return date_; }            // the day at 23:59:59.999
  void SetDate(TDateTime d) { date_ = d; }            // set when the cell is built; not shown
  TArgb HighlightColor() const { return highlightColor_; }  // disc veil while hovered
  void SetHighlightColor(TArgb c);                          // if different: store, Draw

  void Draw() override;
  void MouseEnter() override;
  void MouseLeave() override;

 private:
  TDateTime date_ = 0;
  TArgb highlightColor_ = WithAlpha(0xFFFF8000, 64);
};

// A coloured day: every cell whose day equals the whole-day part of Date gets Color.
struct TCalendarMark {
  TDateTime Date = 0;
  TArgb Color = 0;
  friend bool operator==(const TCalendarMark&, const TCalendarMark&) = default;
};

class TRgnCalendar : public TRgnContainer {
 public:
  TRgnCalendar(int width, int height);
  ~TRgnCalendar() override;

  TNotifyEvent OnDayClick;            // sender = the clicked TRgnCalendarItem

  TRect TodayRect() const { return todayRect_; }  // today's cell in calendar coordinates; empty when not shown
  int Margin() const { return margin_; }          // inner margin, pixels, of the built calendar
  TRgnComboBox* MonthBox() const { return monthBox_; }  // items 1..12, the month names
  TRgnComboBox* YearBox() const { return yearBox_; }    // 21 years around the current one
  TRgnPanel* DaysPanel() const { return daysPanel_; }   // holds the day cells
  // Saturdays and Sundays; the calendar font in dark red at first.
  const TFont& WeekendFont() const { return weekendFont_; }
  void SetWeekendFont(const TFont& f);  // if different: store, ApplyMarks
  // Coloured days; the first match wins.
  const std::vector<TCalendarMark>& Marks() const { return marks_; }
  void SetMarks(const std::vector<TCalendarMark>& marks);  // if different: store, ApplyMarks

  // The shown month is the month of Date.
  TDateTime Date() const { return date_; }
  // When d differs from Date: store it, rebuild the day cells for its month, Draw (today's ring
  // goes with its cell).
  void SetDate(TDateTime d);
  // Re-fonts the cells, colours the marked days (the others lose an earlier mark), Draw.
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
  TRect todayRect_{};
  int margin_ = 8;
  TFont weekendFont_;
  TRgnComboBox* monthBox_ = nullptr;
  TRgnComboBox* yearBox_ = nullptr;
  TRgnPanel* daysPanel_ = nullptr;
  std::vector<TCalendarMark> marks_;
};
