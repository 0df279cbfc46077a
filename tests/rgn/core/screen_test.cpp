// The screen and object model: hit tests, mouse and key dispatch, capture, hover,
// focus and Tab order, hints, composition and the freeing of closed windows.
#include <gtest/gtest.h>

#include "platform/host/headless_host.h"
#include "rgn/core/button.h"
#include "rgn/core/window.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"

namespace {

// Holds a 400 x 300 headless host and a screen drawing into it; the host is declared first because
// members are built in declaration order and the screen is given its address. The helpers below
// drive the screen the way host input would.
struct Fixture : ::testing::Test {
  THeadlessHost host{400, 300};
  TRgnScreen screen{400, 300, &host};

  // The cursor is placed on the host before the event, so the host's cursor and the event's
  // coordinates agree; the default shift state marks the left button as held.
  void Press(int x, int y, TShiftState shift = ssLeft) {
    host.SetCursorPos({x, y});
    screen.HostMouseDown(TMouseButton::Left, shift, x, y);
  }
  void Move(int x, int y, TShiftState shift = 0) {
    host.SetCursorPos({x, y});
    screen.HostMouseMove(shift, x, y);
  }
  // HostClick takes no coordinates and is sent before the mouse-up. The capture test depends on
  // this pair giving no click when press and release fall on different objects.
  void Release(int x, int y) {
    host.SetCursorPos({x, y});
    screen.HostClick();
    screen.HostMouseUp(TMouseButton::Left, 0, x, y);
  }
  void Click(int x, int y) {
    Press(x, y);
    Release(x, y);
  }
  // The screen takes ownership and the returned raw pointer stays usable until the window is
  // closed and FlushClosed frees it. RefreshObject draws the window at once, so tests can read its
  // Buffer pixels right away.
  TRgnWindow* AddWindow(int x, int y, int w, int h, TWindowStyle style = TRgnWindow::StyleNormal) {
    auto winOwn = std::make_unique<TRgnWindow>(w, h, 10, 10);
    auto* win = winOwn.get();
    win->SetPos(x, y);
    win->SetStyle(style);
    screen.AddWindow(std::move(winOwn));
    screen.RefreshObject(win);
    return win;
  }
  // Emulates a whole keystroke: pre-key, key down, then a character only for Tab, Return, Escape
  // and Backspace, whose key codes equal their character codes, then key up. Any other key
  // produces no KeyPress.
  void Key(int key, TShiftState shift = 0) {
    TKeyMsg m{key, false};
    screen.HostPreKeyDown(m);
    screen.HostKeyDown(key, shift);
    char ch = 0;
    if (key == vk::Tab || key == vk::Return || key == vk::Escape || key == vk::Back) ch = char(key);
    if (ch) screen.HostKeyPress(ch);
    screen.HostKeyUp(key, shift);
  }
};

// Logs each overridden callback as a string and then calls the base class, so pressed, hover and
// focus state still change. Click and MouseWheelDown skip the base; the wheel override returns
// true to report the wheel as handled.
struct Recorder : TRgnInputObject {
  Recorder(int w, int h) : TRgnInputObject(w, h) {}
  std::vector<std::string> log;
  void MouseDown(TMouseButton b, TShiftState s, int x, int y) override {
    log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    TRgnInputObject::MouseDown(b, s, x, y);
  }
  void MouseUp(TMouseButton b, TShiftState s, int x, int y) override {
    log.push_back("up " + std::to_string(x) + "," + std::to_string(y));
    TRgnInputObject::MouseUp(b, s, x, y);
  }
  void Click() override { log.push_back("click"); }
  void MouseEnter() override { log.push_back("enter"); TRgnInputObject::MouseEnter(); }
  void MouseLeave() override { log.push_back("leave"); TRgnInputObject::MouseLeave(); }
  void DoEnter() override { log.push_back("focus"); TRgnInputObject::DoEnter(); }
  void DoExit() override { log.push_back("blur"); TRgnInputObject::DoExit(); }
  bool MouseWheelDown(TShiftState, TPoint) override { log.push_back("wheel"); return true; }
  void KeyDown(int& k, TShiftState s) override {
    log.push_back("key " + std::to_string(k));
    TRgnInputObject::KeyDown(k, s);
  }
};

bool Has(const std::vector<std::string>& log, const std::string& s) {
  return std::find(log.begin(), log.end(), s) != log.end();
}

}  // namespace

// Absolute positions add up along the chain: a starts at 10 + 20 + 10 = 40, 60 and b at 55, 60. So
// (45, 65) lies only in a, (60, 65) lies in both and b wins, and (120, 120) lies in the panel but
// outside both children. (17, 150) lies in the window left of the panel, and (390, 290) lies
// outside every window.
TEST_F(Fixture, HitTestFindsTheDeepestVisibleObject) {
  TRgnWindow* win = AddWindow(10, 10, 200, 150);
  auto panelOwn = std::make_unique<TRgnPanel>(100, 80);
  auto* panel = panelOwn.get();
  panel->SetPos(20, 40);
  win->AddChild(std::move(panelOwn));
  auto aOwn = std::make_unique<Recorder>(30, 30);
  auto* a = aOwn.get();
  a->SetPos(10, 10);
  panel->AddChild(std::move(aOwn));
  auto bOwn = std::make_unique<Recorder>(30, 30);
  auto* b = bOwn.get();  // overlaps a, added later: on top
  b->SetPos(25, 10);
  panel->AddChild(std::move(bOwn));
  EXPECT_EQ(screen.HitTest({10 + 20 + 15, 10 + 40 + 15}), a);
  EXPECT_EQ(screen.HitTest({10 + 20 + 30, 10 + 40 + 15}), b);  // overlap: the later wins
  EXPECT_EQ(screen.HitTest({10 + 20 + 90, 10 + 40 + 70}), panel);  // empty area of the panel
  EXPECT_EQ(screen.HitTest({15 + 2, 150}), win);
  EXPECT_EQ(screen.HitTest({390, 290}), nullptr);
  b->SetVisible(false);
  EXPECT_EQ(screen.HitTest({10 + 20 + 30, 10 + 40 + 15}), a);  // invisible: transparent to hits
  EXPECT_EQ(a->AbsLeft(), 40);
  EXPECT_EQ(a->AbsTop(), 60);
  EXPECT_EQ(a->OwnerWindow(), win);
  EXPECT_EQ(a->OwnerScreen(), &screen);
  EXPECT_EQ(win->OwnerWindow(), nullptr);
}

// The press at (30, 60) is (10, 10) inside a, which sits at (20, 50). While a holds the capture,
// the release over b still goes to a, in a's local coordinates (130 - 20, 60 - 50). Neither object
// gets a click and b sees nothing at all. Only a fresh press and release on b clicks it.
TEST_F(Fixture, CaptureSendsMouseUpToThePressedObjectWithoutClick) {
  TRgnWindow* win = AddWindow(0, 0, 300, 200);
  auto aOwn = std::make_unique<Recorder>(40, 40);
  auto* a = aOwn.get();
  a->SetPos(20, 50);
  auto bOwn = std::make_unique<Recorder>(40, 40);
  auto* b = bOwn.get();
  b->SetPos(120, 50);
  win->AddChild(std::move(aOwn));
  win->AddChild(std::move(bOwn));
  Press(30, 60);
  EXPECT_TRUE(Has(a->log, "down 10,10"));
  EXPECT_TRUE(a->Pressed());
  Move(130, 60);
  Release(130, 60);
  EXPECT_TRUE(Has(a->log, "up 110,10"));  // in A's local coordinates
  EXPECT_FALSE(Has(a->log, "click"));
  EXPECT_FALSE(Has(b->log, "click"));
  EXPECT_TRUE(b->log.empty());
  EXPECT_EQ(screen.Captured(), nullptr);
  Click(135, 65);
  EXPECT_TRUE(Has(b->log, "click"));
}

// The log holds exactly one enter and one leave. Moving onto the window's empty area makes the
// window the hovered object, and moving outside every window leaves nothing hovered.
TEST_F(Fixture, HoverEntersAndLeaves) {
  TRgnWindow* win = AddWindow(0, 0, 300, 200);
  auto aOwn = std::make_unique<Recorder>(40, 40);
  auto* a = aOwn.get();
  a->SetPos(20, 50);
  win->AddChild(std::move(aOwn));
  Move(30, 60);
  EXPECT_EQ(screen.Hovered(), a);
  EXPECT_TRUE(a->Hovered());
  Move(250, 150);
  EXPECT_EQ(screen.Hovered(), win);
  EXPECT_FALSE(a->Hovered());
  EXPECT_EQ(a->log, (std::vector<std::string>{"enter", "leave"}));
  Move(390, 290);
  EXPECT_EQ(screen.Hovered(), nullptr);
}

// The hint sits at the object's left and just under its bottom: top 50 + height 20 = 70. Closing
// it puts it on the closed list until FlushClosed frees it. Adding any window while the hint is up
// also closes the hint, and the new window becomes the top one.
TEST_F(Fixture, HintPopsUpBelowAndClosesOnLeaveOrUnderANewWindow) {
  TRgnWindow* win = AddWindow(0, 0, 300, 200);
  auto aOwn = std::make_unique<Recorder>(40, 20);
  auto* a = aOwn.get();
  a->SetPos(20, 50);
  a->SetHint("Help text");
  win->AddChild(std::move(aOwn));
  Move(30, 55);
  ASSERT_NE(a->HintWindow(), nullptr);
  TRgnWindow* hint = a->HintWindow();
  EXPECT_EQ(hint->Left(), 20);
  EXPECT_EQ(hint->Top(), 70);
  EXPECT_EQ(hint->Style(), TRgnWindow::StylePlain);
  EXPECT_EQ(hint->CloseButton(), nullptr);
  EXPECT_EQ(screen.TopWindow(), hint);
  EXPECT_EQ(hint->Caption(), "Help text");
  Move(250, 150);
  EXPECT_EQ(a->HintWindow(), nullptr);
  EXPECT_EQ(screen.ClosedWindows().size(), 1u);
  screen.FlushClosed();
  EXPECT_EQ(screen.Windows().size(), 1u);
  // A second enter shows it again.
  Move(30, 55);
  EXPECT_NE(a->HintWindow(), nullptr);
  Move(250, 150);
  screen.FlushClosed();
  // A window that opens under the pointer (the dialog the object's click opened) takes it away.
  Move(30, 55);
  ASSERT_NE(a->HintWindow(), nullptr);
  TRgnWindow* dialog = AddWindow(10, 10, 200, 150);
  EXPECT_EQ(a->HintWindow(), nullptr);
  EXPECT_EQ(screen.TopWindow(), dialog);
  screen.FlushClosed();
  EXPECT_EQ(screen.Windows().size(), 2u);
}

// Where a hint's picture holds its white text: the bounds, and the rows with text as bands of
// consecutive rows (one band per line of text without accents above its letters).
struct TInk {
  // The sentinels make the first inked pixel replace every bound; Right and Bottom left at -1 mean
  // no ink was found.
  int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
  std::vector<std::pair<int, int>> Bands;  // first and last row
};
// A pixel counts as text when its alpha is at least 0xC0 and its red and green are at least 0xA0;
// blue is not checked. A row with ink extends the last band if that band ended on the row just
// above, otherwise it starts a new band. Rows without ink therefore split bands.
TInk TextInk(const TBitmap& picture) {
  TInk ink;
  for (int y = 0; y < picture.Height(); ++y) {
    bool any = false;
    for (int x = 0; x < picture.Width(); ++x) {
      const TArgb c = picture.Pixel(x, y);
      if (AlphaOf(c) < 0xC0 || RedOf(c) < 0xA0 || GreenOf(c) < 0xA0) continue;
      any = true;
      ink.Left = std::min(ink.Left, x);
      ink.Right = std::max(ink.Right, x);
      ink.Top = std::min(ink.Top, y);
      ink.Bottom = std::max(ink.Bottom, y);
    }
    if (!any) continue;
    if (!ink.Bands.empty() && ink.Bands.back().second == y - 1) ink.Bands.back().second = y;
    else ink.Bands.push_back({y, y});
  }
  return ink;
}

// The last case shows that a lone carriage return also breaks the line.
TEST_F(Fixture, AHintOfSeveralLinesShowsEveryLineInsideItsBox) {
  // The staff pages break their hints with "\n\r" (and "\r\n", "\n"): one line break each.
  const struct {
    const char* Text;
    int Lines;
  } cases[] = {
      {"Удаление теста", 1},
      {"Добавление нового теста, либо\n\rдополнение существующего", 2},
      {"Удалить информацию о тестировании\r\n(для пересдачи)", 2},
      {"Код студента: 12\nКод группы: 3", 2},
      {"Заблокировать/разблокировать\n\rстудента\n\rтретья строка", 3},
      {"Одна\rдругая", 2},
  };
  TRgnWindow* win = AddWindow(0, 0, 400, 300);
  // Each case adds a fresh object, hovers it to open the hint, and measures the hint's picture. It
  // then moves away, deletes the object and flushes, so the next case starts with no hint open.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    auto aOwn = std::make_unique<Recorder>(40, 20);
    auto* a = aOwn.get();
    a->SetPos(20, 50);
    a->SetHint(c.Text);
    win->AddChild(std::move(aOwn));
    Move(30, 55);
    ASSERT_NE(a->HintWindow(), nullptr);
    const TRgnWindow& hint = *a->HintWindow();
    const TInk ink = TextInk(*hint.Buffer());
    ASSERT_EQ(int(ink.Bands.size()), c.Lines);
    // Every line keeps clear of the box's edges (its corners and frame are not white).
    EXPECT_GE(ink.Left, 4);
    EXPECT_GE(ink.Top, 4);
    EXPECT_LE(ink.Right, hint.Width() - 5);
    EXPECT_LE(ink.Bottom, hint.Height() - 5);
    // The lines follow each other with no empty line between them, and the box ends with the
    // last line's margin.
    for (std::size_t i = 1; i < ink.Bands.size(); ++i)
      EXPECT_LT(ink.Bands[i].first - ink.Bands[i - 1].second, ink.Bands[i - 1].second - ink.Bands[i - 1].first);
    // The space below the last line's ink is at most 16 pixels, so the box holds no empty line at
    // the end.
    EXPECT_LE(hint.Height() - ink.Bottom, 16);
    // Moving away first closes the hint, before its object is deleted.
    Move(250, 250);
    win->DeleteChild(a);
    screen.FlushClosed();
  }
}

TEST_F(Fixture, AHintStaysInsideTheScreen) {
  // Objects near the screen's edges (400 x 300): the hint goes under the object where it fits,
  // to the left where it would pass the right edge, above where it would pass the bottom.
  const struct {
    int X, Y;
    // The markers stand for positions that depend on the hint's size: -1 means 400 minus the
    // hint's width, and -2 means the object's top minus the hint's height.
    int Left, Top;  // expected; -1: screen width (height) minus the hint's
  } cases[] = {{20, 50, 20, 70}, {360, 50, -1, 70}, {20, 275, 20, -2}, {360, 275, -1, -2}};
  TRgnWindow* win = AddWindow(0, 0, 400, 300);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y));
    auto aOwn = std::make_unique<Recorder>(40, 20);
    auto* a = aOwn.get();
    a->SetPos(c.X, c.Y);
    a->SetHint("Вывод в Excel ведомости успеваемости\n\rтекущей группы");
    win->AddChild(std::move(aOwn));
    Move(c.X + 5, c.Y + 5);
    ASSERT_NE(a->HintWindow(), nullptr);
    const TRgnWindow& hint = *a->HintWindow();
    // At X = 360 a hint starting at the object's left would cross the right edge, so it is pushed
    // left to end at 400. At Y = 275 the space under the object, whose bottom is at 295, is too
    // small, so the hint ends at the object's top.
    EXPECT_EQ(hint.Left(), c.Left == -1 ? 400 - hint.Width() : c.Left);
    EXPECT_EQ(hint.Top(), c.Top == -2 ? c.Y - hint.Height() : c.Top);
    EXPECT_LE(hint.Left() + hint.Width(), 400);
    EXPECT_LE(hint.Top() + hint.Height(), 300);
    Move(100, 150);
    win->DeleteChild(a);
    screen.FlushClosed();
  }
}

// w2 was added last, so it is on top and w1 is inactive. (100, 80) lies inside w1, which spans
// 10..160 by 10..110. Pixel (75, 70) is read from the window's own picture, not the screen.
TEST_F(Fixture, ClickingALowerWindowBringsItToTopAndVeilsTheOther) {
  TRgnWindow* w1 = AddWindow(10, 10, 150, 100);
  TRgnWindow* w2 = AddWindow(200, 10, 150, 100);
  EXPECT_EQ(screen.TopWindow(), w2);
  EXPECT_FALSE(w1->IsActive());
  TArgb inactive = w1->Buffer()->Pixel(75, 70);
  Click(100, 80);
  EXPECT_EQ(screen.TopWindow(), w1);
  EXPECT_TRUE(w1->IsActive());
  TArgb active = w1->Buffer()->Pixel(75, 70);
  EXPECT_GT(RedOf(inactive), RedOf(active));  // the white veil lightens the inactive window
  // w2, now inactive, shows exactly the pixel w1 showed while inactive.
  TArgb veiled = w2->Buffer()->Pixel(75, 70);
  EXPECT_EQ(veiled, inactive);
}

// The press on the window's empty area starts a drag and drops alpha to 208. Moving by (+20, +10)
// takes the window from (10, 10) to (30, 20), and the release restores full alpha. Once the window
// is not movable, a press neither fades it nor lets it move, so Left stays 30.
TEST_F(Fixture, DraggingMovesATranslucentWindow) {
  TRgnWindow* w = AddWindow(10, 10, 150, 100);
  Press(80, 80);
  EXPECT_TRUE(w->Dragging());
  EXPECT_EQ(w->Alpha(), 208);
  Move(100, 90);
  EXPECT_EQ(w->Left(), 30);
  EXPECT_EQ(w->Top(), 20);
  Release(100, 90);
  EXPECT_FALSE(w->Dragging());
  EXPECT_EQ(w->Alpha(), 255);
  w->SetMovable(false);
  Press(80, 80);
  EXPECT_EQ(w->Alpha(), 255);
  Move(150, 150);
  Release(150, 150);
  EXPECT_EQ(w->Left(), 30);
}

// The shade is placed directly under its modal window, giving the order back, shade, modal.
// Setting the same style again adds no second shade. The click at (30, 50) falls on the shade, so
// the object behind gets nothing. The shade spans the screen's full width of 400. Closing the
// modal removes it and its shade, and both wait on the closed list.
TEST_F(Fixture, ModalWindowHasOneShadeThatCatchesClicks) {
  TRgnWindow* back = AddWindow(0, 0, 150, 100);
  auto behindOwn = std::make_unique<Recorder>(40, 40);
  auto* behind = behindOwn.get();
  behind->SetPos(20, 40);
  back->AddChild(std::move(behindOwn));
  auto modalOwn = std::make_unique<TRgnWindow>(150, 100, 10, 10);
  auto* modal = modalOwn.get();
  modal->SetStyle(TRgnWindow::StyleModal);
  modal->SetPos(200, 150);
  screen.AddWindow(std::move(modalOwn));
  ASSERT_NE(modal->Shade(), nullptr);
  ASSERT_EQ(screen.Windows().size(), 3u);
  EXPECT_EQ(screen.Windows()[1].get(), modal->Shade());
  EXPECT_EQ(screen.Windows()[2].get(), modal);
  modal->SetStyle(TRgnWindow::StyleModal);  // still one shade
  EXPECT_EQ(screen.Windows().size(), 3u);
  Click(30, 50);
  EXPECT_TRUE(behind->log.empty());
  EXPECT_EQ(screen.TopWindow(), modal);
  TRgnWindow* shade = modal->Shade();
  EXPECT_EQ(shade->Width(), 400);
  modal->Close();
  EXPECT_EQ(screen.Windows().size(), 1u);
  EXPECT_EQ(screen.ClosedWindows().size(), 2u);
  screen.FlushClosed();
  EXPECT_TRUE(screen.ClosedWindows().empty());
  // Another style removes the shade.
  auto m2Own = std::make_unique<TRgnWindow>(100, 100, 10, 10);
  auto* m2 = m2Own.get();
  screen.AddWindow(std::move(m2Own));
  m2->SetStyle(TRgnWindow::StyleModal);
  ASSERT_NE(m2->Shade(), nullptr);
  EXPECT_EQ(screen.TopWindow(), m2);
  // Switching m2 to the normal style removes its shade, leaving back and m2, and gives m2 a close
  // button.
  m2->SetStyle(TRgnWindow::StyleNormal);
  EXPECT_EQ(m2->Shade(), nullptr);
  EXPECT_EQ(screen.Windows().size(), 2u);
  EXPECT_NE(m2->CloseButton(), nullptr);
}

// A click inside the popup keeps it open. A click outside closes it, and the same click still
// reaches the object under it. Closing a popup directly also clears the screen's popup.
TEST_F(Fixture, PopupClosesOnClickOutsideAndTheClickIsDelivered) {
  TRgnWindow* w = AddWindow(0, 0, 200, 150);
  auto targetOwn = std::make_unique<Recorder>(40, 40);
  auto* target = targetOwn.get();
  target->SetPos(20, 50);
  w->AddChild(std::move(targetOwn));
  auto popOwn = std::make_unique<TRgnWindow>(80, 60, 4, 4);
  auto* pop = popOwn.get();
  pop->SetPos(250, 200);
  screen.AddWindow(std::move(popOwn));
  pop->SetStyle(TRgnWindow::StylePopup);
  EXPECT_EQ(screen.Popup(), pop);
  Click(260, 210);  // inside: stays
  EXPECT_EQ(screen.Popup(), pop);
  Click(30, 60);
  EXPECT_EQ(screen.Popup(), nullptr);
  EXPECT_TRUE(Has(target->log, "click"));
  EXPECT_EQ(screen.ClosedWindows().size(), 1u);
  auto pop2Own = std::make_unique<TRgnWindow>(80, 60, 4, 4);
  auto* pop2 = pop2Own.get();
  screen.AddWindow(std::move(pop2Own));
  pop2->SetStyle(TRgnWindow::StylePopup);
  pop2->Close();
  EXPECT_EQ(screen.Popup(), nullptr);
}

// The four objects sit at x = 10, 40, 70, 100 on row 50, so (15, 55) hits a and (75, 55) hits
// skip. Focus moves only among tab stops and wraps in both directions.
TEST_F(Fixture, TabOrderWrapsWithinTheContainer) {
  TRgnWindow* w = AddWindow(0, 0, 300, 200);
  auto aOwn = std::make_unique<Recorder>(20, 20);
  auto* a = aOwn.get();
  auto bOwn = std::make_unique<Recorder>(20, 20);
  auto* b = bOwn.get();
  auto skipOwn = std::make_unique<Recorder>(20, 20);
  auto* skip = skipOwn.get();
  auto cOwn = std::make_unique<Recorder>(20, 20);
  auto* c = cOwn.get();
  for (auto* r : {a, b, skip, c}) r->SetTabStop(true);
  skip->SetTabStop(false);
  int x = 10;
  for (auto* owned : {&aOwn, &bOwn, &skipOwn, &cOwn}) {
    (*owned)->SetPos(x, 50);
    x += 30;
    w->AddChild(std::move(*owned));
  }
  Click(15, 55);  // mouse-down focuses a tab stop
  EXPECT_EQ(w->Focused(), a);
  EXPECT_EQ(screen.FocusedObject(), a);
  Key(vk::Tab);
  EXPECT_EQ(w->Focused(), b);
  Key(vk::Tab);
  EXPECT_EQ(w->Focused(), c);  // skip is not a tab stop
  Key(vk::Tab);
  EXPECT_EQ(w->Focused(), a);  // last -> first
  // Shift+Tab is sent by hand as key downs carrying the shift state and a tab character, with no
  // key up.
  int shiftKey = vk::Shift;
  screen.HostKeyDown(shiftKey, ssShift);
  int tab = vk::Tab;
  screen.HostKeyDown(tab, ssShift);
  char ch = '\t';
  screen.HostKeyPress(ch);
  EXPECT_EQ(w->Focused(), c);  // Shift+Tab on the first -> last
  EXPECT_TRUE(Has(a->log, "blur"));
  EXPECT_TRUE(Has(c->log, "focus"));
  Click(75, 55);  // not a tab stop: focus stays
  EXPECT_EQ(w->Focused(), c);
}

// With nothing focused, key 40 goes only to the screen's OnKeyDown. After SetFocus the same key
// reaches a's KeyDown and fires its OnDownKey once; the later test shows vk::Down is 40.
TEST_F(Fixture, KeysGoToTheFocusedObjectOnly) {
  TRgnWindow* w = AddWindow(0, 0, 300, 200);
  auto aOwn = std::make_unique<Recorder>(20, 20);
  auto* a = aOwn.get();
  a->SetTabStop(true);
  w->AddChild(std::move(aOwn));
  int formKeys = 0;
  screen.OnKeyDown = [&](int&, TShiftState) { ++formKeys; };
  Key(40);
  EXPECT_TRUE(a->log.empty());
  EXPECT_EQ(formKeys, 1);
  a->SetFocus();
  int downs = 0;
  a->OnDownKey = [&](TRgnObject*) { ++downs; };
  Key(40);
  EXPECT_TRUE(Has(a->log, "key 40"));
  EXPECT_EQ(downs, 1);
}

// A hint that pops up while the pointer rests on a row stands over every window, but the keys and
// the wheel still reach the focused object below it.
TEST_F(Fixture, KeysAndWheelReachTheFocusedObjectUnderAHint) {
  TRgnWindow* w = AddWindow(0, 0, 300, 200);
  auto aOwn = std::make_unique<Recorder>(40, 20);
  auto* a = aOwn.get();
  a->SetTabStop(true);
  a->SetHint("id: 5");
  w->AddChild(std::move(aOwn));
  a->SetFocus();
  Move(10, 10);
  ASSERT_NE(a->HintWindow(), nullptr);
  EXPECT_EQ(screen.TopWindow(), a->HintWindow());
  EXPECT_EQ(screen.InputWindow(), w);
  Key(vk::Down);
  EXPECT_TRUE(Has(a->log, "key 40"));
  EXPECT_TRUE(screen.HostMouseWheel(true, 0, {10, 10}));
  EXPECT_EQ(a->log.back(), "wheel");
}

// Both the panel and the focused object sit at (0, 0). SetBusy on the panel also makes its child
// report busy. The wheel is then reported as handled, but a receives nothing.
TEST_F(Fixture, WheelIsSwallowedWhileAContainerIsBusy) {
  TRgnWindow* w = AddWindow(0, 0, 300, 200);
  auto panelOwn = std::make_unique<TRgnPanel>(200, 100);
  auto* panel = panelOwn.get();
  w->AddChild(std::move(panelOwn));
  auto aOwn = std::make_unique<Recorder>(20, 20);
  auto* a = aOwn.get();
  a->SetTabStop(true);
  panel->AddChild(std::move(aOwn));
  a->SetFocus();
  EXPECT_TRUE(screen.HostMouseWheel(true, 0, {5, 5}));
  EXPECT_EQ(a->log.back(), "wheel");
  a->log.clear();
  panel->SetBusy();
  EXPECT_TRUE(a->IsBusy());
  EXPECT_TRUE(screen.HostMouseWheel(true, 0, {5, 5}));
  EXPECT_TRUE(a->log.empty());
  panel->ClearBusy();
  EXPECT_FALSE(a->IsBusy());
}

// The press at (165, 55) lands on a, whose absolute position is (160, 50); a takes the capture and
// the focus. Closing w2 from inside its own handler fires OnClose once and queues the window for
// freeing. FlushClosed presents a new frame and clears the capture that pointed into the freed
// window, so the later release reaches nobody.
TEST_F(Fixture, ClosedWindowsWaitForFlushAndDestroyedObjectsAreForgotten) {
  TRgnWindow* w1 = AddWindow(0, 0, 100, 100);
  TRgnWindow* w2 = AddWindow(150, 0, 100, 100);
  auto aOwn = std::make_unique<Recorder>(20, 20);
  auto* a = aOwn.get();
  a->SetTabStop(true);
  a->SetPos(10, 50);
  w2->AddChild(std::move(aOwn));
  Press(165, 55);
  EXPECT_EQ(screen.Captured(), a);
  EXPECT_EQ(w2->Focused(), a);
  int closes = 0;
  w2->OnClose = [&](TRgnObject*) { ++closes; };
  w2->Close();  // a handler may close its own window
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(screen.TopWindow(), w1);
  EXPECT_EQ(screen.ClosedWindows().size(), 1u);
  int presents = host.PresentCount();
  screen.FlushClosed();
  EXPECT_GT(host.PresentCount(), presents);  // the new top window is refreshed
  EXPECT_EQ(screen.Captured(), nullptr);  // cleared when a was freed
  Release(165, 55);                     // reaches nobody
  // Closing the close button's window through a click.
  auto* w3 = AddWindow(100, 100, 120, 80);
  ASSERT_NE(w3->CloseButton(), nullptr);
  // The close button sits at 120 - 19 - 8 = 93 across the window. The click lands inside it and
  // closes w3, leaving w1 on top.
  EXPECT_EQ(w3->CloseButton()->Left(), 120 - 19 - 8);
  Click(100 + w3->CloseButton()->Left() + 9, 100 + 8 + 9);
  EXPECT_EQ(screen.TopWindow(), w1);
  screen.FlushClosed();
  EXPECT_EQ(screen.Windows().size(), 1u);
}

// TWinColor uses the blue-green-red byte order, so ARGB blue 0xFF0000FF reads as 0xFF0000 and ARGB
// red as 0x0000FF. The 50 x 40 window at (100, 100) covers (120, 120) but not (99, 120).
// RefreshObject also updates the host's frame, not only the back buffer.
TEST_F(Fixture, ComposeBlendsWindowsOverTheBackground) {
  screen.SetBackgroundColor(0xFF0000FF);
  screen.Compose(true);
  EXPECT_EQ(screen.BackBuffer().PixelColor(5, 5), TWinColor(0xFF0000));  // blue as a Windows colour
  auto wOwn = std::make_unique<TRgnWindow>(50, 40, 0, 0);
  auto* w = wOwn.get();
  w->SetStyle(TRgnWindow::StylePopup);
  w->SetColor(0xFFFF0000);
  w->SetPos(100, 100);
  screen.AddWindow(std::move(wOwn));
  screen.RefreshObject(w);
  EXPECT_EQ(screen.BackBuffer().PixelColor(120, 120), TWinColor(0x0000FF));
  EXPECT_EQ(screen.BackBuffer().PixelColor(99, 120), TWinColor(0xFF0000));
  EXPECT_EQ(host.Frame().PixelColor(120, 120), TWinColor(0x0000FF));
  // Invisible windows are not composed.
  w->SetVisible(false);
  screen.Compose(false);
  EXPECT_EQ(screen.BackBuffer().PixelColor(120, 120), TWinColor(0xFF0000));
}

// VESK_SOURCE_DIR must be defined for the build. In tiled mode a pixel repeats one image width to
// the right; in origin mode the area past the image is white. A file that cannot be loaded makes
// SetBackgroundImage return false. HostResize resizes both the screen and its back buffer.
TEST_F(Fixture, BackgroundImageModes) {
  std::string file = std::string(VESK_SOURCE_DIR) + "/assets/Img/Btn/add.png";
  ASSERT_TRUE(screen.SetBackgroundImage(file));
  const int iw = screen.BackgroundImage()->Width();
  screen.SetBackgroundMode(TBackgroundMode::Tiled);
  screen.Compose(true);
  // Tiled: the same pixel repeats one image width further on.
  for (int x = 0; x < iw; x += 3)
    EXPECT_EQ(screen.BackBuffer().PixelColor(x, 5), screen.BackBuffer().PixelColor(x + iw, 5));
  screen.SetBackgroundMode(TBackgroundMode::Origin);
  screen.Compose(true);
  EXPECT_EQ(screen.BackBuffer().PixelColor(iw + 5, 5), TWinColor(0xFFFFFF));  // white beyond the image
  EXPECT_FALSE(screen.SetBackgroundImage("/nonexistent.jpg"));
  screen.HostResize(200, 100);
  EXPECT_EQ(screen.BackBuffer().Width(), 200);
  EXPECT_EQ(screen.Width(), 200);
}

// HostDblClick takes no coordinates and goes to the object under the host's cursor, here the
// window at (50, 60).
TEST_F(Fixture, DoubleClickGoesToTheObjectUnderTheCursor) {
  TRgnWindow* w = AddWindow(0, 0, 200, 100);
  int dbl = 0;
  w->OnDblClick = [&](TRgnObject*) { ++dbl; };
  host.SetCursorPos({50, 60});
  screen.HostDblClick();
  EXPECT_EQ(dbl, 1);
}
