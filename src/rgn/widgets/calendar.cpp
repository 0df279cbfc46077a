/*
 * A month calendar made of two combo boxes and a panel of day cells. The constructor fills the
 * month and year boxes and calls BuildDays, which adds one TRgnCalendarItem for each day of
 * date_'s month. SetDate clears and rebuilds those cells, and the combo boxes reach it through
 * MonthChosen and YearChosen. ApplyMarks re-fonts and recolours the existing cells from
 * weekendFont_ and marks_. Draw paints the frame and the weekday names and finds today's cell for
 * todayRect_, and DrawOverChildren rings that cell.
 */
#include "rgn/widgets/calendar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "rgn/core/event.h"
#include "rgn/widgets/combo_box.h"

const TDayNameRec DayNames[7] = {
    {"понедельник", "пн"}, {"вторник", "вт"}, {"среда", "ср"},       {"четверг", "чт"},
    {"пятница", "пт"},     {"суббота", "сб"}, {"воскресенье", "вс"},
};

const char* const MonthNames[12] = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                                    "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};

namespace {
constexpr TWinColor kDarkRed = TWinColor(128);  // the weekend font colour, 0x00BBGGRR

// December wraps to January 1 of the next year, so month 12 of 2024 is measured against
// 2025-01-01.
int DaysInMonth(int year, int month) {
  const int nextYear = month == 12 ? year + 1 : year;
  const int nextMonth = month == 12 ? 1 : month + 1;
  return int(DaysFromCivil(nextYear, nextMonth, 1) - DaysFromCivil(year, month, 1));
}

// Weekdays count from 1 for Monday, as BuildDays places them, so 6 and 7 are Saturday and Sunday.
bool IsWeekend(TDateTime d) { return DayOfWeek(d) > 5; }
}  // namespace

// --- TRgnCalendarItem ------------------------------------------------------------------------

TRgnCalendarItem::TRgnCalendarItem(int width, int height) : TRgnLabel(width, height) {
  SetAlignment(saCenter);
  SetLineAlignment(saCenter);
}

void TRgnCalendarItem::Draw() {
  if (!BeginDraw()) return;
  TCanvas g(*buffer_);
  g.Font = font_;
  const int w = Width(), h = Height();
  // The disc is a square of side min(w, h) centred in the cell, with a radius that makes it round.
  // A 40 x 30 cell gives s = 30, x = 5, y = 0, r = 14.
  const int s = std::min(w, h);
  const int x = (w - s) / 2, y = (h - s) / 2;
  const float r = float(s / 2 - 1);
  g.FillRoundRect(x, y, s - 1, s - 1, r, r, 0, 0, color_);
  if (Hovered() && Kind() == 2) g.FillRoundRect(x, y, s - 1, s - 1, r, r, 0, 0, highlightColor_);
  g.DrawTextInRect(Text(), TRect{0, 2, w, h},
                   TTextStyle{.Color = ColorRefToARGB(font_.Color, std::uint8_t(Alpha() & 255)),
                              .Alignment = Alignment(),
                              .LineAlignment = LineAlignment(),
                              .Shift = Alignment() == saCenter ? 5 : 0});
}

void TRgnCalendarItem::MouseEnter() {
  TRgnLabel::MouseEnter();
  // Redrawn so that the hover veil in Draw follows the pointer.
  Draw();
}

void TRgnCalendarItem::MouseLeave() {
  TRgnLabel::MouseLeave();
  Draw();
}

// --- TRgnCalendar ----------------------------------------------------------------------------

TDateTime TRgnCalendar::Today() { return std::trunc(Now()); }

TRgnCalendar::TRgnCalendar(int width, int height) : TRgnContainer(width, height) {
  date_ = Today();
  color_ = 0xFFFFFFFF;
  weekendFont_ = font_;
  weekendFont_.Color = kDarkRed;
  const int m = margin_, w = width, h = height;
  // Eight equal rows fit inside the margins. With h = 300 and m = 8, rowHeight = 284 / 8 = 35.
  const int rowHeight = (h - 2 * m) / 8;
  const TStamp shown = DecodeStamp(date_);

  // Five tenths of the inner width. With w = 300 that is 28 * 5 = 140, and the year box is 28 * 4
  // = 112, placed at 300 - 8 - 112 = 180.
  monthBox_ = &Add<TRgnComboBox>((w - 2 * m) / 10 * 5, rowHeight);
  monthBox_->SetFont(font_);
  monthBox_->SetColor(0xFFFFFFFF);
  monthBox_->SetPos(m, m);
  // Each item's id is its month number, which MonthChosen uses directly.
  for (int i = 0; i < 12; ++i) monthBox_->List()->AddItem(i + 1, MonthNames[i]);
  monthBox_->List()->ItemsChanged();
  monthBox_->SelectByText(MonthNames[shown.Month - 1]);
  monthBox_->OnChange = [this](TRgnObject*) { MonthChosen(); };
  monthBox_->Draw();

  yearBox_ = &Add<TRgnComboBox>((w - 2 * m) / 10 * 4, rowHeight);
  yearBox_->SetFont(font_);
  yearBox_->SetColor(0xFFFFFFFF);
  yearBox_->SetPos(w - m - yearBox_->Width(), m);
  const int thisYear = DecodeStamp(Today()).Year;
  // The ids run from -10 to 10 and are never read: YearChosen parses the text.
  for (int i = 0; i <= 20; ++i) yearBox_->List()->AddItem(i - 10, std::to_string(thisYear + i - 10));
  yearBox_->List()->ItemsChanged();
  // A year outside the list selects its first item.
  yearBox_->SelectByText(std::to_string(shown.Year));
  yearBox_->OnChange = [this](TRgnObject*) { YearChosen(); };
  yearBox_->Draw();

  // The six bottom rows. With the numbers above it is 284 x 210 at y = 300 - 8 - 210 = 82.
  daysPanel_ = &Add<TRgnPanel>(w - 2 * m, rowHeight * 6);
  daysPanel_->SetPos(m, h - m - daysPanel_->Height());
  daysPanel_->SetColor(0);
  BuildDays();
}

TRgnCalendar::~TRgnCalendar() = default;

void TRgnCalendar::Refresh() { Draw(); }

// One cell per day of the shown month; the row advances at each Monday after the 1st (the
// ISO week changes there), so a month starting on Sunday puts the 1st alone in row 0.
void TRgnCalendar::BuildDays() {
  const TStamp shown = DecodeStamp(date_);
  const int days = DaysInMonth(shown.Year, shown.Month);
  const float cellWidth = float(daysPanel_->Width()) / 7;
  const float cellHeight = float(daysPanel_->Height()) / 6;
  // Cell sizes are truncated: 284 / 7 gives 40 and 210 / 6 gives 35.
  const int cw = int(cellWidth), ch = int(cellHeight);
  int row = 0;
  for (int d = 1; d <= days; ++d) {
    auto& cell = daysPanel_->Add<TRgnCalendarItem>(cw, ch);
    char caption[16];
    std::snprintf(caption, sizeof caption, " %d ", d);
    // Each cell holds its day at 23:59:59.999, so both floor and trunc of its date give the day
    // itself.
    TStamp stamp{shown.Year, shown.Month, std::uint16_t(d), 999, 59, 59, 23};
    cell.SetDate(EncodeStamp(stamp));
    cell.OnClick = [this](TRgnObject* sender) {
      Fire(OnDayClick, sender);
    };
    const int weekday = DayOfWeek(cell.Date());
    // If the 1st is a Sunday, it sits alone in column 6 of row 0 and the 2nd opens row 1. A 31-day
    // month that starts this way fills rows 0 to 5.
    if (d > 1 && weekday == 1) ++row;
    cell.SetPos(cw * (weekday - 1), ch * row);
    cell.SetFont(weekday < 6 ? font_ : weekendFont_);
    cell.SetText(caption);  // draws the cell
  }
  daysPanel_->Draw();
}

void TRgnCalendar::SetDate(TDateTime d) {
  if (d == date_) return;
  date_ = d;
  // The old month's cells go before the new ones are built. BuildDays gives the new cells no
  // marks, which is why the combo handlers call ApplyMarks.
  daysPanel_->ClearChildren();
  BuildDays();
  // Draw recomputes todayRect_ from the new cells.
  Draw();  // today's ring follows the cells: on the new month's cell, or none
}

void TRgnCalendarItem::SetHighlightColor(TArgb c) {
  if (c == highlightColor_) return;
  highlightColor_ = c;
  Draw();
}

void TRgnCalendar::SetWeekendFont(const TFont& f) {
  if (f == weekendFont_) return;
  weekendFont_ = f;
  ApplyMarks();
}

void TRgnCalendar::SetMarks(const std::vector<TCalendarMark>& marks) {
  if (marks == marks_) return;
  marks_ = marks;
  ApplyMarks();
}

void TRgnCalendar::ApplyMarks() {
  for (const auto& o : daysPanel_->Items()) {
    auto* cell = dynamic_cast<TRgnCalendarItem*>(o.get());
    // Anything on the panel that is not a day cell is only redrawn.
    if (!cell) {
      o->Draw();
      continue;
    }
    cell->SetFont(cell->Kind() == 2 && IsWeekend(cell->Date()) ? weekendFont_ : font_);
    // A mark matches by whole day, so a mark at any time of a day colours that day's cell. find_if
    // keeps the first matching mark.
    const double day = std::floor(cell->Date());
    auto mark = std::find_if(marks_.begin(), marks_.end(),
                             [day](const TCalendarMark& m) { return std::floor(m.Date) == day; });
    // An unmarked cell gets colour 0, with no disc, which also clears a mark it had before.
    cell->SetColor(mark != marks_.end() ? mark->Color : 0);
  }
  daysPanel_->Draw();
  Draw();
}

void TRgnCalendar::MonthChosen() {
  const TRgnListItem* item = monthBox_->SelectedItem();
  if (!item) return;
  // Day 1 of the chosen month, in the year currently shown.
  TStamp first{DecodeStamp(date_).Year, std::uint16_t(item->Id), 1, 0, 0, 0, 0};
  SetDate(EncodeStamp(first));
  ApplyMarks();
  Refresh();
}

void TRgnCalendar::YearChosen() {
  // atoi returns 0 for text that is not a number, which the next line rejects. The shown month is
  // kept.
  const int year = std::atoi(yearBox_->Text().c_str());
  if (year <= 0) return;
  TStamp first{std::uint16_t(year), DecodeStamp(date_).Month, 1, 0, 0, 0, 0};
  SetDate(EncodeStamp(first));
  ApplyMarks();
  Refresh();
}

void TRgnCalendar::Draw() {
  if (!BeginDraw()) return;
  TCanvas g(*buffer_);
  const int w = Width(), h = Height(), m = margin_;
  g.FillRoundRect(0, 0, w - 1, h - 1, 5, 5, 1.6f, 0, color_);
  g.FillRoundRect(1, 1, w - 3, h - 3, 4, 4, 1.6f, BlendColors(color_, 0xFF000000, 50), 0);

  // Columns and rows are computed in double and each edge is rounded on its own, so seven columns
  // span the inner width without accumulating error. The names go in row 1, between rh + m and 2 *
  // rh + m.
  const double cw = double(w - 2 * m) / 7, rh = double(h - 2 * m) / 8;
  const auto round = [](double v) { return int(std::nearbyint(v)); };
  for (int d = 1; d <= 7; ++d) {
    g.Font = d >= 6 ? weekendFont_ : font_;
    g.DrawTextInRect(
        DayNames[d - 1].Short, TRect{round((d - 1) * cw) + m, round(rh) + m, round(d * cw) + m, round(2 * rh) + m},
        TTextStyle{.Color = ColorRefToARGB(g.Font.Color, 255), .Alignment = saCenter, .LineAlignment = saCenter});
  }

  // Reset first, so a month that does not contain today shows no ring.
  todayRect_ = {};
  const TDateTime today = Today();
  for (const auto& o : daysPanel_->Items())
    if (auto* cell = dynamic_cast<TRgnCalendarItem*>(o.get()); cell && std::trunc(cell->Date()) == today) {
      // Panel offsets turn the cell's rectangle into calendar coordinates.
      todayRect_ = TRect{cell->Left() + daysPanel_->Left(), cell->Top() + daysPanel_->Top(),
                        cell->Right() + daysPanel_->Left(), cell->Bottom() + daysPanel_->Top()};
      break;
    }
  DrawChildren();
}

bool TRgnCalendar::DrawOverChildren(TBitmap& picture, const TRect& area) {
  // Today's cell gets a ring over it.
  if (todayRect_.Empty()) return false;
  TCanvas g(picture);
  g.SetClipRect(float(area.Left), float(area.Top), float(area.Width()), float(area.Height()));
  // The ring is a circle of diameter d - 5 on the cell's larger side, centred. For a 40 x 35 cell,
  // d = 40 and the offsets are +2 across and (35 - 40) / 2 + 2 = 0 down.
  const int d = std::max(todayRect_.Width(), todayRect_.Height());
  TPath ring;
  ring.StartFigure();
  ring.AddArc(float(todayRect_.Left + (todayRect_.Width() - d) / 2 + 2),
              float(todayRect_.Top + (todayRect_.Height() - d) / 2 + 2), float(d - 5), float(d - 5), 0, 360);
  ring.CloseFigure();
  g.DrawPath(ring, WithAlpha(0xFF800000, 175), 2.5f);
  return true;
}
