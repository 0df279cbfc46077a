// Gallery page "controls": check boxes, two month calendars, the page control, two tool bars and
// count-down boxes, all in one window. In the interactive gallery the 45-minute box runs, a day
// click names the day and the tabs switch pages.
#include <cstdio>
#include <memory>
#include <string>

#include "gallery/pages.h"
#include "platform/text/date_time.h"
#include "rgn/core/button.h"
#include "rgn/core/window.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"
#include "rgn/widgets/calendar.h"
#include "rgn/widgets/check_box.h"
#include "rgn/widgets/combo_box.h"
#include "rgn/widgets/page_control.h"
#include "rgn/widgets/timer_box.h"
#include "rgn/widgets/toolbar.h"

namespace {

// A label 24 pixels high with font size 11, owned by `parent`. The reference stays valid while the
// parent holds the label.
TRgnLabel& Caption(TRgnContainer& parent, int x, int y, int w, const std::string& text,
                   TWinColor color = TWinColor(0xE0E0E0)) {
  auto& l = parent.Add<TRgnLabel>(w, 24);
  l.SetPos(x, y);
  l.SetFontSize(11);
  l.SetFontColor(color);
  l.SetText(text);
  return l;
}

// A check box of 210 by 26. `color` tints the box, while `textColor` sets the caption's colour.
TRgnCheckBox& CheckBox(TRgnContainer& parent, int x, int y, const std::string& text, bool checked,
                       TArgb color = 0xFFE0E0E0, TWinColor textColor = TWinColor(0xFFFFFF)) {
  auto& c = parent.Add<TRgnCheckBox>(210, 26);
  c.SetPos(x, y);
  c.SetFontSize(11);
  c.SetFontColor(textColor);
  c.SetColor(color);
  c.SetCaption(text);
  c.SetChecked(checked);
  return c;
}

// Formats the date as day.month.year with zero padding, so 1 December 2024 gives "01.12.2024"; the
// 32-byte buffer leaves room for this.
std::string DateText(TDateTime d) {
  const TStamp s = DecodeStamp(d);
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", s.Day, s.Month, s.Year);
  return text;
}

void CheckBoxes(TRgnWindow& win) {
  Caption(win, 16, 44, 460, "Флажки: снят, отмечен, в фокусе, верный и неверный ответ");
  CheckBox(win, 16, 72, "Вариант не выбран", false);
  CheckBox(win, 16, 100, "Вариант выбран", true);
  CheckBox(win, 16, 128, "Флажок в фокусе", false).SetFocus();
  // Green and red tints of the checked box, as for a right and a wrong answer.
  CheckBox(win, 240, 72, "Верный ответ", true, 0xFF80C080);
  CheckBox(win, 240, 100, "Неверный ответ", true, 0xFFC08080);
  auto& big = CheckBox(win, 240, 128, "Крупный флажок", true);
  big.SetBoxSize(22);
}

void Calendars(TRgnScreen& screen, TRgnWindow& win) {
  Caption(win, 16, 166, 460, "Календари: сегодня обведён, выходные красным, дни с отметками");
  auto& today = win.Add<TRgnCalendar>(230, 240);
  today.SetPos(16, 196);
  const TDateTime now = TRgnCalendar::Today();
  const TStamp s = DecodeStamp(now);
  // Marks the 3rd and the 17th of the current month in two colours of different alpha, 90 and 110,
  // so that they stay see-through.
  today.SetMarks({{EncodeDate(s.Year, s.Month, 3), WithAlpha(0xFF4080FF, 90)},
                 {EncodeDate(s.Year, s.Month, 17), WithAlpha(0xFF40C040, 110)}});
  // The marks show only after ApplyMarks; SetMarks alone stores them.
  today.ApplyMarks();

  // A month that starts on a Sunday: the 1st stands alone in the first row, six rows in all.
  auto& sunday = win.Add<TRgnCalendar>(230, 240);
  sunday.SetPos(256, 196);
  // The date is set first. The month and year boxes are then selected to match it, and only after
  // that are marks applied.
  sunday.SetDate(EncodeDate(2024, 12, 1));
  sunday.MonthBox()->SelectById(12);
  sunday.YearBox()->SelectByText("2024");
  sunday.ApplyMarks();

  TRgnLabel& picked = Caption(win, 16, 442, 470, "Щёлкните день календаря", TWinColor(0xFFFFFF));
  // One handler serves both calendars. Senders that are not day cells are ignored, and the label,
  // owned by the window, is refreshed on its own after its text changes.
  const auto dayClick = [&screen, &picked](TRgnObject* sender) {
    auto* cell = dynamic_cast<TRgnCalendarItem*>(sender);
    if (!cell) return;
    picked.SetText("Выбран день " + DateText(cell->Date()));
    screen.RefreshObject(&picked);
  };
  today.OnDayClick = dayClick;
  sunday.OnDayClick = dayClick;
}

void Pages(TRgnWindow& win) {
  Caption(win, 510, 44, 450, "Страницы: вкладки перекрываются, активна одна");
  auto& pages = win.Add<TRgnPageControl>(450, 200);
  pages.SetPos(510, 72);
  pages.SetFontSize(10);
  const char* const captions[] = {"Студенты", "Группы", "Дисциплины и тесты"};
  // Pages are added in order, so PageOf(0) to PageOf(2) follow the captions array.
  for (const char* caption : captions) pages.AddPage(caption);
  for (int i = 0; i < 3; ++i) {
    TRgnPagePanel* page = pages.PageOf(i);
    Caption(*page, 12, 10, page->Width() - 24, std::string("Страница «") + captions[i] + "»", TWinColor(0x303030));
    // Only the second page's box starts checked, which marks it as the page made active below.
    CheckBox(*page, 12, 44, "Флажок на странице", i == 1, 0xFFFFFFFF, TWinColor(0x303030));
  }
  // Index 1 is the "Группы" tab.
  pages.SetActivePage(1);
}

void ToolBars(TRgnWindow& win) {
  Caption(win, 510, 284, 450, "Панели кнопок: линии сверху и снизу; со всех сторон");
  const char* const icons[] = {"Btn/add.png",     "Btn/edit.png",     "Btn/del.png",
                               "Btn/refresh.png", "Btn/open_file.png", "Btn/stu_rep.png"};
  const char* const hints[] = {"Добавить", "Изменить", "Удалить", "Обновить", "Открыть файл",
                               "Вывод в Excel карточки успеваемости\n\rстудента"};
  auto& bar = win.Add<TRgnToolBar>(450, 40);
  bar.SetPos(510, 312);
  bar.SetIndent(8);
  for (int i = 0; i < 6; ++i) {
    auto& b = bar.AddNewButton<TRgnButton>(32, 32, 4, 4);
    b.SetImageFile(ImgDir + icons[i]);
    b.SetHint(hints[i]);
  }
  auto& framed = win.Add<TRgnToolBar>(450, 40);
  framed.SetPos(510, 362);
  framed.SetIndent(4);
  framed.SetBorders(15);
  framed.SetBorderWidth(2);
  framed.SetColor(0xFF2E5E8A);
  for (int i = 0; i < 4; ++i) framed.AddNewButton<TRgnButton>(32, 32, 4, 4).SetImageFile(ImgDir + icons[i]);
  // The button size is changed after the four buttons exist, turning them from 32 pixels to 28.
  framed.SetButtonSize(28);
  framed.SetBorderColor(0xFFFF8000);
}

void TimerBoxes(TRgnScreen& screen, TRgnWindow& win) {
  Caption(win, 510, 414, 450, "Таймер: минуты и секунды; минуты не сворачиваются после 60");
  auto& running = win.Add<TRgnTimerBox>(110, 40);
  running.SetPos(510, 442);
  running.SetMinutes(45);
  // It ticks every 1000 ms. The 120-minute box gets no interval and is never enabled, so it only
  // shows minutes above 60.
  running.SetInterval(1000);
  auto& longOne = win.Add<TRgnTimerBox>(110, 40);
  longOne.SetPos(630, 442);
  longOne.SetMinutes(120);
  TRgnLabel& state = Caption(win, 760, 450, 200, "Идёт отсчёт", TWinColor(0xFFFFFF));
  running.OnTimeOut = [&screen, &state](TRgnObject*) {
    state.SetText("Время вышло");
    screen.RefreshObject(&state);
  };
  // Enabled last, once OnTimeOut is set, so that the time running out always finds its handler.
  running.SetEnabled(true);
}

}  // namespace

// Owns nothing beyond the window it hands to the screen; `quit` is copied into the close and Exit
// handlers.
void BuildControlsPage(TRgnScreen& screen, const std::function<void()>& quit) {
  auto owned = std::make_unique<TRgnWindow>(980, 540, 10, 10);
  TRgnWindow& win = *owned;
  win.SetPos(22, 40);
  win.SetCaption("Флажки, календарь, страницы, панели кнопок, таймер");
  win.OnClose = [quit](TRgnObject*) { quit(); };
  screen.AddWindow(std::move(owned));

  CheckBoxes(win);
  Calendars(screen, win);
  Pages(win);
  ToolBars(win);
  TimerBoxes(screen, win);
  auto& exit = win.Add<TRgnButton>(110, 30, 4, 4);
  exit.SetPos(850, 496);
  exit.SetCaption("Выход");
  exit.OnClick = [quit](TRgnObject*) { quit(); };
}
