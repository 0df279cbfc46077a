// Handlers that close or free the object the screen is dispatching to, and the incremental
// repaint checked against a full redraw. Run under ASan: a touch of freed memory fails the test.
#include <gtest/gtest.h>

#include "platform/host/headless_host.h"
#include "rgn/core/button.h"
#include "rgn/core/window.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"

namespace {

struct Lifetime : ::testing::Test {
  THeadlessHost host{400, 300};
  TRgnScreen screen{400, 300, &host};

  TRgnWindow* Window(int x, int y, int w, int h) {
    auto owned = std::make_unique<TRgnWindow>(w, h, 10, 10);
    TRgnWindow* win = owned.get();
    win->SetPos(x, y);
    screen.AddWindow(std::move(owned));
    screen.RefreshObject(win);
    return win;
  }
  void Press(int x, int y) {
    host.SetCursorPos({x, y});
    screen.HostMouseDown(TMouseButton::Left, ssLeft, x, y);
  }
  void Move(int x, int y) {
    host.SetCursorPos({x, y});
    screen.HostMouseMove(0, x, y);
  }
  void Release(int x, int y) {
    host.SetCursorPos({x, y});
    screen.HostClick();
    screen.HostMouseUp(TMouseButton::Left, 0, x, y);
  }
};

// Every picture of the tree redrawn and the whole screen composed: what RefreshObject must equal.
void DrawAll(TRgnObject* o) {
  if (auto* c = dynamic_cast<TRgnContainer*>(o))
    for (const auto& child : c->Items()) DrawAll(child.get());
  o->Draw();
}

TScanLinedBMP FullRedraw(TRgnScreen& screen) {
  for (const auto& w : screen.Windows()) DrawAll(w.get());
  screen.Compose(false);
  screen.Paint();
  return screen.BackBuffer();
}

void ExpectSameFrame(const TScanLinedBMP& a, const TScanLinedBMP& b) {
  ASSERT_EQ(a.Width(), b.Width());
  int differing = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.PixelColor(x, y) != b.PixelColor(x, y) && differing++ < 3)
        ADD_FAILURE() << "pixel " << x << "," << y;
  EXPECT_EQ(differing, 0);
}

}  // namespace

TEST_F(Lifetime, ClickHandlerClosesItsOwnWindow) {
  TRgnWindow* w = Window(50, 50, 200, 120);
  auto& b = w->Add<TRgnButton>(60, 24, 4, 4);
  b.SetPos(20, 60);
  int closed = 0;
  w->OnClose = [&](TRgnObject*) { ++closed; };
  b.OnClick = [w](TRgnObject*) { w->Close(); };
  Press(80, 120);
  Release(80, 120);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(screen.Windows().empty());
  screen.FlushClosed();  // frees the window and the button whose handler closed it
  EXPECT_EQ(screen.Captured(), nullptr);
  Move(80, 120);
}

TEST_F(Lifetime, KeyHandlerClosesAndFlushes) {
  TRgnWindow* w = Window(50, 50, 200, 120);
  auto& b = w->Add<TRgnButton>(60, 24, 4, 4);
  b.SetFocus();
  b.OnClick = [this, w](TRgnObject*) { w->Close(); };
  char enter = '\r';
  screen.HostKeyPress(enter);
  screen.FlushClosed();
  EXPECT_TRUE(screen.Windows().empty());
  int space = vk::Space;  // no focused object left: nothing happens
  screen.HostKeyDown(space, 0);
  screen.HostKeyUp(space, 0);
  // A key handler (the Down arrow) that frees the focused object itself.
  TRgnWindow* w2 = Window(10, 10, 200, 120);
  auto& b2 = w2->Add<TRgnButton>(60, 24, 4, 4);
  b2.SetFocus();
  b2.OnDownKey = [w2, &b2](TRgnObject*) { w2->DeleteChild(&b2); };
  int down = vk::Down;
  screen.HostKeyDown(down, 0);
  EXPECT_EQ(w2->Focused(), nullptr);
  EXPECT_EQ(screen.FocusedObject(), nullptr);
}

TEST_F(Lifetime, WindowClosedWhileDragged) {
  TRgnWindow* w = Window(50, 50, 200, 120);
  w->OnMouseMove = [w](TRgnObject*, TShiftState, int, int) { w->Close(); };
  Press(150, 150);
  EXPECT_TRUE(w->Dragging());
  Move(170, 160);  // the handler closes the window in the middle of the drag
  EXPECT_TRUE(screen.Windows().empty());
  screen.FlushClosed();  // freed while still captured
  EXPECT_EQ(screen.Captured(), nullptr);
  Move(180, 170);
  Release(180, 170);
}

TEST_F(Lifetime, HandlersThatFreeTheirOwnObject) {
  TRgnWindow* w = Window(0, 0, 300, 200);
  // Mouse-down handler deletes the button: the button's own repaint must not follow.
  auto& a = w->Add<TRgnButton>(40, 24, 4, 4);
  a.SetPos(10, 50);
  a.OnMouseDown = [w, &a](TRgnObject*, TMouseButton, TShiftState, int, int) { w->DeleteChild(&a); };
  Press(20, 60);
  EXPECT_EQ(screen.Captured(), nullptr);
  Release(20, 60);
  // Mouse-enter handler deletes the hovered object: the hover is not recorded.
  auto& e = w->Add<TRgnButton>(40, 24, 4, 4);
  e.SetPos(100, 50);
  e.SetHint("hint");
  e.OnMouseEnter = [w, &e](TRgnObject*) { w->DeleteChild(&e); };
  Move(110, 60);
  EXPECT_NE(screen.Hovered(), &e);
  Move(250, 150);
  // Mouse-leave handler deletes the object being left.
  auto& l = w->Add<TRgnLabel>(40, 24);
  l.SetPos(200, 50);
  l.OnMouseLeave = [w, &l](TRgnObject*) { w->DeleteChild(&l); };
  Move(210, 60);
  EXPECT_EQ(screen.Hovered(), &l);
  Move(250, 150);
  EXPECT_EQ(screen.Hovered(), w);
  // A hovered object with its hint on screen is freed: the hint closes with it.
  auto& h = w->Add<TRgnButton>(40, 24, 4, 4);
  h.SetPos(10, 120);
  h.SetHint("hint");
  Move(20, 130);
  ASSERT_NE(h.HintWindow(), nullptr);
  w->DeleteChild(&h);
  EXPECT_EQ(screen.Hovered(), nullptr);
  EXPECT_EQ(screen.ClosedWindows().size(), 1u);
  screen.FlushClosed();
  Move(25, 135);
}

TEST_F(Lifetime, PopupClosedByAClickThatItsHandlerAnswers) {
  TRgnWindow* w = Window(0, 0, 200, 150);
  auto& target = w->Add<TRgnButton>(40, 24, 4, 4);
  target.SetPos(20, 50);
  auto owned = std::make_unique<TRgnWindow>(80, 60, 4, 4);
  TRgnWindow* pop = owned.get();
  pop->SetPos(250, 200);
  screen.AddWindow(std::move(owned));
  pop->SetStyle(TRgnWindow::StylePopup);
  // The pop-up's close handler frees the object that was clicked.
  pop->OnClose = [w, &target](TRgnObject*) { w->DeleteChild(&target); };
  Press(30, 60);
  Release(30, 60);
  EXPECT_EQ(screen.Popup(), nullptr);
  EXPECT_TRUE(w->Items().size() == 1u);  // only the close button is left
  screen.FlushClosed();
}

TEST_F(Lifetime, ScreenDestroyedWithWindowsHintsAndClosedWindows) {
  auto local = std::make_unique<TRgnScreen>(200, 100);
  auto owned = std::make_unique<TRgnWindow>(100, 50, 4, 4);
  TRgnWindow* w = owned.get();
  local->AddWindow(std::move(owned));
  auto& b = w->Add<TRgnButton>(20, 20, 4, 4);
  b.SetHint("x");
  local->HostMouseMove(0, 5, 5);
  auto other = std::make_unique<TRgnWindow>(50, 50, 4, 4);
  TRgnWindow* o = other.get();
  local->AddWindow(std::move(other));
  o->Close();
  local.reset();
}

TEST_F(Lifetime, IncrementalRefreshEqualsFullRedraw) {
  screen.SetBackgroundColor(0xFF336699);
  screen.Compose(true);
  TRgnWindow* back = Window(200, 20, 180, 150);
  TRgnWindow* w = Window(20, 40, 260, 220);
  auto& panel = w->Add<TRgnPanel>(200, 120);
  panel.SetPos(20, 50);
  auto& label = panel.Add<TRgnLabel>(150, 24);
  label.SetPos(10, 10);
  label.SetFontColor(TWinColor(0xFFFFFF));
  auto& button = panel.Add<TRgnButton>(80, 26, 4, 4);
  button.SetPos(130, 60);  // partly outside the panel
  auto& other = w->Add<TRgnButton>(60, 24, 4, 4);
  other.SetPos(20, 185);
  screen.RefreshObject(w);
  TRgnWindow* top = Window(100, 200, 120, 80);  // w is drawn inactive under it
  FullRedraw(screen);

  struct Step {
    const char* name;
    std::function<void()> change;
    TRgnObject* refreshed;
  } steps[] = {
      {"text", [&] { label.SetText("Hello"); }, &label},
      {"colour", [&] { button.SetColor(0xFFAF3F3F); }, &button},
      {"moved child", [&] { button.SetPos(20, 40); }, &button},
      {"hidden child", [&] { label.SetVisible(false); }, &label},
      {"sibling drawn, other refreshed", [&] { label.SetVisible(true); other.SetCaption("Go"); }, &label},
      {"moved window", [&] { back->SetPos(150, 60); }, back},
      {"child deleted", [&] { w->DeleteChild(&other); }, &panel},
      {"window caption", [&] { w->SetCaption("Title"); }, &label},
      {"top window closed", [&] { top->Close(); }, &label},  // w active again: no veil
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.change();
    screen.RefreshObject(s.refreshed);
    TScanLinedBMP incremental = screen.BackBuffer();
    ExpectSameFrame(host.Frame(), incremental);  // the presented part is the changed part
    ExpectSameFrame(incremental, FullRedraw(screen));
  }
}
