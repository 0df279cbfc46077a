// A changed widget shows itself: setters with no refresh call reach the host's frame at the end
// of the batch of events, exactly as a whole redraw of the screen would show them.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/png_file.h"
#include "platform/host/headless_host.h"
#include "rgn/core/button.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"
#include "rgn/core/window.h"
#include "platform/text/date_time.h"
#include "rgn/core/edit.h"
#include "rgn/core/image.h"
#include "rgn/core/text_block.h"
#include "rgn/widgets/calendar.h"
#include "rgn/widgets/check_box.h"
#include "rgn/widgets/combo_box.h"
#include "rgn/widgets/list.h"
#include "rgn/widgets/page_control.h"
#include "rgn/widgets/record_list.h"
#include "rgn/widgets/scroll_box.h"
#include "rgn/widgets/timer_box.h"
#include "rgn/widgets/toolbar.h"

namespace {

// Checks that widgets redraw themselves. A setter called with no refresh call leaves an update
// pending, and the next HostIdle presents one frame on the headless host. That frame differs from
// the previous one and matches, pixel for pixel, a whole redraw built by DrawAll and WholeRedraw.
// The SelfRefresh fixture owns the host, a screen tied to it and one window; TEveryWidget puts one
// widget of each kind on that screen and counts the events their setters may fire. Table rows pair
// an Id with a change run under SCOPED_TRACE, and scroll box cases cover content painted only once
// it comes into sight.
void DrawAll(TRgnObject& o) {
  if (TRgnContainer* c = o.AsContainer())
    for (const auto& child : c->Items()) DrawAll(*child);
  o.Draw();
}

// What the screen shows when every picture is drawn anew and the whole screen composed.
TScanLinedBMP WholeRedraw(TRgnScreen& screen) {
  // Draws every window's tree, then composes the screen into its back buffer, which is returned
  // for comparison.
  for (const auto& w : screen.Windows()) DrawAll(*w);
  screen.Compose(false);
  return screen.BackBuffer();
}

// Counts pixels whose colours differ, walking a's size, so b must be at least as large as a; 0
// means the two images match over that area.
int DifferingPixels(const TScanLinedBMP& a, const TScanLinedBMP& b) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += a.PixelColor(x, y) != b.PixelColor(x, y);
  return n;
}

// One named change of a table; Id goes to SCOPED_TRACE so a failing row is named in the report.
struct TChange {
  const char* Id;
  std::function<void()> Apply;
};

// A group that rings itself while one of its children has the focus, as a test's answer does.
class TRingedGroup : public TRgnContainer {
 public:
  using TRgnContainer::TRgnContainer;
  // Reports that the group shows the focus held inside it, so moving the focus into or out of its
  // children must redraw the group.
  bool ShowsFocusWithin() const override { return true; }

 protected:
  // Returns false and draws nothing while FindFocused finds nothing. Otherwise it strokes a
  // rounded ring just inside the group's edges, clipped to the area being repainted, and returns
  // true.
  bool DrawOverChildren(TBitmap& picture, const TRect& area) override {
    if (!FindFocused()) return false;
    TCanvas g(picture);
    g.SetClipRect(float(area.Left), float(area.Top), float(area.Width()), float(area.Height()));
    g.FillRoundRect(1, 1, Width() - 3, Height() - 3, 6, 6, 2.0f, 0xFFFF8000, 0);
    return true;
  }
};

// A 340 x 240 window on a 360 x 260 screen whose host keeps the frames presented.
class SelfRefresh : public ::testing::Test {
 protected:
  // The window is kept as a raw pointer taken before the screen takes ownership of it.
  SelfRefresh() {
    auto owned = std::make_unique<TRgnWindow>(340, 240, 10, 10);
    owned->SetPos(10, 10);
    Window = owned.get();
    Screen.AddWindow(std::move(owned));
  }

  // Each change, with no refresh call, reaches the host's next frame (one present) exactly as a
  // whole redraw of the screen shows it.
  void ExpectEachShownAsAWholeRedraw(const std::vector<TChange>& changes) {
    for (const TChange& change : changes) {
      SCOPED_TRACE(change.Id);
      // The frame and present count are read before the change, so each change is judged against
      // the frame the previous row left.
      const TScanLinedBMP before = Host.Frame();
      const int presents = Host.PresentCount();
      change.Apply();
      EXPECT_TRUE(Screen.UpdatePending());
      Screen.HostIdle();  // what the host's loop runs after every batch of events
      // Exactly one present per batch, so the change must not present anything by itself before
      // HostIdle.
      EXPECT_EQ(Host.PresentCount(), presents + 1);
      const TScanLinedBMP shown = Host.Frame();
      EXPECT_GT(DifferingPixels(before, shown), 0) << "the change did not reach the frame";
      // WholeRedraw runs after the shown frame is captured, so its own drawing cannot affect what
      // is compared.
      EXPECT_EQ(DifferingPixels(shown, WholeRedraw(Screen)), 0) << "the frame is not what a whole redraw shows";
    }
  }

  // Host is declared before Screen, so it is built first and destroyed last, and the host pointer
  // Screen keeps stays valid for the screen's whole life.
  THeadlessHost Host{1024, 720};
  TRgnScreen Screen{1024, 720, &Host};
  TRgnWindow* Window = nullptr;
};

TEST_F(SelfRefresh, SettersWithoutARefreshCallShowOnTheNextFrame) {
  auto& label = Window->Add<TRgnLabel>(200, 24);
  label.SetPos(20, 40);
  auto& button = Window->Add<TRgnButton>(100, 30, 8, 8);
  button.SetPos(20, 70);
  button.SetCaption("Вход");
  auto& list = Window->Add<TRgnList>(200, 100);
  list.SetPos(20, 110);
  // A 16 x 16 bitmap filled with one colour, later given to the button as its picture.
  TBitmap picture(16, 16);
  picture.Clear(0xFF00A000);
  Screen.HostIdle();  // the first frame
  // The first frame must clear every pending mark, so each row below starts from a settled screen.
  ASSERT_FALSE(Screen.UpdatePending());

  ExpectEachShownAsAWholeRedraw({
      {"a label's text", [&] { label.SetText("Новый текст"); }},
      {"a button pressed", [&] { button.SetDown(true); }},
      {"a button released", [&] { button.SetDown(false); }},
      {"a list's rows", [&] {
         // Both rows are added before ItemsChanged, so they reach the frame as one change after
         // one HostIdle.
         list.AddItem(1, "Первая строка");
         list.AddItem(2, "Вторая строка");
         list.ItemsChanged();
       }},
      {"a list's selection", [&] { list.SetItemIndex(1); }},
      {"a hidden label", [&] { label.SetVisible(false); }},
      {"a button's picture", [&] { button.SetImage(&picture); }},
      {"the focus on a button", [&] { button.SetFocus(); }},
  });
  // Nothing changed: nothing is composed or presented.
  const int presents = Host.PresentCount();
  Screen.HostIdle();
  EXPECT_EQ(Host.PresentCount(), presents);
}

// Moving the focus draws the objects it leaves and enters, and the groups around them that show
// it; focusing the focused object again fires nothing.
TEST_F(SelfRefresh, TheFocusRingFollowsTheFocusWithoutARefreshCall) {
  auto& group = Window->Add<TRingedGroup>(220, 40);
  group.SetPos(20, 40);
  auto& inGroup = group.Add<TRgnCheckBox>(180, 24);
  inGroup.SetPos(10, 8);
  inGroup.SetCaption("В группе");
  auto& outside = Window->Add<TRgnCheckBox>(180, 24);
  outside.SetPos(20, 120);
  outside.SetCaption("Вне группы");
  // entered counts OnEnter of the check box inside the group, and left counts its OnExit.
  int entered = 0, left = 0;
  inGroup.OnEnter = [&](TRgnObject*) { ++entered; };
  inGroup.OnExit = [&](TRgnObject*) { ++left; };
  // Settles the first frame so the table rows start with nothing pending.
  Screen.HostIdle();

  ExpectEachShownAsAWholeRedraw({
      {"into the group", [&] { inGroup.SetFocus(); }},
      {"out of the group", [&] { outside.SetFocus(); }},
      {"back into the group", [&] { inGroup.SetFocus(); }},
  });
  // inGroup already holds the focus after the last row, so this call must mark nothing and fire no
  // event.
  inGroup.SetFocus();
  EXPECT_FALSE(Screen.UpdatePending());
  // The three rows give two entries (into the group, back into it) and one exit (out of the
  // group).
  EXPECT_EQ(entered, 2);
  EXPECT_EQ(left, 1);
}

// One widget of every kind in a window over the screen, each in a state where a change of any of
// its properties shows: the label has a border, the button a picture, the edit a selection, the
// list a selected row, and so on. Every event a setter could fire is counted.
struct TEveryWidget {
  // A top-level window of the screen, placed and captioned.
  template <class T>
  static T* Shown(TRgnScreen& screen, std::unique_ptr<T> owned, int left, int top) {
    // Takes the raw pointer before the screen takes ownership; it stays valid while the screen
    // holds the window.
    T* window = owned.get();
    window->SetPos(left, top);
    screen.AddWindow(std::move(owned));
    return window;
  }

  // Members are initialised in declaration order before this body runs: screen, the bitmaps, the
  // file name, the three windows, then every widget added to window. The body only configures
  // them.
  explicit TEveryWidget(TRgnScreen& on) : screen(on) {
    picture.Clear(0xFF00A000);
    other.Clear(0xFF0000C0);
    // The picture is written to a temporary PNG so the file-based setters (screen background,
    // button, image) have a real file to load.
    EXPECT_TRUE(SavePng(picture, pictureFile));
    screen.SetBackgroundImage(pictureFile);
    screen.SetBackgroundMode(TBackgroundMode::Origin);
    window->SetCaption("Все виджеты");
    small->SetCaption("Окно");
    info->SetText("Загрузка");

    label.SetBounds(10, 40, 200, 24);
    label.SetText("Текст метки, длинный для неё");
    label.SetBorderColor(0xFF000000);
    label.SetBorderWidth(1.5f);
    label.SetRadiusX(4);
    label.SetRadiusY(4);
    button.SetPos(10, 70);
    button.SetCaption("Вход");
    button.SetImageFile(pictureFile);
    behind.SetBounds(120, 70, 60, 40);
    behind.SetColor(0xFFC08000);
    front.SetBounds(150, 80, 60, 40);
    front.SetColor(0xFF0080C0);
    image.SetPos(220, 40);
    image.SetColor(0xFFFF0000);
    image.SetImageFile(pictureFile);
    edit.SetPos(300, 40);
    edit.SetText("Пётр Иванов");
    edit.SetSelection({0, 1}, {4, 1});
    password.SetPos(300, 72);
    password.SetText("секрет");
    password.SetPasswordChar(U'•');
    block.SetPos(520, 40);
    block.SetText("Абзац текста в блоке");
    // Fits the block's height to the value Layout returns for its text.
    block.SetHeight(block.Layout());
    panel.SetBounds(520, 90, 100, 60);
    panel.SetBorderColor(0xFFFFFFFF);
    panel.Add<TRgnLabel>(80, 20).SetText("В панели");
    check.SetPos(10, 120);
    check.SetCaption("Флажок");
    check.SetChecked(true);
    check.OnChange = [this](TRgnObject*) { ++events; };
    combo.SetPos(10, 150);
    for (int i = 1; i <= 3; ++i) combo.List()->AddItem(i, "Вариант " + std::to_string(i));
    combo.List()->ItemsChanged();
    // Three items, with ItemsChanged after all are added; item 0 is selected so later rows can
    // move the choice.
    combo.SetItemIndex(0);
    combo.OnChange = [this](TRgnObject*) { ++events; };
    list.SetPos(10, 180);
    for (int i = 0; i < 20; ++i) list.AddItem(i, "Строка " + std::to_string(i));
    list.ItemsChanged();
    // Twenty items with five rows shown and item 2 selected, so the rows in sight include both
    // selected and unselected ones.
    list.SetRowCount(5);
    list.SetItemIndex(2);
    list.OnChange = [this](TRgnObject*) { ++events; };
    pages.SetPos(220, 180);
    pages.AddPage("Первая");
    pages.AddPage("Вторая");
    // Every tab's activation counts as an event, so a setter that activates a tab shows up in
    // events.
    for (TRgnPageItem* tab : pages.Tabs()) tab->OnActivate = [this](TRgnObject*, TRgnPageItem*, TRgnPageItem*) { ++events; };
    records.SetPos(10, 300);
    auto rows = std::make_unique<TRgnMemoryRows>(std::vector<std::string>{"id", "name"});
    rows->SetRecords({{"1", "Иванов"}, {"2", "Петров"}, {"3", "Сидоров"}});
    // TakeDataSet takes the rows and returns their source; the columns are added before the source
    // is opened.
    TRgnRowSource& source = records.TakeDataSet(std::move(rows));
    records.AddColumn("id", "#", 40);
    records.AddColumn("name", "Фамилия", 200);
    source.Open();
    bar.SetPos(430, 300);
    bar.SetVertical(true);
    // On this 10 x 150 bar the thumb is 150 * 20 / 100 = 30 long, and position 10 puts it at
    // Trunc(10 / 80 * 120) = 15, away from both ends.
    bar.SetRange(100, 20);
    bar.SetPosition(10);
    bar.OnChange = [this](TRgnObject*) { ++events; };
    scrollBox.SetPos(450, 300);
    // Six check boxes 30 apart reach 5 * 30 + 24 = 174, more than the box's height of 100, so the
    // box scrolls.
    for (int i = 0; i < 6; ++i) {
      auto inBox = std::make_unique<TRgnCheckBox>(150, 24);
      inBox->SetTop(i * 30);
      inBox->SetCaption("В прокрутке " + std::to_string(i));
      scrollBox.AddObject(std::move(inBox));
    }
    timer.SetPos(660, 300);
    timer.SetMinutes(5);
    timer.OnTimeOut = [this](TRgnObject*) { ++events; };
    toolBar.SetPos(660, 340);
    toolBar.SetBorders(15);
    toolBar.AddNewButton<TRgnButton>(24, 24, 4, 4);
    calendar.SetPos(730, 40);
    calendar.SetDate(EncodeDate(2024, 5, 1));
    // The label and the check box count changes of their visibility.
    for (TRgnObject* o : {static_cast<TRgnObject*>(&label), static_cast<TRgnObject*>(&check)})
      o->OnVisibleChange = [this](TRgnObject*) { ++events; };
    check.OnEnter = check.OnExit = [this](TRgnObject*) { ++events; };
  }
  // Deletes the temporary picture file the constructor wrote.
  ~TEveryWidget() { std::remove(pictureFile.c_str()); }

  // The first cell of the calendar's days panel, cast to the calendar item type.
  TRgnCalendarItem& FirstDay() const { return static_cast<TRgnCalendarItem&>(*calendar.DaysPanel()->Items().front()); }

  // Declared first, so Shown can use it while the window members below are initialised.
  TRgnScreen& screen;
  TBitmap picture{20, 10};
  TBitmap other{10, 20};
  // Initialised before the constructor body, which saves the picture under this name.
  std::string pictureFile = ::testing::TempDir() + "self_refresh_picture.png";
  // Three top-level windows at separate places, so the window and information window setters each
  // have a target.
  TRgnWindow* window = Shown(screen, std::make_unique<TRgnWindow>(1000, 700, 10, 10), 2, 2);
  TRgnWindow* small = Shown(screen, std::make_unique<TRgnWindow>(200, 110, 10, 10), 800, 590);
  TRgnInfoWnd* info = Shown(screen, std::make_unique<TRgnInfoWnd>(180, 50), 600, 640);
  TRgnLabel& label = window->Add<TRgnLabel>(200, 24);
  TRgnButton& button = window->Add<TRgnButton>(100, 30, 8, 8);
  // behind and front overlap, and front is added later, so giving behind front's z index changes
  // which one is on top.
  TRgnPanel& behind = window->Add<TRgnPanel>(60, 40);
  TRgnPanel& front = window->Add<TRgnPanel>(60, 40);
  TRgnImage& image = window->Add<TRgnImage>(60, 60);
  TRgnEdit& edit = window->Add<TRgnEdit>(200, 28);
  TRgnEdit& password = window->Add<TRgnEdit>(200, 28);
  TRgnTextBlock& block = window->Add<TRgnTextBlock>(180, 20);
  TRgnPanel& panel = window->Add<TRgnPanel>(100, 60);
  TRgnCheckBox& check = window->Add<TRgnCheckBox>(180, 24);
  TRgnComboBox& combo = window->Add<TRgnComboBox>(180, 24);
  TRgnList& list = window->Add<TRgnList>(200, 100);
  TRgnPageControl& pages = window->Add<TRgnPageControl>(300, 110);
  TRgnDBRecordList& records = window->Add<TRgnDBRecordList>(400, 150);
  TRgnScrollBar& bar = window->Add<TRgnScrollBar>(10, 150);
  TRgnScrollBox& scrollBox = window->Add<TRgnScrollBox>(200, 100);
  TRgnTimerBox& timer = window->Add<TRgnTimerBox>(80, 30);
  TRgnToolBar& toolBar = window->Add<TRgnToolBar>(200, 36);
  TRgnCalendar& calendar = window->Add<TRgnCalendar>(260, 240);
  int events = 0;  // OnChange, OnActivate, OnTimeOut, OnVisibleChange, OnEnter, OnExit
};

// Returns the font with its size raised by 3 and bold flipped, so it always differs from its
// input.
TFont Changed(TFont font) {
  font.Size += 3;
  font.Bold = !font.Bold;
  return font;
}

// A setter given what the object already has returns at once: nothing is drawn, no event fires.
// One row per public setter of the region widgets.
TEST_F(SelfRefresh, SettersGivenTheSameValueChangeNothing) {
  TEveryWidget w(Screen);
  TRgnLabel& label = w.label;
  TRgnToolBar& bar = w.toolBar;
  // A button alone in the front panel, so it is that panel's topmost child and raising it to
  // TopZIndex changes nothing.
  TRgnButton& second = w.front.Add<TRgnButton>(20, 20, 4, 4);
  // The check box is focused before settling, so the row that focuses it again passes the same
  // value.
  w.check.SetFocus();
  Screen.HostIdle();
  ASSERT_FALSE(Screen.UpdatePending());
  // Every row below must leave events at this count.
  const int eventsBefore = w.events;

  const std::vector<TChange> same = {
      // Every object: place, size, look, font.
      {"label text", [&] { label.SetText(label.Text()); }},
      {"label bounds", [&] { label.SetBounds(label.Left(), label.Top(), label.Width(), label.Height()); }},
      {"label place", [&] {
         label.SetPos(label.Left(), label.Top());
         label.SetLeft(label.Left());
         label.SetTop(label.Top());
       }},
      {"label width and height", [&] {
         label.SetWidth(label.Width());
         label.SetHeight(label.Height());
       }},
      {"label shown", [&] { label.SetVisible(true); }},
      {"label colour and opacity", [&] {
         label.SetColor(label.Color());
         label.SetAlpha(label.Alpha());
       }},
      {"label font", [&] { label.SetFont(label.Font()); }},
      {"label font size, colour, weight, slant", [&] {
         label.SetFontSize(label.Font().Size);
         label.SetFontColor(label.Font().Color);
         label.SetFontBold(label.Font().Bold);
         label.SetFontItalic(label.Font().Italic);
       }},
      {"label hint", [&] { label.SetHint(label.Hint); }},
      {"label auto height", [&] { label.SetAutoHeight(label.AutoHeight()); }},
      {"label alignment and trimming", [&] {
         label.SetAlignment(label.Alignment());
         label.SetLineAlignment(label.LineAlignment());
         label.SetTrimming(label.Trimming());
       }},
      {"label border", [&] {
         label.SetBorderColor(label.BorderColor());
         label.SetBorderWidth(label.BorderWidth());
         label.SetRadiusX(label.RadiusX());
         label.SetRadiusY(label.RadiusY());
       }},
      {"topmost child raised", [&] { second.SetZIndex(second.TopZIndex()); }},
      // Input objects.
      {"focus on the focused", [&] { w.check.SetFocus(); }},
      {"text hint and tab stop", [&] {
         w.edit.SetTextHint(w.edit.TextHint());
         w.edit.SetTabStop(w.edit.TabStop());
       }},
      // Windows, panels, the screen.
      {"window caption, style, close button", [&] {
         w.small->SetCaption(w.small->Caption());
         w.small->SetStyle(w.small->Style());
         w.small->SetShowClose(w.small->ShowClose());
       }},
      {"window movable and modal result", [&] {
         w.small->SetMovable(w.small->Movable());
         w.small->SetModalResult(w.small->ModalResult());
       }},
      {"information window text", [&] { w.info->SetText(w.info->TextLabel()->Text()); }},
      {"panel corners and border", [&] {
         w.panel.SetCorners(w.panel.CornerW(), w.panel.CornerH());
         w.panel.SetBorderColor(w.panel.BorderColor());
       }},
      {"panel drawn into its parent", [&] { w.panel.SetDrawsIntoParent(w.panel.DrawsIntoParent()); }},
      {"screen background", [&] {
         Screen.SetBackgroundColor(Screen.BackgroundColor());
         Screen.SetBackgroundMode(Screen.BackgroundMode());
         Screen.SetBackgroundImage(Screen.BackgroundFile());
       }},
      // Buttons and pictures.
      {"button state and caption", [&] {
         w.button.SetDown(w.button.Down());
         w.button.SetCaption(w.button.Caption());
       }},
      {"button picture", [&] {
         w.button.SetImage(&w.picture);
         w.button.SetImageMargin(w.button.ImageMargin());
         w.button.SetHideImage(w.button.HideImage());
       }},
      {"button look", [&] {
         w.button.SetBorderColor(w.button.BorderColor());
         w.button.SetGradient(w.button.Gradient());
         w.button.SetHoverColor(w.button.HoverColor());
         w.button.SetModalResult(w.button.ModalResult());
       }},
      {"button picture file", [&] {
         w.button.SetImageFile(w.pictureFile);
         w.button.SetImageFile(w.pictureFile);
       }},
      {"image", [&] {
         w.image.SetImage(&w.picture);
         w.image.SetScaleMode(w.image.ScaleMode());
         w.image.SetShowBorder(w.image.ShowBorder());
       }},
      {"image file", [&] {
         w.image.SetImageFile(w.pictureFile);
         w.image.SetImageFile(w.pictureFile);
       }},
      // Text.
      {"edit text, selection, caret", [&] {
         w.edit.SetText(w.edit.Text());
         w.edit.SetSelection(w.edit.SelectionStart(), w.edit.SelectionEnd());
         w.edit.SetCaret(w.edit.Caret().Col(), w.edit.Caret().Line());
       }},
      {"edit password and lines", [&] {
         w.password.SetPasswordChar(w.password.PasswordChar());
         w.password.SetMultiline(w.password.Multiline());
       }},
      {"edit margins and selection look", [&] {
         w.edit.SetLeftMargin(w.edit.LeftMargin());
         w.edit.SetTopMargin(w.edit.TopMargin());
         w.edit.SetSelColor(w.edit.SelColor());
         w.edit.SetSelAlpha(w.edit.SelAlpha());
       }},
      {"edit steps", [&] {
         w.edit.SetWheelStep(w.edit.WheelStep());
         w.edit.SetHScrollStep(w.edit.HScrollStep());
       }},
      {"text block", [&] {
         w.block.SetText(w.block.Text());
         w.block.SetAutoHeight(w.block.AutoHeight());
       }},
      // Choices.
      {"check box", [&] {
         w.check.SetChecked(w.check.Checked());
         w.check.SetCaption(w.check.Caption());
         w.check.SetBoxSize(w.check.BoxSize());
         w.check.SetMargin(w.check.Margin());
       }},
      {"combo box", [&] {
         w.combo.SetItemIndex(w.combo.List()->ItemIndex());
         w.combo.SetListWidth(w.combo.ListWidth());
         w.combo.SetDropDownCount(w.combo.DropDownCount());
       }},
      {"list", [&] {
         w.list.SetItemIndex(w.list.ItemIndex());
         // Five is the row count the constructor set.
         w.list.SetRowCount(5);
       }},
      {"list row", [&] {
         TRgnListGraphicItem& row = *w.list.Rows()[2];
         row.SetCaption(row.Caption());
         row.SetSelected(row.Selected());
         row.SetHighlightColor(row.HighlightColor());
         row.SetSelFont(row.SelFont());
         row.SetItemIndex(row.ItemIndex());
       }},
      {"pages", [&] {
         w.pages.SetActivePage(1);
         w.pages.Tabs()[1]->SetActive(true);
         w.pages.Tabs()[0]->SetCaption(w.pages.Tabs()[0]->Caption());
       }},
      {"calendar", [&] {
         w.calendar.SetDate(w.calendar.Date());
         w.calendar.SetWeekendFont(w.calendar.WeekendFont());
         w.calendar.SetMarks(w.calendar.Marks());
         w.FirstDay().SetDate(w.FirstDay().Date());
         w.FirstDay().SetHighlightColor(w.FirstDay().HighlightColor());
       }},
      // Lists of records, scrolling, the timer, the tool bar.
      {"record list", [&] {
         w.records.SetColumnWidth(1, w.records.Columns()[1].Width);
         w.records.SetRowHeight(w.records.RowHeight());
         w.records.SetHintFields(w.records.HintFields());
       }},
      {"scroll bar", [&] {
         w.bar.SetPosition(w.bar.Position());
         w.bar.SetPositionEx(w.bar.Position(), true);
         w.bar.SetMax(w.bar.Max());
         w.bar.SetPageSize(w.bar.PageSize());
         w.bar.SetRange(w.bar.Max(), w.bar.PageSize());
         w.bar.SetVertical(w.bar.Vertical());
         w.bar.Thumb()->SetVertical(w.bar.Thumb()->Vertical());
       }},
      {"scroll box", [&] { w.scrollBox.SetWheelStep(w.scrollBox.WheelStep()); }},
      {"timer box", [&] {
         w.timer.SetMinutes(w.timer.Minutes());
         w.timer.SetInterval(w.timer.Interval());
         w.timer.SetEnabled(w.timer.Enabled());
       }},
      {"tool bar", [&] {
         bar.SetBorders(bar.Borders());
         bar.SetBorderColor(bar.BorderColor());
         bar.SetBorderWidth(bar.BorderWidth());
         bar.SetButtonSize(bar.ButtonSize());
         bar.SetIndent(bar.Indent());
       }},
  };
  // Each row must leave nothing pending as soon as it has run.
  for (const TChange& change : same) {
    SCOPED_TRACE(change.Id);
    change.Apply();
    EXPECT_FALSE(Screen.UpdatePending());
    Screen.HostIdle();  // a row that failed leaves nothing to the next
  }
  // No same-value row fired any of the counted handlers.
  EXPECT_EQ(w.events, eventsBefore);
}

// A setter given another value shows it on the next frame, as a whole redraw shows it, with no
// refresh call. A value that shows only in a state the widget is not in (a hover colour, the caret
// of an edit without the focus) marks the widget drawn (Pending) instead. Setters of values that
// show nothing (a wheel step, a modal result) are left out: they only store.
TEST_F(SelfRefresh, ChangedValuesShowOnTheNextFrame) {
  TEveryWidget w(Screen);
  TRgnLabel& label = w.label;
  TRgnToolBar& bar = w.toolBar;
  Screen.HostIdle();
  ASSERT_FALSE(Screen.UpdatePending());

  struct TShownChange {
    const char* Id;
    std::function<void()> Apply;
    TRgnObject* OnlyMarked = nullptr;  // set: the change shows in a state the object is not in
  };
  // A bitmap of another size and colour than picture, so giving it to the button or the image
  // changes what is drawn.
  TBitmap wider(30, 10);
  wider.Clear(0xFFC000C0);
  const std::string otherFile = ::testing::TempDir() + "self_refresh_other.png";
  // A second PNG with other content than pictureFile, for the file-setter rows; the ASSERT stops
  // the test before any row runs without it.
  ASSERT_TRUE(SavePng(w.other, otherFile));
  // Rows run in order and each starts from the state the row before left. Showing the label after
  // hiding it, moving it back after moving it, and returning the calendar and scroll bar to
  // earlier values count as changes only because of that order.
  const std::vector<TShownChange> changes = {
      {"label text", [&] { label.SetText("Другой текст"); }},
      {"label place", [&] { label.SetPos(label.Left() + 3, label.Top()); }},
      {"label left and top", [&] {
         // The previous row moved the label 3 to the right; this moves it back 3 and down 1.
         label.SetLeft(label.Left() - 3);
         label.SetTop(label.Top() + 1);
       }},
      {"label width", [&] { label.SetWidth(label.Width() - 20); }},
      {"label height", [&] { label.SetHeight(label.Height() + 4); }},
      {"label bounds", [&] { label.SetBounds(12, 40, 190, 26); }},
      {"label hidden", [&] { label.SetVisible(false); }},
      {"label shown", [&] { label.SetVisible(true); }},
      {"label font", [&] { label.SetFont(Changed(label.Font())); }},
      {"label font size", [&] { label.SetFontSize(label.Font().Size + 2); }},
      {"label font colour", [&] { label.SetFontColor(TWinColor(0x0000FF)); }},
      {"label font weight", [&] { label.SetFontBold(!label.Font().Bold); }},
      {"label font slant", [&] { label.SetFontItalic(!label.Font().Italic); }},
      {"label auto height", [&] { label.SetAutoHeight(true); }},
      {"label alignment", [&] { label.SetAlignment(saFar); }},
      {"label line alignment", [&] { label.SetLineAlignment(saNear); }},
      // A label wraps its text: trimming shows only on a text too long for all its lines.
      {"label trimming", [&] { label.SetTrimming(TStringTrimming::EllipsisCharacter); }, &label},
      {"label border colour", [&] { label.SetBorderColor(0xFFFF0000); }},
      {"label border width", [&] { label.SetBorderWidth(3); }},
      {"label corners", [&] {
         label.SetRadiusX(10);
         label.SetRadiusY(10);
       }},
      {"a panel raised over another", [&] { w.behind.SetZIndex(w.front.ZIndex()); }},
      {"panel colour", [&] { w.panel.SetColor(0xFF208020); }},
      {"panel corners", [&] { w.panel.SetCorners(12, 12); }},
      {"panel border", [&] { w.panel.SetBorderColor(0xFFFF00FF); }},
      {"panel drawn into its parent", [&] { w.panel.SetDrawsIntoParent(true); }, &w.panel},
      {"focus moved", [&] { w.check.SetFocus(); }},
      {"edit text hint", [&] { w.edit.SetTextHint(TTextHint::SingleBitPerPixel); }},
      {"window caption", [&] { w.small->SetCaption("Другое окно"); }},
      {"window without its close button", [&] { w.small->SetShowClose(false); }},
      {"window style", [&] { w.small->SetStyle(TRgnWindow::StylePlain); }},
      {"information window text", [&] { w.info->SetText("Сохранение"); }},
      {"screen background colour", [&] { Screen.SetBackgroundColor(0xFF804020); }},
      {"screen background mode", [&] { Screen.SetBackgroundMode(TBackgroundMode::Tiled); }},
      {"screen background picture", [&] { Screen.SetBackgroundImage(otherFile); }},
      {"button pressed", [&] { w.button.SetDown(true); }},
      {"button caption", [&] { w.button.SetCaption("Выход"); }},
      {"button opacity", [&] { w.button.SetAlpha(128); }},
      {"button colour", [&] { w.button.SetColor(0xFF806040); }},
      {"button picture", [&] { w.button.SetImage(&wider); }},
      {"button picture file", [&] { w.button.SetImageFile(otherFile); }},
      {"button picture margin", [&] { w.button.SetImageMargin(6); }},
      {"button picture hidden", [&] { w.button.SetHideImage(true); }},
      {"button border", [&] { w.button.SetBorderColor(0xFFFF0000); }},
      {"button without gradient", [&] { w.button.SetGradient(false); }},
      {"button hover colour", [&] { w.button.SetHoverColor(0xFF00FF00); }, &w.button},
      {"image", [&] { w.image.SetImage(&wider); }},
      {"image file", [&] { w.image.SetImageFile(otherFile); }},
      {"image scale", [&] { w.image.SetScaleMode(TRgnImage::ScaleStretch); }},
      {"image border", [&] { w.image.SetShowBorder(true); }},
      {"edit text", [&] { w.edit.SetText("Анна Петрова"); }},
      {"edit selection", [&] { w.edit.SetSelection({1, 1}, {6, 1}); }},
      {"edit caret", [&] { w.edit.SetCaret(3, 1); }, &w.edit},
      {"edit left margin", [&] { w.edit.SetLeftMargin(12); }},
      {"edit top margin", [&] { w.edit.SetTopMargin(8); }},
      {"edit selection colour", [&] { w.edit.SetSelColor(TWinColor(0xFF0000)); }},
      {"edit selection opacity", [&] { w.edit.SetSelAlpha(200); }},
      {"password shown as text in a multi-line edit", [&] { w.password.SetMultiline(true); }},
      {"password character", [&] { w.edit.SetPasswordChar(U'*'); }},
      {"text block", [&] { w.block.SetText("Другой абзац"); }},
      {"text block auto height", [&] { w.block.SetAutoHeight(true); }, &w.block},
      {"check box unchecked", [&] { w.check.SetChecked(false); }},
      {"check box caption", [&] { w.check.SetCaption("Другой флажок"); }},
      {"check box size", [&] { w.check.SetBoxSize(22); }},
      {"check box margin", [&] { w.check.SetMargin(10); }},
      {"combo box item", [&] { w.combo.SetItemIndex(2); }},
      {"combo box list width", [&] { w.combo.SetListWidth(300); }, &w.combo},
      {"list item", [&] { w.list.SetItemIndex(5); }},
      {"list rows", [&] { w.list.SetRowCount(3); }},
      {"list row caption", [&] { w.list.Rows()[0]->SetCaption("Иначе"); }},
      {"list row selected", [&] { w.list.Rows()[1]->SetSelected(true); }},
      {"list row highlight", [&] { w.list.Rows()[1]->SetHighlightColor(0xFFFF0000); }},
      {"list row highlight font", [&] { w.list.Rows()[1]->SetSelFont(Changed(w.list.Rows()[1]->SelFont())); }},
      {"first page", [&] { w.pages.SetActivePage(0); }},
      {"tab activated", [&] { w.pages.Tabs()[1]->SetActive(true); }},
      {"tab caption", [&] { w.pages.Tabs()[0]->SetCaption("Начало"); }},
      // Before the month changes: the cell is rebuilt then.
      {"calendar day hover colour", [&] { w.FirstDay().SetHighlightColor(0xFF00FF00); }, &w.FirstDay()},
      {"calendar month", [&] { w.calendar.SetDate(EncodeDate(2024, 6, 1)); }},
      {"calendar back to this month, today ringed", [&] { w.calendar.SetDate(TRgnCalendar::Today()); }},
      {"calendar month again", [&] { w.calendar.SetDate(EncodeDate(2024, 6, 1)); }},
      {"calendar weekend font", [&] { w.calendar.SetWeekendFont(Changed(w.calendar.WeekendFont())); }},
      {"calendar marks", [&] { w.calendar.SetMarks({{EncodeDate(2024, 6, 12), 0xFF80C080}}); }},
      {"record list column width", [&] { w.records.SetColumnWidth(1, 120); }},
      {"scroll bar position", [&] { w.bar.SetPosition(50); }},
      {"scroll bar position, quietly", [&] { w.bar.SetPositionEx(60, false); }},
      {"scroll bar range", [&] { w.bar.SetMax(300); }},
      {"scroll bar page", [&] { w.bar.SetPageSize(100); }},
      {"scroll bar range and page", [&] { w.bar.SetRange(100, 20); }},
      {"scroll bar across", [&] { w.bar.SetVertical(false); }},
      {"timer length", [&] { w.timer.SetMinutes(7); }},
      {"tool bar borders", [&] { bar.SetBorders(TRgnToolBar::BorderLeft); }},
      {"tool bar border colour", [&] { bar.SetBorderColor(0xFFFF0000); }},
      {"tool bar border width", [&] { bar.SetBorderWidth(3); }},
      {"tool bar button size", [&] { bar.SetButtonSize(20); }},
      {"tool bar indent", [&] { bar.SetIndent(12); }},
  };
  for (const TShownChange& change : changes) {
    SCOPED_TRACE(change.Id);
    const TScanLinedBMP before = Host.Frame();
    const int presents = Host.PresentCount();
    change.Apply();
    // Waiting for the next frame, or shown at once (a record list repaints its rows itself).
    EXPECT_TRUE(Screen.UpdatePending() || Host.PresentCount() > presents);
    if (change.OnlyMarked) {
      // A row whose change shows only in another state must still mark its object Pending, so the
      // object is redrawn when that state comes.
      EXPECT_TRUE(change.OnlyMarked->Pending());
    }
    Screen.HostIdle();
    const TScanLinedBMP shown = Host.Frame();
    // Marked-only rows may leave the frame as it was, so only the other rows must change pixels;
    // every row must still match a whole redraw.
    if (!change.OnlyMarked) {
      EXPECT_GT(DifferingPixels(before, shown), 0) << "the change did not reach the frame";
    }
    EXPECT_EQ(DifferingPixels(shown, WholeRedraw(Screen)), 0) << "the frame is not what a whole redraw shows";
  }
  // Removes the second file; TEveryWidget's destructor removes the first.
  std::remove(otherFile.c_str());
}

// A scroll box's content keeps no picture of its own and what is built while painting is put off
// is painted only once in sight; every frame is still what a whole redraw shows.
TEST_F(SelfRefresh, ScrolledContentPaintsOnlyWhatComesIntoSight) {
  auto& box = Window->Add<TRgnScrollBox>(300, 200);
  box.SetPos(20, 20);
  std::vector<TRgnCheckBox*> boxes;
  {
    // While later is alive, painting of the boxes built in this block is put off; it ends with the
    // block, before the first frame.
    TRgnPaintLater later;
    for (int i = 0; i < 40; ++i) {
      auto check = std::make_unique<TRgnCheckBox>(200, 30);
      // Forty boxes 36 apart put the last at 39 * 36 = 1404, far below the 200-pixel box.
      check->SetTop(i * 36);
      check->SetLeft(8 + i % 3);
      check->SetCaption("Ответ " + std::to_string(i + 1));
      boxes.push_back(check.get());
      box.Content()->AddChild(std::move(check));
    }
    // The children went straight into the content, so the bars are brought up to date by this
    // call.
    box.UpdateScrollBars();
  }
  Screen.HostIdle();  // the first frame
  // After the first frame the content has no picture of its own, the top box is painted, and the
  // last box, out of sight, still waits.
  EXPECT_FALSE(box.Content()->HasPicture());
  EXPECT_FALSE(boxes[0]->PaintingDue());
  EXPECT_TRUE(boxes[39]->PaintingDue()) << "painted out of sight";
  // The content is taller than the viewport, so the vertical bar must exist before the rows scroll
  // it.
  ASSERT_TRUE(box.VertBar());

  ExpectEachShownAsAWholeRedraw({
      {"a box in sight checked", [&] { boxes[1]->SetChecked(true); }},
      {"scrolled down", [&] { box.VertBar()->SetPosition(500); }},
      {"a box out of sight checked, then scrolled to", [&] {
         // Checked while out of sight and scrolled into view in the same row, so the frame must
         // show that box both painted and checked.
         boxes[38]->SetChecked(true);
         box.VertBar()->SetPosition(box.VertBar()->Max() - box.VertBar()->PageSize());
       }},
      {"a box in sight hidden", [&] { boxes[37]->SetVisible(false); }},
      {"the content hidden", [&] { box.Content()->SetVisible(false); }},
      {"the content shown", [&] { box.Content()->SetVisible(true); }},
      {"scrolled back to the top", [&] { box.VertBar()->SetPosition(0); }},
      {"a box added to the content", [&] {
         auto check = std::make_unique<TRgnCheckBox>(200, 30);
         // At 36 * 39 + 10 = 1414 the new box ends below the old last one, making the content
         // taller.
         check->SetTop(36 * 39 + 10);
         check->SetLeft(120);
         box.AddObject(std::move(check));
       }},
  });
}

// A test's questions: containers in the scroll box's content, each holding containers (the
// answers) that hold the check boxes. A tick two levels below the content, in a question wholly
// or partly in sight, shows without any scrolling.
TEST_F(SelfRefresh, ChangesInsideContainersOfScrolledContentShow) {
  auto& box = Window->Add<TRgnScrollBox>(300, 200);
  box.SetPos(20, 20);
  std::vector<TRgnCheckBox*> boxes;
  // Six questions 90 tall at 120-pixel steps, the last ending at 5 * 120 + 90 = 690; each holds
  // two answers at 8 and 48, each answer holding one check box.
  for (int q = 0; q < 6; ++q) {
    auto question = std::make_unique<TRgnContainer>(260, 90);
    question->SetPos(8, q * 120);  // the second one is cut by the box's lower edge
    for (int a = 0; a < 2; ++a) {
      auto answer = std::make_unique<TRgnContainer>(240, 36);
      answer->SetPos(10, 8 + a * 40);
      auto check = std::make_unique<TRgnCheckBox>(200, 30);
      check->SetCaption("Ответ " + std::to_string(q + 1) + "." + std::to_string(a + 1));
      // boxes[q * 2 + a] is answer a of question q. boxes[2] belongs to the second question, which
      // spans 120 to 210; boxes[8] belongs to the fifth question and boxes[11] to the sixth.
      boxes.push_back(check.get());
      answer->AddChild(std::move(check));
      question->AddChild(std::move(answer));
    }
    box.Content()->AddChild(std::move(question));
  }
  // The questions went straight into the content, so the bars are updated by this call before the
  // first frame.
  box.UpdateScrollBars();
  Screen.HostIdle();  // the first frame
  ASSERT_TRUE(box.VertBar());

  ExpectEachShownAsAWholeRedraw({
      {"a box in the first question checked", [&] { boxes[1]->SetChecked(true); }},
      {"a box in the partly shown question checked", [&] { boxes[2]->SetChecked(true); }},
      {"scrolled to the end", [&] { box.VertBar()->SetPosition(box.VertBar()->Max() - box.VertBar()->PageSize()); }},
      {"a box in the last question checked", [&] { boxes[11]->SetChecked(true); }},
      {"a box in the last question unchecked", [&] { boxes[11]->SetChecked(false); }},
      {"a box in the question before checked", [&] { boxes[8]->SetChecked(true); }},
  });
}

}  // namespace
