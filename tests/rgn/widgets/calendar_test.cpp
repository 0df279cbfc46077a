// The month calendar: where the days of a month stand, today's ring, the month and year
// choosers, marks and day clicks.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/text/date_time.h"
#include "rgn/widgets/calendar.h"
#include "rgn/widgets/combo_box.h"

namespace {

// Collects the days panel's items in panel order, which the tests read as day 1 first.
// dynamic_cast gives null for any item that is not a TRgnCalendarItem, and every caller
// dereferences the result unchecked, so the panel must hold only day cells.
std::vector<TRgnCalendarItem*> Cells(const TRgnCalendar& c) {
  std::vector<TRgnCalendarItem*> out;
  for (const auto& o : c.DaysPanel()->Items()) out.push_back(dynamic_cast<TRgnCalendarItem*>(o.get()));
  return out;
}

// 260 x 240 with margin 8: rows of (240 - 16) div 8 = 28, cells of Trunc(244 / 7) = 34 x 28.
constexpr int kCellW = 34, kCellH = 28;

// The cases cover every first weekday from 1 to 7, plus Februaries under the century rules (1900
// and 2100 common, 2000 leap). The row count is ceil((firstWeekday - 1 + days) / 7). For example,
// March 2025 starts on a Saturday: 5 + 31 = 36, which gives 6 rows. February 2021 starts on a
// Monday: 0 + 28 = 28, which gives 4 rows.
TEST(Calendar, MonthsStartingOnEachWeekdayAndFebruariesFillTheirRows) {
  struct Case {
    int year, month;
    // Uses the same 1..7 scale as DayOfWeek, so a cell's Left is kCellW * (weekday - 1). Sunday,
    // 7, sits at x = 204.
    int firstWeekday;  // 1 = Monday
    int days;
    int rows;
  };
  const Case cases[] = {
      {2024, 1, 1, 31, 5},  {2024, 10, 2, 31, 5}, {2025, 1, 3, 31, 5},  {2024, 8, 4, 31, 5},
      {2024, 3, 5, 31, 5},  {2025, 3, 6, 31, 6},  {2024, 12, 7, 31, 6}, {2024, 9, 7, 30, 6},
      {2021, 2, 1, 28, 4},  {2024, 2, 4, 29, 5},  {2000, 2, 2, 29, 5},  {1900, 2, 4, 28, 5},
      {2100, 2, 1, 28, 4},  {2032, 2, 7, 29, 5},
  };
  // One calendar serves every case, so each SetDate must rebuild the cells; the count goes from 31
  // down to 28 and back.
  TRgnCalendar cal(260, 240);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
    cal.SetDate(EncodeDate(c.year, c.month, 1));
    const auto cells = Cells(cal);
    ASSERT_EQ(int(cells.size()), c.days);
    EXPECT_EQ(cells[0]->Left(), kCellW * (c.firstWeekday - 1));
    EXPECT_EQ(cells[0]->Top(), 0);
    int lastRow = 0;
    for (int d = 1; d <= c.days; ++d) {
      const TRgnCalendarItem* cell = cells[std::size_t(d - 1)];
      const int weekday = DayOfWeek(EncodeDate(c.year, c.month, d));
      EXPECT_EQ(cell->Left(), kCellW * (weekday - 1)) << "day " << d;
      // The row is (d - 1 + firstWeekday - 1) div 7. September 2024 starts on a Sunday: day 1
      // gives 6 / 7 = 0, day 2 gives 7 / 7 = 1 (y = 28), and day 30 gives 35 / 7 = 5, its sixth
      // row.
      EXPECT_EQ(cell->Top(), kCellH * ((d - 1 + c.firstWeekday - 1) / 7)) << "day " << d;
      EXPECT_EQ(cell->Text(), std::string(" ").append(std::to_string(d)).append(" "));
      // Every cell carries its own day with the same fixed time parts 999, 59, 59, 23, not
      // midnight.
      EXPECT_EQ(DecodeStamp(cell->Date()), (TStamp{std::uint16_t(c.year), std::uint16_t(c.month),
                                                 std::uint16_t(d), 999, 59, 59, 23}));
      // Only weekdays 6 and 7 get font colour 128; the other weekdays get 0.
      EXPECT_EQ(cell->Font().Color, TWinColor(weekday > 5 ? 128u : 0u)) << "day " << d;
      lastRow = cell->Top() / kCellH;
    }
    EXPECT_EQ(lastRow + 1, c.rows);
    // Even six-row months keep the last cell inside the panel: 6 * 28 = 168.
    EXPECT_LE(cells.back()->Bottom(), cal.DaysPanel()->Height());
  }
}

// Depends on the real clock, so it reads Today() rather than fixing a date.
TEST(Calendar, TodayIsRingedOnlyInItsOwnMonth) {
  TRgnCalendar cal(260, 240);
  const TStamp today = DecodeStamp(TRgnCalendar::Today());
  // The ring and TodayRect are checked only after Draw.
  cal.Draw();
  const TRgnCalendarItem* cell = Cells(cal)[today.Day - 1];
  // TodayRect is in the calendar's coordinates: the cell's rectangle offset by the days panel's
  // position.
  const TRect expected{cell->Left() + cal.DaysPanel()->Left(), cell->Top() + cal.DaysPanel()->Top(),
                       cell->Right() + cal.DaysPanel()->Left(), cell->Bottom() + cal.DaysPanel()->Top()};
  EXPECT_EQ(cal.TodayRect(), expected);
  // The ring's leftmost point: x = left + (w - d) div 2 + 2 with d = 34, halfway down the ring.
  const TArgb ring = cal.Buffer()->Pixel(expected.Left + 2, expected.Top + (28 - 34) / 2 + 2 + 14);
  EXPECT_GT(RedOf(ring), 0x90);
  EXPECT_LT(GreenOf(ring), 0x90);

  // The same month a year later does not hold today, so Draw leaves TodayRect empty.
  cal.SetDate(EncodeDate(today.Year + 1, today.Month, 1));
  cal.Draw();
  EXPECT_TRUE(cal.TodayRect().Empty());
}

TEST(Calendar, TheChoosersStartOnTodayAndMoveTheShownMonth) {
  TRgnCalendar cal(260, 240);
  const TStamp today = DecodeStamp(TRgnCalendar::Today());
  EXPECT_EQ(cal.MonthBox()->SelectedId(), today.Month);
  EXPECT_EQ(cal.YearBox()->Text(), std::to_string(today.Year));
  // The year list spans today's year minus 10 through plus 10, which is 21 entries.
  ASSERT_EQ(cal.YearBox()->List()->Count(), 21);
  EXPECT_EQ(cal.YearBox()->List()->ItemAt(0)->Text, std::to_string(today.Year - 10));
  EXPECT_EQ(cal.YearBox()->List()->ItemAt(20)->Text, std::to_string(today.Year + 10));

  // Changing the month chooser alone moves Date, to day 1 of that month.
  cal.MonthBox()->SetItemIndex(1);  // February of the shown year, from its 1st at midnight
  EXPECT_EQ(cal.Date(), EncodeDate(today.Year, 2, 1));
  // Year index 0 keeps the February chosen above and moves to today's year minus 10.
  cal.YearBox()->SetItemIndex(0);
  EXPECT_EQ(cal.Date(), EncodeDate(today.Year - 10, 2, 1));
  // The Gregorian leap rule decides whether that February rebuilds 28 or 29 cells.
  const bool leap = (today.Year - 10) % 4 == 0 && ((today.Year - 10) % 100 != 0 || (today.Year - 10) % 400 == 0);
  EXPECT_EQ(Cells(cal).size(), leap ? 29u : 28u);
}

// Marks match by day whatever their time. Of the two marks for May 9, the cell shows the first
// listed (the noon one). The June mark colours nothing while May is shown.
TEST(Calendar, MarksColourTheirDaysAndAreTakenBackWhenRemoved) {
  TRgnCalendar cal(260, 240);
  cal.SetDate(EncodeDate(2024, 5, 1));
  cal.SetMarks({{EncodeDate(2024, 5, 9) + 0.5, 0xFF80C080}, {EncodeDate(2024, 5, 9), 0xFFFF0000},
               {EncodeDate(2024, 6, 9), 0xFF0000FF}});
  const auto cells = Cells(cal);
  for (int d = 1; d <= 31; ++d) EXPECT_EQ(cells[d - 1]->Color(), d == 9 ? 0xFF80C080u : 0u) << d;
  const TRgnCalendarItem* ninth = cells[8];
  // Row 3 at the cell's centre lies above the day number, where only the mark's disc paints.
  EXPECT_EQ(ninth->Buffer()->Pixel(ninth->Width() / 2, 3), 0xFF80C080u);  // the disc, above the text
  // An empty set clears the colour on the same cell objects.
  cal.SetMarks({});
  EXPECT_EQ(ninth->Color(), 0u);
}

TEST(Calendar, ADayClickNamesTheCell) {
  TRgnCalendar cal(260, 240);
  TRgnObject* clicked = nullptr;
  // The sender is the clicked cell, not the calendar.
  cal.OnDayClick = [&](TRgnObject* sender) { clicked = sender; };
  TRgnCalendarItem* cell = Cells(cal)[4];
  cell->Click();
  EXPECT_EQ(clicked, cell);
}

// Setting the date already shown must not rebuild: the first cell keeps its identity.
TEST(Calendar, SetDateWithinTheSameDayKeepsTheCells) {
  TRgnCalendar cal(260, 240);
  cal.SetDate(EncodeDate(2024, 5, 1));
  const TRgnCalendarItem* first = Cells(cal)[0];
  cal.SetDate(EncodeDate(2024, 5, 1));
  EXPECT_EQ(Cells(cal)[0], first);
}

}  // namespace
